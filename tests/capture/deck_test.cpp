// The deck driven from the capture window: the bytes on a serial pseudo-terminal, the AV/C
// frames on a simulated FireWire bus, the FireWire messages, and the Deck Control Settings.
#include "capture/deck_settings_window.h"
#include "tests/capture/capture_fixture.h"

namespace {

using testing_capture::CaptureTest;
using Log = std::vector<std::string>;
using platform::key::kJ;
using platform::key::kK;
using platform::key::kL;
using platform::key::kSpace;

class DeckTest : public CaptureTest {
 protected:
  void Poll(int times = 1) {
    for (int i = 0; i < times; ++i) window_->Timer1.Fire();
  }
  void Keys(std::initializer_list<int> down, int polls = 1) {
    rt_.keyboard.ReleaseAll();
    rt_.keyboard.Press(down);
    Poll(polls);
  }
  class CaptureWindow* window_ = nullptr;
};

TEST_F(DeckTest, KeysButtonsShuttleAndCloseSendTheirBlocksOnTheSerialPort) {
  SerialDeck();
  TheApp().controlpref = 1;
  TheApp().myserialport = 1;
  window_ = &Open();
  Activate(*window_);
  EXPECT_TRUE(window_->Serial1.IsOpen());
  EXPECT_EQ(window_->shuttleslider->Maximum(), 30);

  Keys({kL}, 20);  // held: one step
  EXPECT_EQ(Received(3), "20 01 21");
  Keys({}, 1);
  Keys({kL}, 2);
  EXPECT_EQ(Received(4), "21 13 45 79");
  Keys({}, 1);
  Keys({kJ});  // 2 -> 1
  Keys({}, 1);
  Keys({kJ});  // 1 -> 10
  EXPECT_EQ(Received(7), "20 01 21 21 23 40 84");
  Keys({}, 1);
  Keys({kK}, 3);  // K repeats while held
  EXPECT_EQ(Received(9), "20 00 20 20 00 20 20 00 20");
  EXPECT_EQ(window_->playstatus, 86);
  Keys({}, 1);
  Keys({kSpace}, 3);
  EXPECT_EQ(Received(3), "20 01 21");

  window_->fastforwardbutton->Push();
  window_->rewindbutton->Push();
  EXPECT_EQ(Received(6), "20 10 30 20 20 40");
  window_->shuttleslider->SetValue(1);
  window_->shuttleslider->SetValue(30);
  window_->shuttleslider->RaiseMouseExit();  // springs back to 15: STOP
  EXPECT_EQ(Received(11), "21 23 85 C9 21 13 90 C4 20 00 20");
  EXPECT_EQ(window_->playstatus, 1);  // the winds and the shuttle leave the state alone

  window_->Close();
  EXPECT_EQ(Received(3), "20 00 20");
  EXPECT_FALSE(window_->Serial1.IsOpen());
}

TEST_F(DeckTest, NothingIsSentWithoutVideoOrWhileAnotherWindowIsActive) {
  SerialDeck();
  TheApp().controlpref = 1;
  TheApp().myserialport = 1;
  window_ = &Open();
  class Other : public platform::Window {
   public:
    Other() : Window("other") {}
  };
  platform::Window& other = platform::MakeWindow<Other>();
  other.Show();
  Activate(other);
  Keys({kL}, 3);
  Activate(*window_);
  TheApp().devicepresent = false;  // no video source
  Keys({kL}, 3);
  window_->playbutton->Push();
  window_->shuttleslider->SetValue(3);
  EXPECT_EQ(Received(), "");
  EXPECT_EQ(window_->playstatus, 86);
}

TEST_F(DeckTest, APortThatCannotBeOpenedIsSaidOnceAndOneBeyondTheListIsIgnored) {
  SerialDeck();
  TheApp().controlpref = 1;
  TheApp().myserialport = 0;  // listed, but not there
  window_ = &Open();
  EXPECT_EQ(rt_.messages.Texts(),
            Log{"The serial port \"ttyS0\" could not be opened: it is not there.  The deck "
                "cannot be driven until another port is chosen in the Deck Control Settings."});
  window_->checkvideobutton->SetEnabled(true);
  window_->checkvideobutton->Push();  // the same port chosen again
  window_->ChooseSerialPort(0);
  EXPECT_EQ(rt_.messages.shown.size(), 1u);
  window_->ChooseSerialPort(7);
  EXPECT_EQ(rt_.messages.shown.size(), 1u);
  EXPECT_FALSE(window_->Serial1.IsOpen());
  window_->ChooseSerialPort(1);
  EXPECT_TRUE(window_->Serial1.IsOpen());
}

TEST_F(DeckTest, FireWireTransportAndTimeCodeReachAnOpenDeckOnly) {
  TheApp().controlpref = 2;
  window_ = &Open();
  Activate(*window_);
  EXPECT_TRUE(window_->tcdisplay->Visible());
  EXPECT_EQ(window_->tcdisplay->Text(), "--:--:--:--");
  EXPECT_EQ(window_->shuttleslider->Maximum(), 16);
  Keys({kL});
  Keys({}, 1);
  Keys({kL});
  window_->stopbutton->Push();
  window_->shuttleslider->SetValue(0);
  EXPECT_EQ(Frames(), (Log{"00 20 C3 75", "00 20 C3 3A", "00 20 C3 7D", "00 20 C3 4F"}));
  rt_.firewire.timecode[2] = 0x42;
  window_->Timer2.Fire();
  EXPECT_EQ(window_->tcdisplay->Text(), "01:00:42:00");
  EXPECT_EQ(Frames(), Log{"01 20 51 71 FF FF FF FF"});

  // The deck asks to be closed: nothing reaches it until it is opened again.
  rt_.firewire.Raise(platform::FireWireMessage::ServiceIsRequestingClose);
  Keys({}, 1);
  Keys({kJ});
  window_->Timer2.Fire();
  EXPECT_EQ(Frames(), Log{});
  EXPECT_EQ(window_->playstatus, 10);  // the state moves all the same
  rt_.firewire.Raise(platform::FireWireMessage::ServiceIsAttemptingOpen);
  window_->rewindbutton->Push();
  EXPECT_EQ(Frames(), Log{"00 20 C4 65"});
}

TEST_F(DeckTest, FireWireWithoutADeckSendsNothing) {
  rt_.firewire.deckPresent = false;
  TheApp().controlpref = 2;
  window_ = &Open();
  Activate(*window_);
  Keys({kL});
  Keys({}, 1);
  Keys({kL});
  window_->Timer2.Fire();
  EXPECT_EQ(window_->playstatus, 2);
  EXPECT_EQ(window_->tcdisplay->Text(), "--:--:--:--");
  EXPECT_TRUE(rt_.firewire.frames.empty());
}

TEST_F(DeckTest, ResumeMessagesPrepareAndOpenTheDeck) {
  TheApp().controlpref = 2;
  window_ = &Open();
  platform::StaticText* label = window_->message;
  rt_.firewire.Raise(platform::FireWireMessage::ServiceIsResumed);  // open already
  EXPECT_EQ(label->Text(), "The deck has resumed. vcr was already inited");
  rt_.firewire.Raise(platform::FireWireMessage::ServiceIsRequestingClose);
  rt_.firewire.Raise(platform::FireWireMessage::ServiceIsResumed);
  EXPECT_EQ(label->Text(), "got it to work.................!");
  EXPECT_TRUE(window_->camera->exists());
  rt_.firewire.Raise(platform::FireWireMessage::FireWireIsRequestingClose);
  EXPECT_EQ(label->Text(), "got it to work.................!");
  EXPECT_FALSE(label->Visible());

  rt_.firewire.deckPresent = false;
  window_->initfirewire();  // a fresh deck object finds none
  rt_.firewire.Raise(platform::FireWireMessage::ServiceIsResumed);
  EXPECT_EQ(label->Text(), " warning vcr is not inited");
}

TEST_F(DeckTest, DeckSettingsChooseTheLinkAndThePort) {
  SerialDeck();
  window_ = &Open();
  // First use: no link chosen, neither button on; OK stores the row and the RS-422 range.
  class ControlPrefswindow& first = ControlPrefswindow();
  EXPECT_FALSE(first.rs422button->Value() || first.firewirebutton->Value());
  EXPECT_EQ(first.portsmenu->Text(), "ttyS0");
  first.portsmenu->SetListIndex(1);
  first.PushButton1->Push();
  EXPECT_EQ(TheApp().controlpref, 0);
  EXPECT_EQ(TheApp().myserialport, 1);
  EXPECT_FALSE(window_->Serial1.IsOpen());
  platform::DestroyClosedWindows();

  // RS-422 takes the selected port at once; Cancel then keeps the settings.
  class ControlPrefswindow& second = ControlPrefswindow();
  second.rs422button->SetValue(true);
  EXPECT_TRUE(window_->Serial1.IsOpen());
  second.PushButton2->Push();
  EXPECT_EQ(TheApp().controlpref, 0);
  platform::DestroyClosedWindows();

  // Fire Wire: a fresh deck and watcher, the FireWire range; the port row is stored all the
  // same, and the serial link stays as it was.
  TheApp().myserialport = 9;  // a port since removed: the first row is shown
  class ControlPrefswindow& third = ControlPrefswindow();
  EXPECT_EQ(third.portsmenu->ListIndex(), 0);
  third.firewirebutton->SetValue(true);
  third.PushButton1->Push();
  EXPECT_EQ(TheApp().controlpref, 2);
  EXPECT_EQ(TheApp().myserialport, 0);
  EXPECT_TRUE(window_->camera && window_->camera->exists());
  EXPECT_EQ(window_->shuttleslider->Maximum(), 16);
  EXPECT_EQ(window_->shuttleslider->Value(), 8);
  EXPECT_TRUE(window_->Serial1.IsOpen());
  EXPECT_FALSE(window_->tcdisplay->Visible());  // until the window is opened again
}

}  // namespace
