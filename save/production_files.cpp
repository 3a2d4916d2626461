#include "save/production_files.h"

#include <vector>

#include "export/export.h"
#include "platform/text.h"

namespace save {

namespace {


}  // namespace

std::string ExtensionFor(const std::string& fileType) {
  // The export's own table, so that a file always carries the extension of what it holds.
  for (const VXMModule::ExportFileType& type : VXMModule::ExportFileTypes())
    if (platform::StrEq(fileType, type.text)) return type.extension;
  return ".tif";
}

ProductionPaths PathsFor(const std::string& folder, const std::string& name,
                         const std::string& fileType) {
  const std::string extension = ExtensionFor(fileType);
  return {folder + name + extension, folder + name + "_alpha" + extension};
}

bool UsableFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (size_t i = 0; i < name.size();) {
    const char32_t c = platform::NextCodePoint(name, i);
    // The control characters of both blocks (NEL among them), and the Unicode line ends.
    if (c == U'/' || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
      return false;
  }
  return true;
}

std::string FolderText(const std::string& folder, size_t shown) {
  std::vector<size_t> starts;  // where each character begins
  for (size_t i = 0; i < folder.size();) {
    starts.push_back(i);
    platform::NextCodePoint(folder, i);
  }
  if (starts.size() <= shown) return folder;
  return "..." + folder.substr(starts[starts.size() - shown]);
}

}  // namespace save
