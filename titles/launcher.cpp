/*
 * Prepares the title list for the front document: it asks the scripts for the description and the
 * text layers, stores the document globals, and then either refuses with a message or fills and
 * shows the window. The globals are stored before the refusals, so they change even when the
 * window does not open.
 */
#include "titles/launcher.h"

#include <optional>

#include "app/app.h"
#include "app/vxm_module.h"
#include "palette/busy_indication.h"
#include "palette/miniwindow.h"
#include "platform/dialogs.h"
#include "scripts/bridge.h"
#include "titles/plinthwickwindow.h"

namespace titles {

namespace {

// Empty text gives no fields rather than one empty field; the launcher's check for missing layers
// depends on this. "Title,Sub" gives two.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

}  // namespace

void Plinthwick(platform::Window& palette) {
  platform::BevelButton* held = nullptr;
  if (TheApp().minibutton4 == 1) {
    if (class miniwindow* mini = ExistingMiniWindow()) held = mini->savebutton;
  }
  // Held in an optional so that it can be ended before a message box opens; otherwise it lasts
  // until the function returns.
  std::optional<palette::BusyIndication> busy(std::in_place, palette, held);
  if (chkopndoc({}) == "0") return;

  const DocumentDescription d = ParseDocumentDescription(getdocinfo({}));
  const std::vector<std::string> layers = SplitAtCommas(gettxtlyr({}));
  VXMModule::docwidth = d.width;
  VXMModule::docheight = d.height;
  VXMModule::docres = d.resolution;
  VXMModule::docmode = d.mode;
  VXMModule::docpar = d.pixelAspect;
  VXMModule::docname = d.name;
  // A folder already set is kept, so launching from another template does not move the save
  // folder.
  if (VXMModule::docloc.empty()) VXMModule::docloc = d.Folder();
  VXMModule::SetVXMFront();

  if (VXMModule::docwidth.empty()) {
    busy.reset();
    platform::MsgBox("This Photoshop file needs to be saved before Plinthwick can be used.");
    VXMModule::SetPSFront();
    return;
  }
  if (layers.empty()) {
    busy.reset();
    platform::MsgBox(
        "This file does not have any text layers, or they are inside a layer set.  Plinthwick "
        "requires the presence of text layers and they can not be inside a layer set.");
    VXMModule::SetPSFront();
    return;
  }

  class plinthwickwindow& w = plinthwickwindow();
  for (platform::BevelButton* b : w.layerbuttons) b->DeleteAllRows();
  for (const std::string& name : layers)
    for (platform::BevelButton* b : w.layerbuttons) b->AddRow(name);
  w.templatealpha = d.channels == "4";
  w.pksavealpha->SetValue(d.channels == "4");
  VXMModule::SetVXMFront();
  w.Show();
}

}  // namespace titles
