// The harness's reading back of written files with ImageMagick, as another program reads them: a
// module of its own, so that the harness starts without ImageMagick's libraries and only a
// scenario that asks what a file holds loads them.
#include <Magick++.h>

#include <mutex>

#include "harness/file_info.h"
#include "platform/module_entry.h"

namespace {

// The picture's size, alpha and, for a layered file, its layers' names; false when ImageMagick
// cannot read it.
bool Inspect(const std::string& path, const std::string& coder, harness::ImageFileInfo* info) {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
  try {
    std::vector<Magick::Image> images;
    Magick::readImages(&images, coder + path);
    if (images.empty()) return false;
    info->width = static_cast<int>(images[0].columns());
    info->height = static_cast<int>(images[0].rows());
    info->channels = images[0].matte() ? 4 : 3;
    for (size_t i = 1; i < images.size(); ++i) info->layers.push_back(images[i].label());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

VXM_MODULE_ENTRY(platform::ModuleCall* call) {
  if (!platform::OfThisBuild(call)) return nullptr;
  static const harness::InspectFunction inspect = Inspect;
  return const_cast<harness::InspectFunction*>(&inspect);
}
