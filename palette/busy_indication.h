#pragma once
#include <string>

#include "platform/variant.h"

namespace platform {
class BevelButton;
class Window;
}  // namespace platform

// The busy indication of the palette's actions, held for the length of one action:
//
//   palette::BusyIndication busy(mainwindow(), mini.alphabutton);  // red strip, button pressed
//   mkalpha({});                                                   // the host works
//   // on every way out, an error raised by a script included: button released, grey again
namespace palette {

// The palette's back colour while an action runs, and at rest.
inline constexpr platform::Color kBusyColour{203, 70, 70};
inline constexpr platform::Color kRestingColour{203, 203, 203};

// A message of the palettes' actions, errors included. They run while the image host is in
// front: the message is this program's, and the host comes back once it has been read.
void TellUser(const std::string& text);

class BusyIndication {
 public:
  enum class MiniRedraw { Now, Later };
  // Sets the busy colour and paints the palette's top strip at once. A held mini-palette
  // button shows pressed; the mini palette is redrawn at once unless told otherwise.
  explicit BusyIndication(platform::Window& palette, platform::BevelButton* held = nullptr,
                          MiniRedraw redraw = MiniRedraw::Now);
  // Releases the button, then sets the resting grey (drawn at the event loop's next turn).
  ~BusyIndication();
  BusyIndication(const BusyIndication&) = delete;
  BusyIndication& operator=(const BusyIndication&) = delete;

 private:
  platform::Window& palette_;
  platform::BevelButton* held_;
};

}  // namespace palette
