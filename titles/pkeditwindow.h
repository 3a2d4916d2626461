#pragma once
#include <array>
#include <cstdint>

#include "app/cmy_edit_field.h"
#include "platform/controls.h"
#include "platform/window.h"

class plinthwickwindow;

// The row editor "Edit Text": one field for each of the five columns of a title row, labelled
// with the layer the column goes to. It is modal to the title list window: that window takes
// no input while the editor shows, so the row it edits cannot go meanwhile.
class pkeditwindow : public platform::Window {
 public:
  pkeditwindow();

  std::array<CmyEditField*, 5> fields{};  // EditField1 to EditField5
  platform::PushButton* pkeditactionbutton = nullptr;
  platform::PushButton* editdonebutton = nullptr;
  std::array<platform::StaticText*, 5> labels{};  // label1 to label5

  void pkeditactionbutton_Action();
  void editdonebutton_Action();
  void Event_Activate() override;

  // The title list window's two ways of opening the editor: for new rows (Add), and on row
  // `row` (a double-click).
  void OpenForNewRows(class plinthwickwindow& list);
  void OpenOnRow(class plinthwickwindow& list, int row);

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override;

 private:
  void ShowOver(class plinthwickwindow& list);
  void SetLabels();
  // The title list's count of row removals when the editor was opened on a row.
  int32_t removalsAtOpen_ = 0;
};

// The getter: the one row editor, created on first use.
class pkeditwindow& pkeditwindow();
class pkeditwindow* ExistingPkEditWindow();
