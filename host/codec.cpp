#include "host/codec.h"

#include "host/engine.h"
#include "host/open_failure.h"
#include "platform/modules.h"

namespace host {

std::optional<DecodedImage> ReadImageFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<DecodedImage> {
    if (error) *error = why;
    return std::nullopt;
  };
  const std::string problem = UnreadableFileProblem(path);
  if (!problem.empty()) return fail(problem);
  try {
    // Straight from the file into the raster: the engine reads the file itself, so the picture
    // is held once, and a picture cut short fails rather than opening in part.
    DecodedImage out;
    double ppi = 0;
    out.pixels = engine::Get().Decode(path, &ppi);
    if (ppi > 0) out.resolution = ppi;
    return out;
  } catch (const engine::TooLarge& e) {
    return fail(TooLargeMessage(path, e.width, e.height));
  } catch (const platform::LibraryError& e) {
    return fail(e.what());  // the file may be sound: the engine's library is not
  } catch (const engine::Unsupported&) {
    return fail(NotAPictureMessage(path));
  } catch (const std::exception&) {
    return fail(OpenFailureMessage(path));
  }
}

std::optional<DecodedImage> ReadPhotoStraight(const std::string& path,
                                              const std::function<bool(size_t)>& admit) {
  double ppi = 0;
  std::optional<Raster> pixels = engine::Get().DecodeStraight(path, &ppi, admit);
  if (!pixels) return std::nullopt;
  DecodedImage out;
  out.pixels = std::move(*pixels);
  if (ppi > 0) out.resolution = ppi;
  return out;
}

}  // namespace host
