#include "export/export.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>

#include "app/app.h"
#include "app/vxm_module.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "scripts/bridge.h"

namespace VXMModule {

namespace {

using platform::StrEq;

// The save scripts of one file type, named Save + word + 24bit/32bit + size key (+ L for the
// layered TIFF).
#define VXM_SAVE_PAIR(word, key, suffix) \
  { &::Save##word##24bit##key##suffix, &::Save##word##32bit##key##suffix }
#define VXM_SAVE_SCRIPTS(word, suffix)                                      \
  {                                                                         \
    VXM_SAVE_PAIR(word, D1, suffix), VXM_SAVE_PAIR(word, DV, suffix),       \
        VXM_SAVE_PAIR(word, PAL, suffix), VXM_SAVE_PAIR(word, HD1, suffix), \
        VXM_SAVE_PAIR(word, HD2, suffix), VXM_SAVE_PAIR(word, SP, suffix)   \
  }

const ExportFileType kFileTypes[] = {
    {"Targa", ".tga", VXM_SAVE_SCRIPTS(Targa, )},
    {"TIFF", ".tif", VXM_SAVE_SCRIPTS(TIFF, )},
    {"Layered TIFF", ".tif", VXM_SAVE_SCRIPTS(TIFF, L)},
    {"PICT", ".pct", VXM_SAVE_SCRIPTS(PICT, )},
    {"PSD", ".psd", VXM_SAVE_SCRIPTS(PSD, )},
    {"BMP", ".bmp", VXM_SAVE_SCRIPTS(BMP, )},
};

#undef VXM_SAVE_SCRIPTS
#undef VXM_SAVE_PAIR

// A document an export size accepts. The globals are compared as the description writes them,
// never as numbers: "720" is not "720.0", and "1.00" counts as non-square.
struct SizeTest {
  std::string_view width, height;
  bool squarePixels;  // docpar equal to "1.0", or anything else
  SizeKey key;
};

constexpr SizeTest kNtscD1[] = {
    {"720.0", "540.0", true, kD1},
    {"648.0", "486.0", true, kD1},
    {"720.0", "486.0", false, kD1},
    {"864.0", "486.0", true, kD1},
};
constexpr SizeTest kNtscDv[] = {
    {"720.0", "540.0", true, kDV}, {"720.0", "480.0", false, kDV}, {"648.0", "486.0", true, kDV},
    {"720.0", "534.0", true, kDV}, {"864.0", "480.0", true, kDV},
};
constexpr SizeTest kPal[] = {
    {"768.0", "576.0", true, kPAL},
    {"720.0", "576.0", false, kPAL},
    {"1024.0", "576.0", true, kPAL},
};
constexpr SizeTest kDvcproHd[] = {
    {"1280.0", "720.0", true, kHD1},
    {"960.0", "720.0", false, kHD1},
    {"1920.0", "1080.0", true, kHD2},
    {"1440.0", "1080.0", false, kHD2},
};

struct ExportSize {
  std::string_view text;
  std::span<const SizeTest> tests;  // none: every document goes at its own size (SP)
  std::string_view message;
};

constexpr ExportSize kExportSizes[] = {
    {"NTSC D1", kNtscD1, "Your image is not the correct size to be saved as a NTSC D1 file."},
    {"NTSC DV", kNtscDv, "Your image is not the correct size to be saved as a NTSC DV file."},
    {"PAL D1/DV", kPal, "Your image is not the correct size to be saved as a PAL D1/DV file."},
    {"DVCPRO HD", kDvcproHd, "Your image is not the correct size to be saved as a DVCPRO HD file."},
    {"No Resizing", {}, {}},
};

bool Accepts(const SizeTest& t) {
  return StrEq(docwidth, t.width) && StrEq(docheight, t.height) &&
         StrEq(docpar, "1.0") == t.squarePixels;
}

ExportOutcome Save(const ExportFileType& type, const std::string& path,
                   const std::string& exportSize, bool alpha) {
  const auto* size = std::ranges::find_if(
      kExportSizes, [&](const ExportSize& s) { return StrEq(exportSize, s.text); });
  if (size == std::end(kExportSizes)) return ExportOutcome::NoMatch;

  SizeKey key = kSP;
  if (!size->tests.empty()) {
    const auto fit = std::ranges::find_if(size->tests, Accepts);
    if (fit == size->tests.end()) {
      // Shown over whatever is in front: the caller decides about the front process.
      platform::MsgBox(std::string(size->message));
      return ExportOutcome::SizeRefused;
    }
    key = fit->key;
  }
  const bool withAlpha = alpha && StrEq(docchannels, "4");

  platform::ScriptParams params{path};
  if (key == kDV) params.Append(docheight);
  if (key != kSP) params.Append(docpar);
  type.scripts[key][withAlpha ? 1 : 0](params);
  return ExportOutcome::Written;
}

// The number a text starts with, after any blanks; 0 when it starts with none.
long long LeadingNumber(std::string_view text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string_view::npos) return 0;
  const bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value > (LLONG_MAX - 9) / 10 ? LLONG_MAX : value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

}  // namespace

std::span<const ExportFileType> ExportFileTypes() {
  return kFileTypes;
}

ExportOutcome SaveProductionFile(const std::string& path, const std::string& fileType,
                                 const std::string& exportSize, bool alpha) {
  for (const ExportFileType& type : kFileTypes)
    if (StrEq(fileType, type.text)) return Save(type, path, exportSize, alpha);
  return ExportOutcome::NoMatch;
}

ExportOutcome SaveTarga(const std::string& path, const std::string&, const std::string& size,
                        bool alpha) {
  return Save(kFileTypes[0], path, size, alpha);
}
ExportOutcome SaveTiff(const std::string& path, const std::string&, const std::string& size,
                       bool alpha) {
  return Save(kFileTypes[1], path, size, alpha);
}
ExportOutcome SaveLayeredTiff(const std::string& path, const std::string&, const std::string& size,
                              bool alpha) {
  return Save(kFileTypes[2], path, size, alpha);
}
ExportOutcome SavePict(const std::string& path, const std::string&, const std::string& size,
                       bool alpha) {
  return Save(kFileTypes[3], path, size, alpha);
}
ExportOutcome SavePSD(const std::string& path, const std::string&, const std::string& size,
                      bool alpha) {
  return Save(kFileTypes[4], path, size, alpha);
}
ExportOutcome SaveBMP(const std::string& path, const std::string&, const std::string& size,
                      bool alpha) {
  return Save(kFileTypes[5], path, size, alpha);
}

void createautoalpha() {
  if (LeadingNumber(cntlyrs({})) <= 1) return;
  if (TheApp().alphapref == 1)
    mkalpha({});
  else if (TheApp().alphapref == 2)
    mkialpha({});
  // Refreshed whatever alphapref holds. The description reader counts the channel field from
  // the right, so a comma in the document's name or path does not shift it.
  docchannels = ParseDocumentDescription(getdocinfo({})).channels;
}

std::string dropnameext(const std::string& name) {
  // Only the last extension goes. Letter case is ignored, as in every comparison of the
  // program, so "Logo.Psd" loses its extension like "logo.psd" and "LOGO.PSD".
  static constexpr std::string_view kImageExtensions[] = {
      ".psd", ".jpg", ".jpeg", ".tga", ".tif", ".tiff", ".gif", ".png", ".pct", ".pict"};
  const std::string_view whole = name;
  for (std::string_view ext : kImageExtensions)
    if (whole.size() >= ext.size() && StrEq(whole.substr(whole.size() - ext.size()), ext))
      return name.substr(0, name.size() - ext.size());
  return name;
}

}  // namespace VXMModule
