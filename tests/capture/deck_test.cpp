// The deck driven from the capture window: the bytes on a serial pseudo-terminal, the AV/C
// frames on a simulated FireWire bus, the FireWire messages, and the Deck Control Settings.
#include <QTest>

#include "capture/deck_settings_window.h"
#include "tests/capture/capture_fixture.h"

namespace {

using testing_capture::CaptureTest;
using testing_capture::Hex;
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
  // The window open and active, driving the deck at the far end of a socat pair over RS-422.
  void OpenOnSerialDeck() {
    SerialDeck();
    TheApp().controlpref = 1;
    TheApp().myserialport = 1;
    window_ = &Open();
    Activate(*window_);
  }
  class CaptureWindow* window_ = nullptr;
};

TEST_F(DeckTest, KeysButtonsShuttleAndCloseSendTheirBlocksOnTheSerialPort) {
  OpenOnSerialDeck();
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

// A port that goes away while the window uses it (an adaptor pulled out): said once, closed,
// and nothing of the commands that could not go reaches any port later.
TEST_F(DeckTest, ADeckPortThatGoesAwayIsSaidOnceAndSentNothingMore) {
  OpenOnSerialDeck();
  window_->playbutton->Push();
  EXPECT_EQ(Received(3), "20 01 21");
  std::vector<std::string> written;
  const int watch = platform::AddSerialWriteObserver(
      [&](const std::string&, const std::string& bytes) { written.push_back(Hex(bytes)); });

  pty_->End();
  Keys({kL});
  Keys({}, 1);
  window_->fastforwardbutton->Push();
  window_->shuttleslider->SetValue(3);
  EXPECT_EQ(rt_.messages.Texts(),
            Log{"The serial port \"deck\" stopped working: it is not there any more.  The deck "
                "cannot be driven until another port is chosen in the Deck Control Settings."});
  EXPECT_FALSE(window_->Serial1.IsOpen());

  // The adaptor back in: only what is sent from now on arrives.
  SerialDeck();
  window_->ChooseSerialPort(1);
  window_->rewindbutton->Push();
  EXPECT_EQ(Received(3), "20 20 40");
  EXPECT_EQ(written, Log{"20 20 40"});

  // Gone again, then the window closed: nothing to wait for, nothing said.
  pty_->End();
  window_->Close();
  EXPECT_EQ(rt_.messages.shown.size(), 1u);
  platform::RemoveSerialWriteObserver(watch);
}

// Esc leaves the window as its close box does: the deck is stopped as at every closing, and
// the transport keys go on meaning the deck until then.
TEST_F(DeckTest, EscClosesTheWindowAndStopsTheDeckAsClosingDoes) {
  OpenOnSerialDeck();
  Keys({kL});
  EXPECT_EQ(Received(3), "20 01 21");
  QWidget* top = platform::qt::WidgetOf(*window_);
  QTest::keyClick(top->focusWidget() ? top->focusWidget() : top, Qt::Key_Escape);
  EXPECT_TRUE(window_->Closed());
  EXPECT_EQ(Received(3), "20 00 20");
  EXPECT_FALSE(TheApp().devicepresent);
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
  EXPECT_EQ(DeckPortName(), "deck");
  EXPECT_FALSE(window_->Serial1.IsOpen());
  platform::DestroyClosedWindows();

  // RS-422 opens the port only when the settings are confirmed: Cancel opens nothing.
  class ControlPrefswindow& second = ControlPrefswindow();
  second.rs422button->SetValue(true);
  EXPECT_FALSE(window_->Serial1.IsOpen());
  second.PushButton2->Push();
  EXPECT_EQ(TheApp().controlpref, 0);
  EXPECT_FALSE(window_->Serial1.IsOpen());
  platform::DestroyClosedWindows();
  class ControlPrefswindow& third = ControlPrefswindow();
  third.rs422button->SetValue(true);
  third.PushButton1->Push();
  EXPECT_EQ(TheApp().controlpref, 1);
  EXPECT_TRUE(window_->Serial1.IsOpen());
  platform::DestroyClosedWindows();

  // Fire Wire: a fresh deck and watcher, the FireWire range; the port row is stored all the
  // same, and the serial link stays as it was.
  TheApp().myserialport = 9;  // the number is off, but the kept name finds the row
  class ControlPrefswindow& fourth = ControlPrefswindow();
  EXPECT_EQ(fourth.portsmenu->ListIndex(), 1);
  fourth.firewirebutton->SetValue(true);
  fourth.PushButton1->Push();
  EXPECT_EQ(TheApp().controlpref, 2);
  EXPECT_EQ(TheApp().myserialport, 1);
  EXPECT_TRUE(window_->camera && window_->camera->exists());
  EXPECT_EQ(window_->shuttleslider->Maximum(), 16);
  EXPECT_EQ(window_->shuttleslider->Value(), 8);
  EXPECT_TRUE(window_->Serial1.IsOpen());
  EXPECT_FALSE(window_->tcdisplay->Visible());  // until the window is opened again
}

// The port is kept by its number in the list, with its name beside it: when the list has
// another device at that number, nothing is opened and nothing sent, and the message names the
// port to choose; the settings window then shows the port's own row.
TEST_F(DeckTest, TheDeckPortIsOpenedOnlyWhereItsNameIsListed) {
  harness::PtyPair& deck = SerialDeck();
  QTemporaryDir otherFolder;
  harness::PtyPair other(otherFolder.path().toStdString());
  ASSERT_TRUE(other.Ready()) << other.Error();
  TheApp().controlpref = 1;
  TheApp().myserialport = 1;
  SetDeckPortName("deck");
  window_ = &Open();
  rt_.videoSettings.answers = {platform::VideoInputChoice{"", 2, true}};  // 720 x 576
  window_->VideoSettings();  // the grabber's settings go beside the name
  window_->Close();
  EXPECT_EQ(Received(3), "20 00 20");
  platform::DestroyClosedWindows();

  struct Case {
    std::vector<platform::SerialPortInfo> ports;
    std::string said;
  };
  const Case cases[] = {
      {{{"deck", deck.DeckEnd()}, {"other", other.DeckEnd()}},
       "The deck's serial port \"deck\" is number 1 in the list of serial ports now, not number "
       "2.  Choose it again in the Deck Control Settings."},
      {{{"other", other.DeckEnd()}},
       "The deck's serial port \"deck\" is not in the list of serial ports now.  Connect it, or "
       "choose another port in the Deck Control Settings."},
  };
  for (const Case& c : cases) {
    rt_.serialPorts.ports = c.ports;
    rt_.messages.shown.clear();
    window_ = &Open();
    EXPECT_EQ(window_->qGrab->SourceVideoRect()->Height, 576);
    EXPECT_EQ(rt_.messages.Texts(), Log{c.said});
    EXPECT_FALSE(window_->Serial1.IsOpen());
    window_->playbutton->Push();
    EXPECT_EQ(Hex(other.Read(0, 50)), "");
    EXPECT_EQ(Received(), "");
    window_->Close();
    platform::DestroyClosedWindows();
  }

  rt_.serialPorts.ports = cases[0].ports;
  window_ = &Open();
  class ControlPrefswindow& prefs = ControlPrefswindow();
  EXPECT_EQ(prefs.portsmenu->Text(), "deck");
  prefs.PushButton1->Push();
  EXPECT_EQ(TheApp().myserialport, 0);
  window_->playbutton->Push();
  EXPECT_EQ(Received(3), "20 01 21");
}

// Closing the window ends its FireWire deck and watcher at once: a message from the bus before
// the window is destroyed reaches neither it nor the next window twice.
TEST_F(DeckTest, AClosedWindowHearsNoFireWireMessages) {
  TheApp().controlpref = 2;
  window_ = &Open();
  class CaptureWindow* closed = window_;
  closed->Close();
  EXPECT_EQ(closed->camera, nullptr);
  EXPECT_EQ(closed->fireWireNotification, nullptr);
  window_ = &Open();
  ASSERT_NE(window_, closed);
  rt_.firewire.Raise(platform::FireWireMessage::ServiceIsRequestingClose);
  rt_.firewire.Raise(platform::FireWireMessage::ServiceIsResumed);
  EXPECT_EQ(closed->message->Text(), "message");
  EXPECT_EQ(window_->message->Text(), "got it to work.................!");
}

}  // namespace
