#include "host/codec.h"

#include "host/magick_raster.h"
#include "host/open_failure.h"

namespace host {

std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return ext;
}

namespace {

// The image library's name for a type, where the file's bytes alone may not tell it.
std::string CoderFor(const std::string& ext) {
  if (ext == "tga" || ext == "targa") return "TGA";
  if (ext == "pct" || ext == "pict") return "PICT";
  return {};
}

}  // namespace

std::optional<DecodedImage> ReadImageFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<DecodedImage> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::string bytes, problem;
  if (!ReadWholeFile(path, bytes, &problem)) return fail(problem);
  if (bytes.empty()) return fail("The file is empty.");
  EnsureMagick();
  try {
    Magick::Blob blob(bytes.data(), bytes.size());
    Magick::Image image;
    image.quiet(false);  // warnings are raised, so a picture cut short is noticed
    image.subImage(0);
    image.subRange(1);
    const std::string coder = CoderFor(LowerExtension(path));
    if (!coder.empty()) image.magick(coder);
    try {
      image.read(blob);
    } catch (const Magick::WarningCorruptImage&) {
      // What the library makes of a cut or spoilt picture is not the picture.
      return fail("The picture is damaged or incomplete.");
    } catch (const Magick::Warning&) {
      // Any other warning still leaves a usable picture.
    }
    if (image.columns() == 0 || image.rows() == 0) return fail("The file holds no picture.");
    if (image.colorSpace() != Magick::sRGBColorspace &&
        image.colorSpace() != Magick::RGBColorspace && image.colorSpace() != Magick::GRAYColorspace)
      image.colorSpace(Magick::sRGBColorspace);
    DecodedImage out;
    out.pixels = FromMagick(image);
    const Magick::Geometry density = image.density();
    if (density.width() > 0) {
      double res = static_cast<double>(density.width());
      if (image.resolutionUnits() == Magick::PixelsPerCentimeterResolution) res *= 2.54;
      out.resolution = res;
    }
    return out;
  } catch (const std::exception& e) {
    return fail(std::string("The file could not be read: ") + e.what());
  }
}

}  // namespace host
