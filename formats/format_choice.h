#pragma once
#include <cstdint>
#include <string_view>

#include "app/video_formats.h"

// Which script the format actions run, as plain functions of what they read: the format
// popup's text, the safe-grid choice, the layer count and the still's size.

namespace formats {

inline constexpr char kBugGridMessage[] =
    "Error:  The bug grid coordinates that are currently in use are set outside the bounds of "
    "the canvas.  Either disable the bug grids or change their location.";
inline constexpr char kLayeredToNonSquareMessage[] =
    "You can not convert a document with more than one layer to a non-square pixel document.  "
    "Please select a square pixel format to convert this image.";
inline constexpr char kNotAFrameMessage[] =
    "You may only prepare a video still on a frame of video.  This image has more than one "
    "layer in it.  Either flatten the image before beginning, or open the still directly in "
    "Photoshop before continuing.";

// The palette's two HD safe-grid radio buttons at the moment of an action.
struct SafeGridRadios {
  bool sixteenNine = false;  // hdsgreg, "16:9"
  bool fourThree = false;    // hdsgsd, "4:3"
};

// A script without the safe-grid choice runs as it is; otherwise the 16:9 one when its radio is
// on, else the 4:3 one when that radio is on, else none.
ScriptProc ChooseByRadios(const FormatScript& s, SafeGridRadios radios);
// The same by the stored setting: 1 the 16:9 script, 2 the 4:3 one, any other value none.
ScriptProc ChooseByPref(const FormatScript& s, int32_t hdsgpref);

// What an action does once its checks have passed: run a script, refuse with a message (shown
// between the front switches), or neither.
struct Choice {
  ScriptProc script = nullptr;
  const char* message = nullptr;
};

// The front document's layer count as the cntlyrs answer tells it. A document has at least
// one layer, so an empty or "0" answer means that no document is open.
enum class Layers { NoDocument, One, Several };
Layers ReadLayerCount(std::string_view answer);

// New Image for the format with this text; nullptr: no script (an unknown text, or an HD
// format with neither radio on).
ScriptProc NewDocumentScript(std::string_view format, SafeGridRadios radios);

// Graphic: the one-layer or the multi-layer script; several layers and a non-square format
// are refused. No document, an unknown text or an HD format without a radio: neither.
Choice GraphicChoice(std::string_view format, Layers layers, SafeGridRadios radios);

// Video Still on a one-layer document whose description gives this width and height text
// ("720.0"): the first accepted size that equals both; none of them: the format's size
// message. An unknown text or an HD format without a radio: neither.
Choice StillChoice(std::string_view format, std::string_view docwidth, std::string_view docheight,
                   SafeGridRadios radios);

// A still just grabbed from a source of this frame size, for the capture window's format.
struct CapturedStillPlan {
  bool deinterlace = false;     // run deinterlaceeven first
  ScriptProc script = nullptr;  // then this, when any
};
CapturedStillPlan PlanCapturedStill(std::string_view format, int32_t sourceWidth,
                                    int32_t sourceHeight, int32_t hdsgpref);

}  // namespace formats
