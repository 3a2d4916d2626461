/*
 * Names an image file's type from its first bytes, then has the readback module fill in size,
 * channels and layers. The type is settled first because it decides which coder that module is
 * told to use and which count is corrected afterwards. An unopened file, an unrecognised type or a
 * failed readback gives nullopt.
 */
#include "harness/file_info.h"

#include <fstream>
#include <iterator>

#include "host/byte_io.h"
#include "host/codec.h"
#include "platform/modules.h"

namespace harness {

namespace {

// Signatures come before the extension, so a PNG named x.tga is still "PNG". The two TIFF
// signatures carry an explicit length because they contain a zero byte, which would otherwise cut
// them short. An empty result means unrecognised.
std::string TypeOf(const std::string& bytes, const std::string& ext) {
  auto starts = [&](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
  if (starts("8BPS")) return "PSD";
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) {
    // The layer block of a layered TIFF begins with this signature, wherever it is stored.
    return bytes.find("Adobe Photoshop Document Data Block") != std::string::npos ? "layered TIFF"
                                                                                  : "TIFF";
  }
  if (starts("BM")) return "BMP";
  if (starts("\x89PNG")) return "PNG";
  if (starts("\xFF\xD8")) return "JPEG";
  // The size test comes first because compare throws when its start lies beyond the end of the
  // string.
  if (bytes.size() > 526 && bytes.compare(522, 4, "\x00\x11\x02\xFF", 4) == 0) return "PICT";
  if (ext == "tga") return "Targa";
  return {};
}

}  // namespace

std::optional<ImageFileInfo> InspectImageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ImageFileInfo info;
  info.type = TypeOf(bytes, host::LowerExtension(path));
  if (info.type.empty()) return std::nullopt;
  try {
    // Looked up once and kept; if the lookup throws, the static stays uninitialised and the next
    // call tries again.
    static const InspectFunction inspect =
        platform::ModuleObject<const InspectFunction>(platform::ModuleId::Readback);
    const std::string coder = info.type == "PICT" ? "PICT:" : info.type == "Targa" ? "TGA:" : "";
    if (!inspect(path, coder, &info)) return std::nullopt;
  } catch (const platform::LibraryError&) {
    return std::nullopt;
  }
  // What the image library does not tell: a PSD's channel count, a PICT's components.
  host::ByteReader r(bytes);
  if (info.type == "PSD") {
    r.Skip(12);
    info.channels = static_cast<int>(r.U16());
  } else if (info.type == "PICT") {
    const size_t op = bytes.find(std::string_view("\x00\x9A\x00\x00\x00\xFF", 6), 526);
    if (op != std::string::npos) {
      // The terms add up to 36, so a match at 600 reads the count at 636. Without a match the
      // module's count stands.
      r.Seek(op + 2 + 4 + 2 + 8 + 2 + 2 + 4 + 8 + 2 + 2);
      info.channels = static_cast<int>(r.U16());
    }
  }
  return info;
}

}  // namespace harness
