#pragma once
#include <cstdint>
#include <string>

#include "scripts/grid_settings.h"

// The Document description (the getdocinfo answer), read so that a comma in the name or the
// path shifts nothing: fields 1 to 4 from the left, 7 and 8 from the right, 5 and 6 between.
struct DocumentDescription {
  std::string width, height, resolution, mode, name, path, channels, pixelAspect;
  // The document's folder: its path's parent folder ending with "/"; empty for an empty path.
  std::string Folder() const;
};
DocumentDescription ParseDocumentDescription(const std::string& text);

// The module of document globals and shared operations: the description of the front document
// as the last entry point read it, the save folder, and the files of an FTP upload.
namespace VXMModule {

inline std::string docwidth;
inline std::string docheight;
inline std::string docres;
inline std::string docmode;
inline std::string docloc;  // the save folder, ending with "/"; empty when none is chosen
inline std::string docpar;
inline std::string docname;
inline std::string tempfile;  // path of the production file being uploaded; empty when none
inline std::string docchannels;
inline std::string tempsepfile;
inline int64_t tempsize = 0;  // bytes of the file being uploaded

// The globals of the front document's description: width, height, resolution, mode, name,
// channels and pixel aspect (the save folder and the upload's files are left alone).
void ReadDocumentGlobals(const DocumentDescription& description);
// Empties every global (the end of the program).
void ClearDocumentGlobals();

// Repairs the grid settings of the application object in place.
void FixOpacityValues();
// The grid settings of the application object, as the format scripts take them now.
GridSettings CurrentGridSettings();
// True when the bug rectangle may be drawn on the format with this list text.
bool BugGridInBounds(const std::string& formatText);

// Bring this program ("vxmp") or the image host ("8BIM") to the front: every running process
// with that creator code is brought forward in list order, so the last one ends in front.
void SetVXMFront();
void SetPSFront();

}  // namespace VXMModule
