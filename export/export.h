#pragma once
// The broadcast export: the front document written as a production file in one of six file
// types at one of five export sizes. The export size and the document globals choose one save
// script, which makes the image host write the file.
#include <span>
#include <string>

#include "platform/variant.h"

namespace VXMModule {

// What an export did. The production save and the batch build read it, so that they never go
// on as if a refused save had written a file.
enum class [[nodiscard]] ExportOutcome{
    Written,      // the save script ran to its end; an error it raises passes to the caller
    SizeRefused,  // the document does not fit the export size; its message has been shown
    NoMatch,      // a file type or export size the export does not know: nothing ran or showed
};

// The export size families of the save scripts: DVCPRO HD splits into 720-line (HD1) and
// 1080-line (HD2) documents; SP ("No Resizing") keeps the document's own size.
enum SizeKey { kD1, kDV, kPAL, kHD1, kHD2, kSP, kSizeKeys };

using SaveScript = void (*)(const platform::ScriptParams&);

// One production file type: the text the save lists show, the extension of its files, and its
// save scripts by size key, the 24-bit one first and the 32-bit one (with alpha) second.
struct ExportFileType {
  const char* text;
  const char* extension;
  SaveScript scripts[kSizeKeys][2];
};
// The six file types, in the order a file-type text is matched against them.
std::span<const ExportFileType> ExportFileTypes();

// Writes the front document at `path` (extension included) as `fileType` at `exportSize`, from
// the globals docwidth, docheight, docpar and docchannels as the caller left them. Letter case
// is ignored in both texts. `alpha` asks for the 32-bit script, taken when docchannels is "4".
ExportOutcome SaveProductionFile(const std::string& path, const std::string& fileType,
                                 const std::string& exportSize, bool alpha);

// One routine per file type; the file-type argument is not read.
ExportOutcome SaveTarga(const std::string& path, const std::string& fileType,
                        const std::string& exportSize, bool alpha);
ExportOutcome SaveTiff(const std::string& path, const std::string& fileType,
                       const std::string& exportSize, bool alpha);
ExportOutcome SaveLayeredTiff(const std::string& path, const std::string& fileType,
                              const std::string& exportSize, bool alpha);
ExportOutcome SavePict(const std::string& path, const std::string& fileType,
                       const std::string& exportSize, bool alpha);
ExportOutcome SavePSD(const std::string& path, const std::string& fileType,
                      const std::string& exportSize, bool alpha);
ExportOutcome SaveBMP(const std::string& path, const std::string& fileType,
                      const std::string& exportSize, bool alpha);

// Gives a front document of more than one layer the alpha channel of App.alphapref (1 standard,
// 2 inverse) and refreshes docchannels; a document of one layer is left alone.
void createautoalpha();

// The name without the image extension that ends it (.psd, .jpg, .jpeg, .tga, .tif, .tiff,
// .gif, .png, .pct, .pict, in any letter case); any other name comes back whole.
std::string dropnameext(const std::string& name);

}  // namespace VXMModule
