#include "save/production_files.h"

#include <string_view>

#include "export/export.h"
#include "platform/text.h"

namespace save {

namespace {

constexpr size_t kShownFolderCharacters = 50;

bool ContinuationByte(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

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
  const std::string_view n = name;
  for (size_t i = 0; i < n.size(); ++i) {
    const auto c = static_cast<unsigned char>(n[i]);
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
    // NEL (C2 85), and the line and paragraph separators (E2 80 A8, E2 80 A9).
    if (c == 0xC2 && i + 1 < n.size() && static_cast<unsigned char>(n[i + 1]) == 0x85) return false;
    if (c == 0xE2 && n.substr(i, 3) == "\xE2\x80\xA8") return false;
    if (c == 0xE2 && n.substr(i, 3) == "\xE2\x80\xA9") return false;
  }
  return true;
}

std::string FolderText(const std::string& folder) {
  // Walk back over the last 50 characters; a byte that continues a sequence is not one.
  size_t start = folder.size();
  size_t counted = 0;
  while (start > 0 && counted < kShownFolderCharacters) {
    --start;
    if (!ContinuationByte(static_cast<unsigned char>(folder[start]))) ++counted;
  }
  if (start == 0) return folder;
  return "..." + folder.substr(start);
}

}  // namespace save
