/*
 * The row editor of the title list, used both to add rows and to change one. The list window
 * carries the state: `edititem` tells the action button whether to append or rewrite, and
 * `selecteditem` names the row. OpenForNewRows or OpenOnRow must set these before the button is
 * used. The editor also remembers the list's removal count from its opening, so that it can tell
 * when the row number no longer means the same row.
 */
#include "titles/pkeditwindow.h"

#include "app/menu_bar.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "titles/build.h"
#include "titles/plinthwickwindow.h"

using platform::Rect;

namespace {

platform::Instance<class pkeditwindow> gEditor;

constexpr int kFieldHeight = 58;
// One label, its field and the gap below: 16 + 58 + 8 = 82, so five pairs take 410.
constexpr int kPairHeight = 16 + kFieldHeight + 8;

}  // namespace

pkeditwindow::pkeditwindow() : platform::Window("pkeditwindow") {}

void pkeditwindow::Layout() {
  SetFrame(Frame::ModalDialog);
  SetTitle("Edit Text");
  SetWidth(420);
  SetHeight(12 + 5 * kPairHeight + 32);
  SetResizable(false);
  SetCloseBox(true);
  SetPlacement(Placement::MainScreenCentre);
  // Not drawn: its shortcuts (Select All) work while the editor is in front.
  SetMenuBar(&TheMenu());
  SetVisibleAtCreation(true);
}

void pkeditwindow::CreateControls() {
  const platform::Font system{"System", 12};
  for (int n = 0; n < 5; ++n) {
    fields[n] = &Add<CmyEditField>("EditField" + std::to_string(n + 1),
                                   Rect{20, 12 + n * kPairHeight + 18, 380, kFieldHeight}, "",
                                   platform::EditField::kMultiline);
    fields[n]->SetFont(system);
  }
  const int buttonsTop = 12 + 5 * kPairHeight + 4;
  pkeditactionbutton =
      &Add<platform::PushButton>("pkeditactionbutton", Rect{310, buttonsTop, 90, 20}, "Add");
  pkeditactionbutton->SetDefault(true);
  pkeditactionbutton->Action = [this] { pkeditactionbutton_Action(); };
  editdonebutton =
      &Add<platform::PushButton>("editdonebutton", Rect{210, buttonsTop, 90, 20}, "Done");
  // Esc leaves the editor as this button does ("Done" or "Cancel"): nothing unsaved is lost.
  editdonebutton->SetCancel(true);
  editdonebutton->Action = [this] { editdonebutton_Action(); };
  for (int n = 0; n < 5; ++n) {
    labels[n] = &Add<platform::StaticText>("label" + std::to_string(n + 1),
                                           Rect{20, 12 + n * kPairHeight, 380, 16},
                                           "Column " + std::to_string(n + 1));
  }
  for (const auto& c : Controls()) c->SetFont(system);
}

void pkeditwindow::AddMenuHandlers() {
  for (CmyEditField* f : fields)
    f->AddMenuHandler("EditSelectAll", [f] { return f->_EditSelectAll_Action(); });
}

void pkeditwindow::Event_Activate() {
  SetLabels();
}

// Shows the layer chosen for each column, or "Column 1" to "Column 5" where the button still has
// its "Choose..." caption or no list window exists. It runs again on each activation, so the
// labels follow the current choices.
void pkeditwindow::SetLabels() {
  const class plinthwickwindow* list = ExistingPlinthwickWindow();
  for (int n = 0; n < 5; ++n) {
    const std::string caption = list ? list->LayerCaption(n + 1) : titles::kChooseCaption;
    labels[n]->SetText(platform::StrEq(caption, titles::kChooseCaption)
                           ? "Column " + std::to_string(n + 1)
                           : caption);
  }
}

// The list is made the modal owner before the editor is shown over it.
void pkeditwindow::ShowOver(class plinthwickwindow& list) {
  SetModalTo(&list);
  Show();
  SetLabels();
}

void pkeditwindow::OpenForNewRows(class plinthwickwindow& list) {
  ShowOver(list);
  for (CmyEditField* f : fields) f->SetText("");
  fields[0]->SetFocus();
  list.edititem = false;
  pkeditactionbutton->SetCaption("Add");
  editdonebutton->SetCaption("Done");
}

// Loads the five cells of `row` and switches the list to edit mode. The row is remembered by index
// only, which is why the removal count is stored with it.
void pkeditwindow::OpenOnRow(class plinthwickwindow& list, int row) {
  for (int n = 0; n < 5; ++n) fields[n]->SetText(list.ListBox1->Cell(row, n));
  list.edititem = true;
  list.selecteditem = row;
  removalsAtOpen_ = list.rowremovals;
  ShowOver(list);
  pkeditactionbutton->SetCaption("OK");
  editdonebutton->SetCaption("Cancel");
}

// Appends a row or rewrites the one being edited. A refusal for an empty first field returns
// early, so everything typed stays in place. After an append the editor stays open with empty
// fields; after an edit it is hidden.
void pkeditwindow::pkeditactionbutton_Action() {
  if (fields[0]->Text().empty()) {
    platform::MsgBox(
        "You must enter something in the first text box.  This field is used as a text layer in "
        "Photoshop AND to name your file.");
    return;
  }
  class plinthwickwindow* list = ExistingPlinthwickWindow();
  if (!list) {
    Hide();
    return;
  }
  platform::ListBox& rows = *list->ListBox1;
  if (list->edititem) {
    const int r = list->selecteditem;
    // A row that went while the editor was open is never written; another row now at its
    // place is not the one the user was editing.
    if (list->rowremovals != removalsAtOpen_ || r < 0 || r >= rows.ListCount()) {
      Hide();
      platform::MsgBox(
          "The row you were editing is no longer in the list, so your changes "
          "were not written.");
      return;
    }
    for (int n = 0; n < 5; ++n) rows.SetCell(r, n, fields[n]->Text());
    Hide();
  } else {
    rows.AddRow(fields[0]->Text());
    // AddRow fills the first column only; the other four go to the row just added at the end.
    const int r = rows.LastIndex();
    for (int n = 1; n < 5; ++n) rows.SetCell(r, n, fields[n]->Text());
  }
  for (CmyEditField* f : fields) f->SetText("");
  fields[0]->SetFocus();
}

void pkeditwindow::editdonebutton_Action() {
  Hide();
}

// The function has the same name as the class and hides it, so the type has to be written as
// `class pkeditwindow` wherever both are visible.
class pkeditwindow& pkeditwindow() {
  return gEditor.Get();
}

class pkeditwindow* ExistingPkEditWindow() {
  return gEditor.Peek();
}
