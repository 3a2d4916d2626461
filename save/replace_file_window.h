#pragma once
#include "platform/controls.h"
#include "platform/window.h"

// The replace prompt: asks whether an existing production file may be written over. Shown
// modally by the save into a folder; its only answer is App.replacefile (true for Replace,
// false for Cancel). Hidden after each answer, never closed, so every prompt is the same one.
class ReplaceFileWindow : public platform::Window {
 public:
  ReplaceFileWindow();

  // Controls, in creation order.
  platform::Canvas* StopIcon = nullptr;
  platform::StaticText* StaticText1 = nullptr;
  platform::PushButton* cancel = nullptr;
  platform::PushButton* ReplaceProdFile = nullptr;

  void cancel_Action();
  void ReplaceProdFile_Action();

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override {}  // the prompt answers no menu command
};

// The getter: the one prompt, created on first use.
class ReplaceFileWindow& ReplaceFileWindow();
