#pragma once
#include <cstdint>

#include "platform/controls.h"
#include "platform/window.h"

// The mini palette: the compact form of the palette, a header and four buttons, shown in its
// place while `miniview` is 1. The palette's timer shows and hides it; a click on the header
// asks for the full palette again.
class miniwindow : public platform::Window {
 public:
  miniwindow();

  platform::Canvas* Canvas1 = nullptr;
  platform::BevelButton* newbutton = nullptr;
  platform::BevelButton* alphabutton = nullptr;
  platform::BevelButton* grabbutton = nullptr;
  platform::BevelButton* savebutton = nullptr;

  void Canvas1_MouseExit();
  void Canvas1_MouseEnter();
  bool Canvas1_MouseDown(int x, int y);
  void newbutton_Action();
  void alphabutton_Action();
  void grabbutton_Action();
  void savebutton_Action();

  // Captions button 4 for `minibutton4` and tells, as its help tag, how its Photo-Video
  // variant is reached; a value that names no operation leaves the caption as it is.
  void ShowButton4(int32_t minibutton4);

  void Event_Close() override;
  void Event_Open() override;
  // Its buttons' errors are told as the palette tells them.
  void ShowError(const std::string& message) override;

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override {}  // menu commands go to the application
};

// The getter: the one mini palette, created on first use.
class miniwindow& miniwindow();
// The mini palette when it exists, without ever creating one.
class miniwindow* ExistingMiniWindow();

// The caption of button 4 for `minibutton4` ("Save", "Title", "Photo"); nullptr for a value
// that names no operation (the caption then stays as it is).
const char* MiniButton4Caption(int32_t minibutton4);

// The help tag of the Photo-Video buttons. Window managers take Alt+click for moving windows,
// so the Option-click that opens the Photo-Video window is also Shift+Alt+click, which they
// leave alone.
extern const char* const kPhotoVideoHelpTag;
