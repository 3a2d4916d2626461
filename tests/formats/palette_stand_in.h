/*
 * Builds two small windows holding the controls that format code reads, without the rest of a real
 * palette. The control pointers start null and are filled in by CreateControls, so they can be
 * used only after it has run. From then on, a choice in either pop-up menu goes through its Change
 * handler to RecordFormatChoice, which is handed a different App field for each menu.
 */
#pragma once
#include <string>
#include <vector>

#include "app/app.h"
#include "app/video_formats.h"
#include "formats/format_actions.h"
#include "platform/controls.h"
#include "platform/window.h"

namespace testing_formats {

// The controls of the palette and the mini palette that the format actions read, by their names.
class PaletteStandIn : public platform::Window {
 public:
  PaletteStandIn() : Window("palette") {}
  platform::PopupMenu* newimagepop = nullptr;
  platform::PopupMenu* vidstillformat = nullptr;
  platform::RadioButton* hdsgreg = nullptr;
  platform::RadioButton* hdsgsd = nullptr;
  // Counts runs of newimagepop's handler only; choices in vidstillformat leave it as it is.
  int newImageChanges = 0;

 protected:
  void Layout() override {
    SetBackColor(formats::kRestingColour);
    SetHasBackColor(true);
  }
  void CreateControls() override {
    // Both menus get the same rows, so an index means the same format in either.
    const std::vector<std::string> rows(VideoFormatListRows().begin(), VideoFormatListRows().end());
    newimagepop = &Add<platform::PopupMenu>("newimagepop", platform::Rect{18, 46, 182, 20}, rows);
    newimagepop->SetListIndex(2);
    // Set after the initial SetListIndex(2), so that selection can't raise the count or reach
    // NewFile.
    newimagepop->Change = [this] {
      ++newImageChanges;
      formats::RecordFormatChoice(*newimagepop, TheApp().NewFile);
    };
    vidstillformat =
        &Add<platform::PopupMenu>("vidstillformat", platform::Rect{18, 46, 182, 20}, rows);
    vidstillformat->SetListIndex(2);
    vidstillformat->Change = [this] {
      formats::RecordFormatChoice(*vidstillformat, TheApp().VideoStill);
    };
    auto& group = Add<platform::GroupBox>("GroupBox2", platform::Rect{7, 125, 205, 44}, "HD");
    hdsgreg = &Add<platform::RadioButton>("hdsgreg", platform::Rect{23, 144, 80, 20}, "16:9");
    hdsgsd = &Add<platform::RadioButton>("hdsgsd", platform::Rect{120, 144, 80, 20}, "4:3");
    // The buttons' rectangles use the group's own coordinate space, not offsets inside it: 144 to
    // 164 down lies within 125 to 169.
    hdsgreg->SetContainer(&group);
    hdsgsd->SetContainer(&group);
  }
};

class MiniStandIn : public platform::Window {
 public:
  MiniStandIn() : Window("mini") {}
  platform::BevelButton* newbutton = nullptr;

 protected:
  void CreateControls() override {
    newbutton = &Add<platform::BevelButton>("newbutton", platform::Rect{0, 0, 40, 20}, "New");
  }
};

}  // namespace testing_formats
