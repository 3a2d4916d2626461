/*
 * Takes a production save from the palette's command to either a quick save or the save window.
 * The front document is read into the shared globals first, because the folder default, the
 * never-saved test and both routes use them. The guard against a second save is released when the
 * function returns.
 */
#include "save/production_save.h"

#include <optional>

#include "app/app.h"
#include "app/vxm_module.h"
#include "palette/busy_indication.h"
#include "palette/mainwindow.h"
#include "palette/miniwindow.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "save/production_files.h"
#include "save/quick_save.h"
#include "save/save_cases.h"
#include "save/savewindow.h"
#include "scripts/bridge.h"

namespace save {

void StartProductionSave(class mainwindow& palette) {
  const SaveInProgress saving;
  if (!saving.First()) return;

  class miniwindow& mini = miniwindow();
  const bool holdsSave = TheApp().minibutton4 == 0;
  // Optional, so that it can end early, before a message or the window appears; quick save keeps
  // it until the return.
  std::optional<palette::BusyIndication> busy;
  busy.emplace(palette, holdsSave ? mini.savebutton : nullptr);
  if (!holdsSave) mini.Refresh(true);

  const DocumentDescription doc = ParseDocumentDescription(getdocinfo({}));
  VXMModule::ReadDocumentGlobals(doc);
  // Filled once: later saves of other documents keep the folder the user last had.
  if (VXMModule::docloc.empty())
    VXMModule::docloc = TheApp().defaultsavedir.empty() ? doc.Folder() : TheApp().defaultsavedir;

  if (VXMModule::docwidth.empty()) {
    VXMModule::SetVXMFront();
    busy.reset();
    platform::MsgBox(kNeverSavedMessage);
    VXMModule::SetPSFront();
    return;
  }
  // Quick save ends the busy indication when it returns; it switches no process.
  if (TheApp().enablequicksave == 1) return QuickSave(doc.path);

  VXMModule::SetVXMFront();
  busy.reset();
  mini.savebutton->SetValue(false);
  class savewindow& window = savewindow();
  window.ShowForNewSave();
  const bool alpha = platform::StrEq(VXMModule::docchannels, "4") || TheApp().autoalpha == 1;
  window.savealpha->SetValue(alpha);
  window.savealpha->SetEnabled(alpha);
  // ShowForNewSave applied the rule to the box's earlier value, so it has to run again for the one
  // just set.
  window.ApplyAlphaRule();
}

}  // namespace save
