#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/variant.h"

namespace platform {
class Window;
}  // namespace platform

// The format actions of the palette and the capture window: New Image, Graphic, Video Still,
// the preparation of a captured still, and the format popups' change handler. The palette's
// actions work on the palette they are given and find its controls by name (newimagepop,
// vidstillformat, hdsgreg, hdsgsd; newbutton on the mini palette).

namespace formats {

// New Image: a new document of the format in newimagepop, with the mini palette's New button
// held pressed while it works.
void CreateNewFile(platform::Window& palette, platform::Window& miniPalette);
// Graphic: converts the front document to the format in vidstillformat.
void PrepGraphic(platform::Window& palette);
// Video Still: prepares the front one-layer still for the format in vidstillformat.
void PrepVideoStill(platform::Window& palette);

// The frame size of the capture source.
struct SourceSize {
  int32_t width = 0;
  int32_t height = 0;
};
// Prepares the still that the capture window has just placed, for the format chosen in the
// capture window (its text). `source` gives the capture source's frame size, asked once after
// the bug-grid check; none (the grabber reports no frame) prepares nothing. It shows the busy
// colour on the palette, reached through its getter, and, running from this program's own
// window, switches no front process for its message.
void PrepCapturedStill(const std::string& format,
                       const std::function<std::optional<SourceSize>()>& source);

}  // namespace formats
