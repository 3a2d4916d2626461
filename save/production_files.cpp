/*
 * Works out which files a production save writes, refuses names and targets it must not use, and
 * writes a main and an alpha file as one unit. Callers build both paths with PathsFor, compare
 * them with the open documents' files, and hand a pair's exports to WritePairTogether. Nothing is
 * remembered between calls, so each answer holds only for the moment it was asked.
 */
#include "save/production_files.h"

#include <vector>

#include "export/export.h"
#include "platform/errors.h"
#include "platform/file_items.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/script_runtime.h"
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
  // Both names share one extension: folder "/out", name "news" and an unknown type give "news.tif"
  // and "news_alpha.tif" in "/out".
  const std::string extension = ExtensionFor(fileType);
  return {platform::JoinPath(folder, name + extension),
          platform::JoinPath(folder, name + "_alpha" + extension)};
}

VXMModule::ExportOutcome WritePairTogether(
    const ProductionPaths& paths, const std::function<VXMModule::ExportOutcome()>& exports) {
  const std::string neither =
      "  Neither \"" + paths.alpha + "\" nor \"" + paths.main + "\" was changed.";
  for (const std::string* path : {&paths.alpha, &paths.main})
    if (const std::string why = platform::WriteRefusal(*path); !why.empty())
      throw platform::RuntimeError(why + neither);
  // Opened before the exports run, so that their writes fall into the group. A throw or an outcome
  // other than Written skips Commit, and the targets keep their contents.
  platform::FileWriteGroup pair;
  VXMModule::ExportOutcome outcome;
  try {
    outcome = exports();
  } catch (const platform::RuntimeError& e) {
    // Only a RuntimeError gets the sentence added; other exceptions pass on unchanged.
    throw platform::RuntimeError(e.what() + neither);
  }
  if (outcome != VXMModule::ExportOutcome::Written) return outcome;
  if (std::string error; !pair.Commit(&error)) throw platform::RuntimeError(error);
  return outcome;
}

bool HoldsControlCharacter(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // NextCodePoint moves i past the character it reads, so the loop has no step of its own.
    if (platform::IsControlCharacter(platform::NextCodePoint(text, i))) return true;
  }
  return false;
}

bool UsableFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string::npos && !HoldsControlCharacter(name);
}

std::string OpenDocumentFileAt(const std::string& target, const std::string& frontFile) {
  std::vector<std::string> files = platform::ScriptOpenFiles();
  if (!frontFile.empty()) files.push_back(frontFile);
  // The answer is the document's own path, not the target, which may be a link to it.
  for (const std::string& file : files)
    if (platform::SameFile(target, file)) return file;
  return {};
}

std::string OpenDocumentFileAmong(const ProductionPaths& paths, bool pair,
                                  const std::string& frontFile) {
  std::string file = OpenDocumentFileAt(paths.main, frontFile);
  // A one-file save never writes the alpha path, so that path counts only for a pair.
  if (file.empty() && pair) file = OpenDocumentFileAt(paths.alpha, frontFile);
  return file;
}

std::string OwnFileMessage(const std::string& file) {
  return "The save would write over the open document's own file \"" + file +
         "\".  Please choose another name, folder or file type.";
}

std::string FolderText(const std::string& folder, size_t shown) {
  std::vector<size_t> starts;  // where each character begins
  for (size_t i = 0; i < folder.size();) {
    starts.push_back(i);
    platform::NextCodePoint(folder, i);
  }
  if (starts.size() <= shown) return folder;
  // With 60 characters and shown at 50, the cut is at starts[10]: the result is "..." and the last
  // 50 characters.
  return "..." + folder.substr(starts[starts.size() - shown]);
}

}  // namespace save
