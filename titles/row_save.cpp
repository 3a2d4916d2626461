/*
 * Checks whether a document fits an export size, and saves one built row as one file or as a
 * picture and alpha pair. CheckFileFormat searches a table of accepted sizes; SaveRowFiles makes
 * the alpha channel first, because its result decides both the number of files and the export's
 * alpha setting.
 */
#include "titles/row_save.h"

#include <iterator>

#include "app/vxm_module.h"
#include "platform/text.h"
#include "save/production_files.h"
#include "scripts/bridge.h"

namespace titles {

namespace {

// The documents the build accepts, per export size, tried in order. "NTSC DV" lists four: a
// square 648 x 486 document, which the export would take, is refused here.
struct AcceptedSize {
  // Sizes are compared as texts, so "720" would not match "720.0".
  const char* exportSize;
  const char* width;
  const char* height;
  // True asks for a pixel aspect of "1.0"; false asks for any other.
  bool square;
};
constexpr AcceptedSize kAccepted[] = {
    {"NTSC D1", "720.0", "540.0", true},      {"NTSC D1", "720.0", "486.0", false},
    {"NTSC D1", "864.0", "486.0", true},      {"NTSC D1", "648.0", "486.0", true},
    {"NTSC DV", "720.0", "540.0", true},      {"NTSC DV", "720.0", "480.0", false},
    {"NTSC DV", "720.0", "534.0", true},      {"NTSC DV", "864.0", "480.0", true},
    {"PAL D1/DV", "768.0", "576.0", true},    {"PAL D1/DV", "720.0", "576.0", false},
    {"PAL D1/DV", "1024.0", "576.0", true},   {"DVCPRO HD", "1280.0", "720.0", true},
    {"DVCPRO HD", "960.0", "720.0", false},   {"DVCPRO HD", "1920.0", "1080.0", true},
    {"DVCPRO HD", "1440.0", "1080.0", false},
};

}  // namespace

std::string FileTypeOfRow(int row) {
  return row >= 0 && row < static_cast<int>(std::size(kFileTypes)) ? kFileTypes[row]
                                                                   : kFileTypes[0];
}

std::string ExportSizeOfRow(int row) {
  return row >= 0 && row < static_cast<int>(std::size(kExportSizes)) ? kExportSizes[row]
                                                                     : kExportSizes[0];
}

std::string CheckFileFormat(const std::string& exportSize, const std::string& width,
                            const std::string& height, const std::string& pixelAspect) {
  using platform::StrEq;
  bool known = false;
  // Size and aspect must match in one entry. At "NTSC D1", 720.0 by 486.0 is accepted with an
  // aspect other than "1.0", but refused with "1.0".
  for (const AcceptedSize& a : kAccepted) {
    if (!StrEq(a.exportSize, exportSize)) continue;
    known = true;
    if (StrEq(width, a.width) && StrEq(height, a.height) && StrEq(pixelAspect, "1.0") == a.square)
      return "OK";
  }
  if (!known) return "OK";  // "No Resizing" takes every document
  return "Your image is not the correct size to be saved as a " + exportSize + " file.";
}

bool CreatePKAlpha(int alphapref) {
  if (alphapref == 1) {
    mkalpha({});
    return true;
  }
  if (alphapref == 2) {
    mkialpha({});
    return true;
  }
  return false;
}

// Foretells `withAlpha` in SaveRowFiles without making a channel; the two conditions must be
// changed together.
bool AlphaWillBeSaved(const RowSaveOptions& options) {
  return options.saveAlpha &&
         (options.alphapref == 1 || options.alphapref == 2 || options.templateHasAlpha);
}

VXMModule::ExportOutcome SaveRowFiles(const RowSaveOptions& options, const RowFileNames& names,
                                      int& written) {
  using VXMModule::ExportOutcome;
  bool withAlpha = false;
  if (options.saveAlpha) {
    const bool made = CreatePKAlpha(options.alphapref);
    withAlpha = made || options.templateHasAlpha;
    if (withAlpha) VXMModule::docchannels.assign(1, '4');  // "4": an alpha channel
  }
  // If one of these fails, the row falls through to the single save below.
  if (options.separateFiles && withAlpha && !names.alpha.empty()) {
    const ExportOutcome pair = save::WritePairTogether({names.main, names.alpha}, [&] {
      mksepalpha({});
      ExportOutcome outcome;
      try {
        outcome =
            VXMModule::SaveProductionFile(names.alpha, options.fileType, options.exportSize, false);
      } catch (...) {
        // The separate document is closed on this path too, before the error goes on to the
        // caller.
        clssepalpha({});
        throw;
      }
      // The template must be in front again before anything else happens to it.
      clssepalpha({});
      // A failed alpha save ends the pair before the main file is tried.
      if (outcome != ExportOutcome::Written) return outcome;
      // Saved without alpha, since that is in its own file.
      return VXMModule::SaveProductionFile(names.main, options.fileType, options.exportSize, false);
    });
    // Counted only when both files were written; a failed pair adds nothing.
    if (pair == ExportOutcome::Written) written += 2;
    return pair;
  }
  const ExportOutcome outcome =
      VXMModule::SaveProductionFile(names.main, options.fileType, options.exportSize, withAlpha);
  if (outcome == ExportOutcome::Written) ++written;
  return outcome;
}

}  // namespace titles
