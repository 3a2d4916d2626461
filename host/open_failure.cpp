#include "host/open_failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "host/codec.h"
#include "host/raster.h"

namespace host {

namespace {

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

// The signatures of the picture types a reader might know, at the start of the file.
bool StartsLikeAPicture(std::string_view head) {
  static constexpr std::string_view kSignatures[] = {"\x89PNG",
                                                     "\xFF\xD8\xFF",
                                                     "GIF87a",
                                                     "GIF89a",
                                                     std::string_view("II*\0", 4),
                                                     std::string_view("MM\0*", 4),
                                                     "BM",
                                                     "8BPS",
                                                     "\x76\x2F\x31\x01",  // OpenEXR
                                                     "#?RADIANCE",
                                                     "#?RGBE"};
  for (std::string_view s : kSignatures)
    if (head.substr(0, s.size()) == s) return true;
  // A PNM: "P", its kind, white space.
  if (head.size() >= 3 && head[0] == 'P' &&
      std::string_view("1234567Ff").find(head[1]) != std::string_view::npos &&
      std::string_view(" \t\n\v\f\r").find(head[2]) != std::string_view::npos)
    return true;
  // A WebP names itself after the RIFF header's length: a shorter file is no WebP.
  return head.size() >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "WEBP";
}

// Types whose files carry no signature of their own: only the name tells them.
bool NamedAsUnsignedPicture(const std::string& path) {
  const std::string ext = LowerExtension(path);
  return ext == "tga" || ext == "targa" || ext == "pct" || ext == "pict";
}

bool NamedAsPicture(const std::string& path) {
  static const char* const kExtensions[] = {"png", "jpg", "jpeg", "gif", "tif", "tiff",
                                            "bmp", "psd", "webp", "tga", "pct", "pict"};
  const std::string ext = LowerExtension(path);
  for (const char* e : kExtensions)
    if (ext == e) return true;
  return false;
}

std::string ProblemFromError(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return Quoted(path) + " does not exist.";
    case EACCES:
    case EPERM:
      return Quoted(path) + " cannot be read: no permission.";
    case EISDIR:
      return Quoted(path) + " is a folder.";
    default:
      return Quoted(path) + " cannot be read: the disk reported an error.";
  }
}

}  // namespace

std::string UnreadableFileProblem(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return ProblemFromError(errno, path);
  if (S_ISDIR(st.st_mode)) return Quoted(path) + " is a folder.";
  if (access(path.c_str(), R_OK) != 0) return ProblemFromError(errno, path);
  return {};
}

std::string ReadFailureProblem(const std::string& path) {
  const std::string unreadable = UnreadableFileProblem(path);
  return unreadable.empty() ? Quoted(path) + " cannot be read: the disk reported an error."
                            : unreadable;
}

std::string TooLargeMessage(const std::string& path, uint64_t width, uint64_t height,
                            uint64_t layers) {
  static_assert(kMaxDocumentPixels == 268435456, "the message names the limit");
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  return Quoted(path) + " is too large to open: " +
         (layers > 1 ? std::to_string(layers) + " layers of " + size : size) +
         " are more than the 268,435,456 pixels (16384 x 16384) the host holds.";
}

std::string NotAPictureMessage(const std::string& path) {
  return Quoted(path) + " is not a picture the host can read.";
}

std::string OpenFailureMessage(const std::string& path, bool damaged) {
  const std::string unreadable = UnreadableFileProblem(path);
  if (!unreadable.empty()) return unreadable;
  if (damaged) return Quoted(path) + " is damaged or incomplete.";
  char head[16] = {};
  ssize_t got = -1;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    got = read(fd, head, sizeof head);
    close(fd);
  }
  if (got < 0) return ReadFailureProblem(path);
  // A picture's own signature, an empty file named as a picture, or a type that has no
  // signature named by its extension: a picture that is damaged or cut short.
  if (StartsLikeAPicture(std::string_view(head, static_cast<size_t>(got))) ||
      (got == 0 && NamedAsPicture(path)) || NamedAsUnsignedPicture(path))
    return Quoted(path) + " is damaged or incomplete.";
  return NotAPictureMessage(path);
}

}  // namespace host
