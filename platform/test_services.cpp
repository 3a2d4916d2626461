/*
 * Answers the program's requests from queues that a test fills, so that code which would wait for
 * a user runs straight through. The dialog fakes record the request first, then take one answer
 * from the front of their queue, and fall back to the default button or to cancelling once it is
 * empty. FakeRuntime installs the fakes as the platform's services, holds on to the ones they
 * displace, and puts those back when it is destroyed.
 */
#include "platform/test_services.h"

#include "platform/controls.h"
#include "platform/text.h"
#include "platform/window.h"

namespace platform {

// An index outside creators is dropped without a record. A valid one is recorded even when that
// process is already in front, but FrontChanged is called only when the creator code in front
// differs.
void FakeProcesses::BringToFront(int index) {
  if (index < 0 || index >= static_cast<int>(creators.size())) return;
  broughtForward.push_back(index);
  const std::string old = Front();
  front = index;
  if (old != creators[index]) FrontChanged(old, creators[index]);
}

// Leaves broughtForward alone, as that list is for the program's own requests. An empty or unknown
// code keeps index at -1, which Front turns into an empty string.
void FakeProcesses::SwitchTo(const std::string& creator) {
  int index = -1;
  for (size_t i = 0; i < creators.size() && !creator.empty(); ++i)
    if (StrEq(creators[i], creator)) index = static_cast<int>(i);
  const std::string old = Front();
  front = index;
  const std::string now = Front();
  if (old != now) FrontChanged(old, now);
}

std::string FakeProcesses::Front() const {
  return front >= 0 && front < static_cast<int>(creators.size()) ? creators[front] : "";
}

int FakeMessageBoxes::Show(const MessageBoxRequest& request) {
  shown.push_back(request);
  if (onShow) onShow(request);
  if (answers.empty()) return request.defaultButton;
  const std::string answer = answers.front();
  answers.pop_front();
  // An answer that matches no caption has still been used up, and the default button is returned.
  for (size_t i = 0; i < request.buttons.size(); ++i)
    if (StrEq(request.buttons[i], answer)) return static_cast<int>(i);
  return request.defaultButton;
}

std::vector<std::string> FakeMessageBoxes::Texts() const {
  std::vector<std::string> out;
  for (const auto& r : shown) out.push_back(r.text);
  return out;
}

std::string FakeFileDialogs::Show(const FileDialogRequest& request) {
  asked.push_back(request);
  if (answers.empty()) return {};
  std::string answer = answers.front();
  answers.pop_front();
  return answer;
}

// Writes to choice only when the answer holds a value, so a cancelled dialog leaves the caller's
// settings as they were.
bool FakeVideoSettings::Ask(VideoInputChoice& choice, const std::vector<VideoDeviceInfo>&) {
  ++shown;
  if (answers.empty()) return false;
  const std::optional<VideoInputChoice> answer = answers.front();
  answers.pop_front();
  if (!answer) return false;
  choice = *answer;
  return true;
}

bool FakeColorPicker::Pick(const std::string& prompt, Color& color) {
  asked.push_back(prompt);
  started.push_back(color);
  if (answers.empty()) return false;
  const std::optional<Color> answer = answers.front();
  answers.pop_front();
  if (!answer) return false;
  color = *answer;
  return true;
}

void FakeModalWindows::Run(Window& window) {
  shown.push_back(window.ClassName());
  window.SetVisible(true);
  if (onShow && window.Visible()) onShow(window);
  // onShow may have hidden the window already; no answer is taken then, and it stays queued for
  // the next window.
  if (!window.Visible()) return;
  std::string answer;
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  // The button of that caption, else the default one, as Return would press it.
  PushButton* named = nullptr;
  PushButton* byDefault = nullptr;
  for (const auto& c : window.Controls()) {
    auto* b = dynamic_cast<PushButton*>(c.get());
    if (!b || !b->Shows() || !b->Enabled()) continue;
    if (!answer.empty() && StrEq(b->Caption(), answer)) named = b;
    if (b->Default()) byDefault = b;
  }
  PushButton* chosen = named ? named : byDefault;
  if (onAnswer) onAnswer(window, chosen ? chosen->Caption() : "");
  if (chosen) chosen->Push();
  if (window.Visible()) window.SetVisible(false);
}

// The fakes are declared ahead of the saved pointers, so they are built before these initialisers
// install them.
FakeRuntime::FakeRuntime()
    : oldProcesses_(SetProcessService(&processes)),
      oldKeyboard_(SetKeyboardService(&keyboard)),
      oldMessages_(SetMessageBoxService(&messages)),
      oldFiles_(SetFileDialogService(&files)),
      oldColors_(SetColorPickerService(&colors)),
      oldSystem_(SetSystemService(&system)),
      oldScreens_(SetScreenService(&screens)),
      oldVideoSettings_(SetVideoSettingsService(&videoSettings)),
      oldSerialPorts_(SetSerialPortService(&serialPorts)),
      oldFireWire_(SetFireWireBus(&firewire)),
      oldClock_(SetVideoClock([this] { return videoClock.microseconds; })),
      oldModals_(SetModalWindowService(&modals)),
      observer_(AddRuntimeObserver([this](const RuntimeEvent& e) { events.push_back(e); })) {
  SelectVideoInput({});
  ForgetChosenFolders();
}

FakeRuntime::~FakeRuntime() {
  CloseAllWindows();
  DestroyClosedWindows();
  // The observer's lambda writes to events through this, so it has to be removed before the object
  // goes.
  RemoveRuntimeObserver(observer_);
  SetProcessService(oldProcesses_);
  SetKeyboardService(oldKeyboard_);
  SetMessageBoxService(oldMessages_);
  SetFileDialogService(oldFiles_);
  SetColorPickerService(oldColors_);
  SetSystemService(oldSystem_);
  SetScreenService(oldScreens_);
  SetVideoSettingsService(oldVideoSettings_);
  SetSerialPortService(oldSerialPorts_);
  SetFireWireBus(oldFireWire_);
  SetVideoClock(oldClock_);
  ResetVideoInput();
  SetModalWindowService(oldModals_);
  ResetRuntimeState();
}

}  // namespace platform
