/*
 * Describes single paths, lists a folder in name order and resolves links. Both ItemAt and
 * FolderItems build their entries in MakeItem, so an item looks the same whichever way it was
 * reached. A path that cannot be examined becomes an item of kind Other.
 */
#include "platform/folder_items.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

FolderItem::Kind KindOf(const fs::path& p) {
  std::error_code ec;
  // The entry's own status comes first, without following a link; otherwise a link to a folder
  // could not be told from a folder.
  const fs::file_status own = fs::symlink_status(p, ec);
  if (ec || !fs::exists(own)) return FolderItem::Other;
  if (fs::is_directory(own)) return FolderItem::Folder;
  if (fs::is_regular_file(own)) return FolderItem::File;
  if (!fs::is_symlink(own)) return FolderItem::Other;
  const fs::file_status target = fs::status(p, ec);
  if (ec || !fs::exists(target)) return FolderItem::File;  // a dangling link: its open fails
  if (fs::is_directory(target)) return FolderItem::FolderLink;
  return fs::is_regular_file(target) ? FolderItem::File : FolderItem::Other;
}

// The root "/" stays as it is, while "photos//" becomes "photos".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

FolderItem MakeItem(const fs::path& p) {
  FolderItem item;
  item.path = WithoutTrailingSlash(p.string());
  item.name = fs::path(item.path).filename().string();
  item.kind = KindOf(p);
  // The root has an empty name; it counts as visible, and the test keeps name[0] from being read.
  item.visible = item.name.empty() || item.name[0] != '.';
  return item;
}

char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NameOrder(const FolderItem& a, const FolderItem& b) {
  const bool less =
      std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                   [](char x, char y) { return Folded(x) < Folded(y); });
  const bool greater =
      std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(),
                                   [](char x, char y) { return Folded(x) < Folded(y); });
  // Both are false when the names differ only in letter case. The byte order then decides, putting
  // "A.png" before "a.png", so the sorted order does not depend on the order the system lists
  // them.
  if (less != greater) return less;
  return a.name < b.name;
}

}  // namespace

FolderItem ItemAt(const std::string& path) {
  return MakeItem(fs::path(WithoutTrailingSlash(path)));
}

bool FolderItems(const std::string& folder, std::vector<FolderItem>& items) {
  items.clear();
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder), ec);
  if (ec) return false;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {
      items.clear();
      return false;
    }
    items.push_back(MakeItem(it->path()));
  }
  std::sort(items.begin(), items.end(), NameOrder);
  return true;
}

std::string ResolvedPath(const std::string& path) {
  std::error_code ec;
  // The part of the path that exists has its links resolved; the rest is only tidied as text.
  fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
  if (ec) resolved = fs::path(path).lexically_normal();
  return WithoutTrailingSlash(resolved.string());
}

}  // namespace platform
