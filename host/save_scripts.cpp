// The export save scripts: the front document written as a production file, in one of six
// types, 24 or 32 bits, at one of six frames. The document itself is left as it was.
#include "host/export.h"
#include "host/frames.h"
#include "host/image_host.h"
#include "host/writers.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace host {

namespace {

struct SaveRow {
  FileType type;
  bool alpha;  // 32 bits
  int numbers[6];
};

constexpr SizeFamily kFamilies[6] = {SizeFamily::D1,  SizeFamily::DV,  SizeFamily::PAL,
                                     SizeFamily::HD1, SizeFamily::HD2, SizeFamily::SP};

// Script numbers by type and depth, in the columns D1, DV, PAL, HD1, HD2, SP.
constexpr SaveRow kSaveScripts[] = {
    {FileType::Targa, false, {234, 229, 233, 298, 299, 230}},
    {FileType::Targa, true, {228, 227, 231, 300, 301, 232}},
    {FileType::Tiff, false, {240, 239, 242, 294, 295, 241}},
    {FileType::Tiff, true, {238, 237, 236, 296, 297, 235}},
    {FileType::LayeredTiff, false, {247, 250, 249, 290, 291, 246}},
    {FileType::LayeredTiff, true, {245, 244, 243, 292, 293, 248}},
    {FileType::Pict, false, {270, 271, 272, 306, 307, 273}},
    {FileType::Pict, true, {274, 275, 276, 308, 309, 277}},
    {FileType::Psd, false, {278, 279, 280, 302, 303, 281}},
    {FileType::Psd, true, {282, 283, 284, 304, 305, 285}},
    {FileType::Bmp, false, {322, 323, 326, 324, 325, 327}},
    {FileType::Bmp, true, {328, 329, 332, 330, 331, 333}},
};

void RunSave(ImageHost& host, const platform::ScriptRun& run, FileType type, bool alpha,
             SizeFamily family) {
  const Document* doc = host.Front();
  if (!doc) throw platform::RuntimeError("There is no document to save.");
  // Parameters: the path; then the pixel aspect, or for DV the height and the pixel aspect.
  const std::string path = ArgText(run, 0);
  std::string height, aspect;
  if (family == SizeFamily::DV) {
    height = ArgText(run, 1);
    aspect = ArgText(run, 2);
  } else if (family != SizeFamily::SP) {
    aspect = ArgText(run, 1);
  }
  const FrameGeometry g = GeometryFor(family, *doc, aspect, height);
  SaveFile(path, EncodeAs(*doc, type, alpha, g));
  host.Log("saved " + path + ": " + FileTypeName(type) + " " + (alpha ? "32" : "24") + " bits, " +
           platform::FormatInt(g.width()) + " x " + platform::FormatInt(g.height()));
}

}  // namespace

void RegisterSaveScripts(ImageHost& host) {
  for (const SaveRow& row : kSaveScripts)
    for (int i = 0; i < 6; ++i) {
      const FileType type = row.type;
      const bool alpha = row.alpha;
      const SizeFamily family = kFamilies[i];
      host.Register(row.numbers[i], [=](ImageHost& h, const platform::ScriptRun& run) {
        RunSave(h, run, type, alpha, family);
        return std::string();
      });
    }
}

}  // namespace host
