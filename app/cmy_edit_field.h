#pragma once
#include "platform/controls.h"

// An edit field for which Edit > Select All works: it enables the entry while it has the focus
// and selects its whole text when the entry is chosen. The window that places one registers
// the field's handler under "EditSelectAll":
//
//   field.AddMenuHandler("EditSelectAll", [&field] { return field._EditSelectAll_Action(); });
class CmyEditField : public platform::EditField {
 public:
  using platform::EditField::EditField;

  bool HasFocus = false;

  void Event_EnableMenuItems() override;
  void Event_LostFocus() override;
  void Event_GotFocus() override;
  bool _EditSelectAll_Action();
};
