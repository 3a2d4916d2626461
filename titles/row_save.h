#pragma once
// The save of one built row, and the check of the template's size that comes before a build.
#include <string>

#include "export/export.h"
#include "titles/naming.h"

namespace titles {

// The rows of the file-type and export-size popups, in popup order.
inline constexpr const char* kFileTypes[] = {"Targa", "TIFF", "Layered TIFF", "PICT", "PSD", "BMP"};
inline constexpr const char* kExportSizes[] = {"NTSC D1", "NTSC DV", "PAL D1/DV", "DVCPRO HD",
                                               "No Resizing"};
// The text of a popup row; the first row's for a row that does not exist.
std::string FileTypeOfRow(int row);
std::string ExportSizeOfRow(int row);

// Whether a document of this width, height and pixel aspect (texts as the Document description
// writes them) may be built at the export size: "OK", or the message that refuses it.
std::string CheckFileFormat(const std::string& exportSize, const std::string& width,
                            const std::string& height, const std::string& pixelAspect);

// Makes the alpha channel that `alphapref` asks for (1 standard, 2 inverse); answers whether
// one was made.
bool CreatePKAlpha(int alphapref);

struct RowSaveOptions {
  std::string fileType;
  std::string exportSize;
  bool saveAlpha = false;      // "Save Alpha Channel"
  bool separateFiles = false;  // "Separate Files"
  int alphapref = 0;
  bool templateHasAlpha = false;  // the template had an alpha channel of its own at the launch
};

// Whether the row's files carry an alpha channel: "Save Alpha Channel" is ticked and there is an
// alpha channel to save (the alpha preference makes one, or the template has its own).
bool AlphaWillBeSaved(const RowSaveOptions& options);

// Has the front document saved as the row's files: with "Save Alpha Channel" the alpha channel
// is made first and the export takes 32 bits, but only when there is an alpha channel to save
// (one was made, or the template has one); with "Separate Files" too, the alpha file is written
// first from a separate alpha document, which is closed again whatever the export did. Answers
// the first outcome that is not Written, else Written; `written` counts the files written. An
// error of the image host passes to the caller.
VXMModule::ExportOutcome SaveRowFiles(const RowSaveOptions& options, const RowFileNames& names,
                                      int& written);

}  // namespace titles
