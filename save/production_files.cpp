#include "save/production_files.h"

#include <vector>

#include "export/export.h"
#include "platform/folders.h"
#include "platform/text.h"

namespace save {

std::string ExtensionFor(const std::string& fileType) {
  // The export's own table, so that a file always carries the extension of what it holds.
  for (const VXMModule::ExportFileType& type : VXMModule::ExportFileTypes())
    if (platform::StrEq(fileType, type.text)) return type.extension;
  return ".tif";
}

ProductionPaths PathsFor(const std::string& folder, const std::string& name,
                         const std::string& fileType) {
  const std::string extension = ExtensionFor(fileType);
  return {platform::JoinPath(folder, name + extension),
          platform::JoinPath(folder, name + "_alpha" + extension)};
}

bool HoldsControlCharacter(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (platform::IsControlCharacter(platform::NextCodePoint(text, i))) return true;
  }
  return false;
}

bool UsableFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string::npos && !HoldsControlCharacter(name);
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
