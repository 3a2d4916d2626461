#include "palette/busy_indication.h"

#include "app/vxm_module.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/window.h"

namespace palette {

void TellUser(const std::string& text) {
  VXMModule::SetVXMFront();
  platform::MsgBox(text);
  VXMModule::SetPSFront();
}

BusyIndication::BusyIndication(platform::Window& palette, platform::BevelButton* held,
                               MiniRedraw redraw)
    : palette_(palette), held_(held) {
  palette_.SetBackColor(kBusyColour);
  palette_.RefreshRect(0, 0, 220, 27, true);
  if (held_) {
    held_->SetValue(true);
    // The event loop draws nothing while the host works, so the press is drawn now.
    if (redraw == MiniRedraw::Now) held_->Owner().Refresh(true);
  }
}

BusyIndication::~BusyIndication() {
  if (held_) held_->SetValue(false);
  palette_.SetBackColor(kRestingColour);
}

}  // namespace palette
