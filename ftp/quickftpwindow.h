#pragma once
#include "platform/controls.h"
#include "platform/window.h"

// The FTP Status window: the progress of a quick save to FTP, and the one way to stop it. It
// floats over every window like the palette, is hidden when a delivery ends and closed by its
// "Cancel Transfer".
class quickftpwindow : public platform::Window {
 public:
  quickftpwindow();

  platform::ChasingArrows* ChasingArrows1 = nullptr;
  platform::StaticText* statuslabel = nullptr;
  platform::BevelButton* BevelButton1 = nullptr;  // "Cancel Transfer"

  void BevelButton1_Action();

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override {}  // no menu command of its own
};

// The getter: the one FTP Status window, made (shown, titled "FTP Status") on first use and on
// the first use after it closed.
class quickftpwindow& quickftpwindow();
// The FTP Status window when it exists, without ever making one.
class quickftpwindow* ExistingQuickFtpWindow();
