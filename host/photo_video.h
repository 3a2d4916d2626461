#pragma once
// The Photo-Video conversion as the photovideo script makes it: the document's picture fitted
// inside a video frame, with a border. Split from the script so that a folder run's next photos
// can be converted the same way on threads of their own (DecodeAhead).
#include <cstdint>
#include <optional>
#include <string>

#include "host/document.h"
#include "platform/script_runtime.h"

namespace host {

// The scripts a folder run gives each of its photos once it is open: the conversion, then the
// save that closes it (without alpha, or with).
inline constexpr int32_t kPhotoVideoScript = 266;
inline constexpr int32_t kCloseWithSaveScript = 268;
inline constexpr int32_t kCloseWithSaveAlphaScript = 269;

struct VideoFrame {
  int width = 0, height = 0;
  double pixelAspect = 1.0;
  Raster pixels;
  std::optional<Channel> alpha;  // made only when it is asked for
};

// The frame the photovideo script makes of the document with the run's parameters (format,
// pixel aspect, border, red, green, blue, alpha flag); nothing when they name no video frame.
std::optional<VideoFrame> MakeVideoFrame(const Document& doc, const platform::ScriptRun& run);
// Whether the conversion fits a photo of width x height square pixels into its frame without
// the engine first shrinking it by whole blocks of pixels (engine::Module::ShrinksByBlocks),
// which only the engine's own threads evaluate well.
bool FitsWithoutBlockShrink(const platform::ScriptRun& run, int width, int height);
// The document becomes the frame: one layer, the frame's size and pixel aspect, no guides.
void ApplyVideoFrame(Document& doc, VideoFrame frame);

// The bytes the save that closes a document (closewithsave, closewithsavealpha) writes to
// `path`, in the type its extension names. Throws platform::RuntimeError as that save does.
std::string ClosingSaveBytes(const Document& doc, const std::string& path, bool alpha,
                             std::string* typeName = nullptr);

}  // namespace host
