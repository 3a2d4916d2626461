#include "ftp/quickftpwindow.h"

#include "ftp/delivery.h"
#include "ftp/ftp_globals.h"

namespace {

const platform::Font kSmallFont{"System", 10};

platform::Instance<class quickftpwindow> gQuickFtpWindow;

}  // namespace

quickftpwindow::quickftpwindow() : platform::Window("quickftpwindow") {}

void quickftpwindow::Layout() {
  // Floats like the palette and, like it, belongs to neither process: the image host stays in
  // front while a quick save's files go out.
  SetFrame(Frame::GlobalFloating);
  SetProcess("");
  SetPlacement(Placement::MainScreenCentre);
  SetResizable(false);
  SetWidth(417);
  SetHeight(77);
  SetTitle("FTP Status");
  SetCloseBox(false);
  SetVisibleAtCreation(true);
}

void quickftpwindow::CreateControls() {
  using platform::Rect;
  ChasingArrows1 = &Add<platform::ChasingArrows>("ChasingArrows1", Rect{16, 31, 16, 16});
  statuslabel = &Add<platform::StaticText>("statuslabel", Rect{42, 31, 246, 16});
  statuslabel->SetFont(kSmallFont);
  // An error naming a long server (or file) wraps, and the window grows to show it whole.
  statuslabel->SetShowsWholeText(true);
  BevelButton1 =
      &Add<platform::BevelButton>("BevelButton1", Rect{298, 27, 103, 22}, "Cancel Transfer");
  BevelButton1->SetFont(kSmallFont);
  BevelButton1->Action = [this] { BevelButton1_Action(); };
}

void quickftpwindow::BevelButton1_Action() {
  // With no upload to cancel (after an error, or while a clean-up runs) the button only puts
  // the window away: a clean-up now would delete files this delivery never sent. While the
  // whole files take their names it does nothing: that step ends the delivery in a moment.
  if (ftp::PuttingInPlace()) return;
  if (ftp::UploadRunning()) ftp::CancelUpload();
  Close();
}

class quickftpwindow& quickftpwindow() {
  return gQuickFtpWindow.Get();
}

class quickftpwindow* ExistingQuickFtpWindow() {
  return gQuickFtpWindow.Peek();
}
