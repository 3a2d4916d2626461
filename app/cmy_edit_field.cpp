/*
 * Tracks the focus in HasFocus, so that a field without it leaves Select All alone; both focus
 * handlers still pass the event to the base class.
 */
#include "app/cmy_edit_field.h"

#include "app/menu_bar.h"

void CmyEditField::Event_EnableMenuItems() {
  if (!HasFocus) return;
  if (auto* item = appmenu::EditSelectAll()) item->SetEnabled(true);
}

void CmyEditField::Event_LostFocus() {
  HasFocus = false;
  EditField::Event_LostFocus();
}

void CmyEditField::Event_GotFocus() {
  HasFocus = true;
  EditField::Event_GotFocus();
}

bool CmyEditField::_EditSelectAll_Action() {
  SetSelStart(0);
  SetSelLength(TextLength());
  return false;
}
