/*
 * Shows live video from a capture device, copies stills to the clipboard and drives a tape deck
 * over a serial port or FireWire. Opening the window runs EnableVideo, which makes the grabber,
 * fits the window to the source and sets up the deck link that the app's controlpref asks for;
 * timers then poll the grabber, the keys and the time code. Buttons and keys go through Act, which
 * works out the next playstatus, and on to Send, while the shuttle goes straight to Send. The
 * app's devicepresent flag holds back the controls and keys while there is no signal. The
 * grabber's settings and the deck's port name share one file, so each is written by reading both
 * and changing one.
 */
#include "capture/capture_window.h"

#include <algorithm>
#include <filesystem>

#include "app/app.h"
#include "app/build_info.h"
#include "app/menu_bar.h"
#include "app/pictures.h"
#include "app/vxm_module.h"
#include "capture/capture_refresh.h"
#include "capture/deck_commands.h"
#include "capture/deck_settings_window.h"
#include "capture/source_rules.h"
#include "formats/format_actions.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/file_items.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/keyboard.h"
#include "platform/screens.h"
#include "scripts/bridge.h"

namespace {

// A function-local static is built at first use, not at program start. The two accessors below
// share it: one makes the window when needed, the other just looks.
platform::Instance<class CaptureWindow>& TheInstance() {
  static platform::Instance<class CaptureWindow> instance;
  return instance;
}

// Settings strings are a few hundred bytes; nothing beyond this is read, whatever lies there.
constexpr size_t kSettingsReadLimit = 64 * 1024;

const char* kNoSignalMessage =
    "No video signal was detected.  Check to make sure that your video device is connected and "
    "powered on, then click the Enable Video button to reconnect to the video device.";
const char* kResetMessage =
    "The Zorvane window will now close and reset your video devices.  Click the Zorvane button "
    "again in the the main Vexmoor window to continue";

// A failed read gives empty settings, which callers take as "nothing stored": no port name to
// check and no bytes for the grabber.
CaptureSettings ReadCaptureSettings() {
  std::string bytes;
  if (!platform::ReadWholeFile(CaptureSettingsPath(), bytes, nullptr, kSettingsReadLimit))
    return {};
  return DecodeCaptureSettings(bytes);
}

// Nothing is said when the file cannot be written: the settings only stay unstored.
void WriteCaptureSettings(const CaptureSettings& settings) {
  platform::WriteFileReplacing(CaptureSettingsPath(), EncodeCaptureSettings(settings));
}

const char* kChooseAnotherPort =
    "  The deck cannot be driven until another port is chosen in the Deck Control Settings.";

// Falls back from the support address to the web site to fixed words, so the sentence never has a
// gap where the address goes.
std::string GrabErrorMessage() {
  const BuildInfo& b = Build();
  const std::string address = !b.SupportAddress.empty() ? b.SupportAddress
                              : !b.WebSite.empty()      ? b.WebSite
                                                        : std::string("our web site");
  return "Error.  Please contact the developer at " + address +
         " if you continue to have problems.";
}

}  // namespace

// The function has the same name as the class and hides it, so the type has to be written "class
// CaptureWindow" wherever both are in view.
class CaptureWindow& CaptureWindow() {
  return TheInstance().Get();
}

// For code that must not bring a window into being by asking for it, such as a late bus message or
// the refresh timer. Null means there is no window, and callers have to test for it.
class CaptureWindow* ExistingCaptureWindow() {
  return TheInstance().Peek();
}

// The record of the deck's serial port name: "VXMD", a one-byte length, the name.
constexpr char kDeckPortTag[4] = {'V', 'X', 'M', 'D'};

// Splits the stored bytes into port name and grabber settings. "VXMD", a byte of 3, "abc" and then
// the rest gives the port "abc" and grabber bytes from offset 8. Bytes without the tag, or with a
// length that runs past their end, are taken whole as grabber settings with no port name.
CaptureSettings DecodeCaptureSettings(const std::string& bytes) {
  CaptureSettings settings;
  // The size is tested first, so byte 4 is read only when it exists. The cast to uint8_t matters
  // where char is signed: a length of 200 would otherwise come out as -56.
  const bool tagged = bytes.size() >= 5 && bytes.compare(0, 4, kDeckPortTag, 4) == 0 &&
                      bytes.size() >= 5u + static_cast<uint8_t>(bytes[4]);
  if (!tagged) {
    settings.grabber = bytes;
    return settings;
  }
  const size_t length = static_cast<uint8_t>(bytes[4]);
  settings.deckPort = bytes.substr(5, length);
  settings.grabber = bytes.substr(5 + length);
  return settings;
}

// The reverse of DecodeCaptureSettings. With no port name the grabber's bytes are normally written
// bare, without a record in front.
std::string EncodeCaptureSettings(const CaptureSettings& settings) {
  std::string bytes;
  // Grabber's bytes that begin as the record would be read as one: they get an empty record.
  if (!settings.deckPort.empty() || settings.grabber.compare(0, 4, kDeckPortTag, 4) == 0) {
    // The length has a single byte, so the name is cut at 255. A name of 256 would be stored with
    // length 0, and its characters would be read back as grabber settings.
    const std::string name = settings.deckPort.substr(0, 255);
    bytes.assign(kDeckPortTag, 4);
    bytes += static_cast<char>(name.size());
    bytes += name;
  }
  return bytes + settings.grabber;
}

std::string CaptureSettingsPath() {
  return platform::PreferencesFolder() + "Zorvane 2.2";
}

std::string DeckPortName() {
  return ReadCaptureSettings().deckPort;
}

// Reads the whole record first so that the grabber's part goes back unchanged. A name that is
// already stored causes no write.
void SetDeckPortName(const std::string& name) {
  CaptureSettings settings = ReadCaptureSettings();
  if (settings.deckPort == name) return;
  settings.deckPort = name;
  WriteCaptureSettings(settings);
}

// Notification

Notification::Notification(platform::Window* owner) : FWNotification(owner) {
  Message = [this](platform::FireWireMessage m, const std::string& text) { Handle(m, text); };
}

// The text line is handed over after construction, by initfirewire; until then messages are
// dropped.
void Notification::Show(const std::string& text) {
  if (notify) notify->SetText(text);
}

void Notification::Append(const std::string& text) {
  if (notify) notify->SetText(notify->Text() + text);
}

// Turns bus messages into calls on the deck: a close request ceases it, an open attempt commences
// it, and a resume brings it back in as many steps as it still needs.
void Notification::Handle(platform::FireWireMessage m, const std::string& text) {
  using M = platform::FireWireMessage;
  // Leaves before Show, so this message changes neither the text line nor the deck.
  if (m == M::FireWireIsRequestingClose) return;
  Show(text);
  // The deck is the capture window's; without one (or before initfirewire) there is nothing to
  // close or open.
  class CaptureWindow* window = ExistingCaptureWindow();
  AVCUnit* camera = window ? window->camera.get() : nullptr;
  if (!camera) return;
  switch (m) {
    case M::ServiceIsRequestingClose:
      camera->Cease();
      break;
    case M::ServiceIsAttemptingOpen:
      camera->Commence();
      break;
    case M::ServiceIsResumed:
      // Priming comes first because the steps below ask whether the deck exists, and Create may
      // have changed the answer. A deck that exists by then is not commenced a second time.
      if (!camera->isprimed()) {
        Show("vcr is not primed, will do this now");
        camera->Create();
      }
      if (camera->exists()) {
        Append(" vcr was already inited");
        break;
      }
      camera->Commence();
      // Asks again after Commence, since its effect shows in exists() and no result of the call is
      // used.
      Show(camera->exists() ? "got it to work.................!" : " warning vcr is not inited");
      break;
    default:
      break;
  }
}

// CaptureWindow

CaptureWindow::CaptureWindow() : Window("CaptureWindow") {}

CaptureWindow::~CaptureWindow() = default;

// The size set here lasts until EnableVideo finds a source and fits the window to it. The size
// limits go in before the size.
void CaptureWindow::Layout() {
  SetFrame(Frame::Document);
  SetTitle("Zorvane");
  SetMenuBar(&TheMenu(), true);
  SetResizable(false);
  SetCloseBox(true);
  // J, K, L and Space drive the deck; Esc leaves the window as its close box does.
  SetEscCloses(true);
  SetMinimumSize(64, 64);
  SetMaximumSize(32000, 32000);
  SetWidth(500);
  SetHeight(460);
}

// The strip's positions are given for the starting width of 500 and appear again in the wide
// layout of ArrangeStrip, so a control moved here has to be moved there too.
void CaptureWindow::CreateControls() {
  using namespace platform;
  const Font small{"System", 10, false};
  Placard1 = &Add<Placard>("Placard1", Rect{325, 41, 160, 36});
  message = &Add<StaticText>("message", Rect{8, 96, 480, 40}, "message");
  message->SetFont({"System", 14, true});
  message->SetAlignment(StaticText::Align::Centre);
  message->SetMultiline(true);
  message->SetVisible(false);
  StaticText2 = &Add<StaticText>("StaticText2", Rect{140, 68, 170, 14}, "Shuttle");
  StaticText2->SetFont(small);
  StaticText2->SetAlignment(StaticText::Align::Centre);
  previewRect = &Add<Rectangle>("previewRect", Rect{0, capture::kStripHeight, 500, 365});
  previewRect->SetFillColor({0, 0, 0});
  previewRect->SetBorderWidth(0);
  TheSeparator = &Add<Separator>("TheSeparator", Rect{0, 87, 500, 4});
  checkvideobutton = &Add<BevelButton>("checkvideobutton", Rect{8, 6, 96, 22}, "Enable Video");
  checkvideobutton->SetFont(small);
  checkvideobutton->Action = [this] { checkvideobutton_Action(); };
  grabprep = &Add<PopupMenu>("grabprep", Rect{176, 5, 230, 24});
  // The window's keys drive the deck: a popup with the focus would take Space, J, K and L too.
  grabprep->SetAcceptFocus(false);
  StaticText1 = &Add<StaticText>("StaticText1", Rect{116, 10, 58, 16}, "Prep File:");
  StaticText1->SetFont(small);
  Separator1 = &Add<Separator>("Separator1", Rect{0, 33, 500, 4});
  // Looks at the transport keys about 29 times a second (1000 / 34).
  Timer1.SetPeriod(34);
  Timer1.SetMode(platform::Timer::kModeMultiple);
  Timer1.Action = [this] { Timer1_Action(); };
  tcdisplay = &Add<StaticText>("tcdisplay", Rect{330, 48, 150, 22}, "--:--:--:--");
  tcdisplay->SetFont({"System", 14, true});
  tcdisplay->SetAlignment(StaticText::Align::Centre);
  playbutton = &Add<BevelButton>("playbutton", Rect{40, 45, 27, 27}, "");
  playbutton->SetIcon(pictures::play());
  playbutton->SetHelpTag("Space Bar / L");
  playbutton->Action = [this] { playbutton_Action(); };
  stopbutton = &Add<BevelButton>("stopbutton", Rect{100, 45, 27, 27}, "");
  stopbutton->SetIcon(pictures::stop());
  stopbutton->SetHelpTag("Space Bar / K");
  stopbutton->Action = [this] { stopbutton_Action(); };
  // Refreshes the time code 20 times a second; the handler does nothing unless a FireWire deck is
  // in use.
  Timer2.SetPeriod(50);
  Timer2.SetMode(platform::Timer::kModeMultiple);
  Timer2.Action = [this] { Timer2_Action(); };
  fastforwardbutton = &Add<BevelButton>("fastforwardbutton", Rect{70, 45, 27, 27}, "");
  fastforwardbutton->SetIcon(pictures::ff());
  fastforwardbutton->Action = [this] { fastforwardbutton_Action(); };
  shuttleslider = &Add<Slider>("shuttleslider", Rect{140, 46, 170, 22});
  shuttleslider->SetLineStep(1);
  shuttleslider->SetPageStep(1);
  shuttleslider->ValueChanged = [this] { shuttleslider_ValueChanged(); };
  shuttleslider->MouseExit = [this] { shuttleslider_MouseExit(); };
  shuttleslider_Open();
  // Gives the grabber its regular turns to work. Ticks before EnableVideo has made a grabber do
  // nothing.
  qGrabPollTimer.SetPeriod(50);
  qGrabPollTimer.SetMode(platform::Timer::kModeMultiple);
  qGrabPollTimer.Action = [this] { qGrabPollTimer_Action(); };
  rewindbutton = &Add<BevelButton>("rewindbutton", Rect{10, 45, 27, 27}, "");
  rewindbutton->SetIcon(pictures::rewind());
  rewindbutton->Action = [this] { rewindbutton_Action(); };
}

void CaptureWindow::AddMenuHandlers() {
  AddMenuHandler("VideoGrabMenu", [this] { return _VideoGrabMenu_Action(); });
  AddMenuHandler("VideoSetteingsMenu", [this] { return _VideoSetteingsMenu_Action(); });
  AddMenuHandler("VideoDeckControl", [this] { return _VideoDeckControl_Action(); });
  AddMenuHandler("FileClose", [this] { return _FileClose_Action(); });
  AddMenuHandler("ResetVideoDevices", [this] { return _ResetVideoDevices_Action(); });
}

void CaptureWindow::Event_EnableMenuItems() {
  for (platform::MenuItem* item :
       {appmenu::VideoSetteingsMenu(), appmenu::VideoDeckControl(), appmenu::VideoGrabMenu(),
        appmenu::FileClose(), appmenu::ResetVideoDevices()})
    if (item) item->SetEnabled(true);
}

bool CaptureWindow::_VideoGrabMenu_Action() {
  GrabStill();
  return false;
}

bool CaptureWindow::_VideoSetteingsMenu_Action() {
  VideoSettings();
  return false;
}

bool CaptureWindow::_VideoDeckControl_Action() {
  class ControlPrefswindow& prefs = ControlPrefswindow();
  prefs.SetModalTo(this);  // and it closes with this window
  prefs.SetVisible(true);
  return false;
}

bool CaptureWindow::_FileClose_Action() {
  Close();
  return false;
}

bool CaptureWindow::_ResetVideoDevices_Action() {
  // The deck's port is no video device: its name stays when one was kept.
  const std::string deckPort = DeckPortName();
  if (deckPort.empty()) {
    // With the error_code form a file that cannot be removed throws nothing, and the reset goes
    // on.
    std::error_code ec;
    std::filesystem::remove(CaptureSettingsPath(), ec);
  } else {
    // Written whole over the old file: the name is never lost between two steps.
    WriteCaptureSettings({deckPort, ""});
  }
  // The grabbers that follow start from the platform's own choice of input again.
  platform::ResetVideoInput();
  platform::MsgBox(kResetMessage);
  Close();
  return false;
}

// EnableVideo comes before SetVisible so that the window appears already at the size of its
// source. The time code is shown just for controlpref 2, the setting under which Timer2 reads it.
void CaptureWindow::Event_Open() {
  TheApp().pkopen = false;
  EnableVideo();
  readzvprefs();
  SetVisible(true);
  playstatus = capture::kStopped;
  tcdisplay->SetVisible(TheApp().controlpref == 2);
}

// The order matters. closing_ is set before the stop command so that a failed serial write opens
// no dialog, and the stop goes out while the serial port is still open and the deck object still
// exists. Clearing devicepresent afterwards leaves the buttons, keys and time code idle.
void CaptureWindow::Event_Close() {
  grabprep->DeleteAllRows();
  TheApp().pkopen = false;
  closing_ = true;
  if (TheApp().devicepresent) stopaction();
  VXMModule::SetPSFront();
  TheApp().devicepresent = false;
  Serial1.Close();
  // The deck and its watcher end with the window, not when the window is destroyed later:
  // a message from the bus must not reach a closed window (or a new one twice).
  fireWireNotification.reset();
  // The watcher has gone first, because its handler reaches for this object.
  camera.reset();
}

// Lays out the controls, then gives the grabber its new rectangle and attaches its output again.
// ResetCapture counts on this when it changes the width by one pixel. Before the first EnableVideo
// there is no grabber, and the controls alone are moved.
void CaptureWindow::Event_Resized() {
  ArrangeStrip();
  previewRect->SetBounds({0, capture::kStripHeight, Width(), Height() - capture::kStripHeight});
  if (!qGrab) return;
  // The grabber takes the rectangle's width and height as its right and bottom edges: the
  // picture fills the window below the strip.
  qGrab->SetCurrentVideoSize({0, capture::kStripHeight, Width(), Height()});
  SetGWorld();
}

// Places the strip's controls for the current width in one of two layouts. The separators and the
// message line follow the width in both.
void CaptureWindow::ArrangeStrip() {
  const int width = Width();
  TheSeparator->SetBounds({0, 87, width, 4});
  Separator1->SetBounds({0, 33, width, 4});
  message->SetBounds({8, 96, width - 16, 40});
  // The wide layout has fixed positions and reaches to x = 485, the right edge of the placard.
  if (width >= capture::kRoomyStripWidth) {
    checkvideobutton->SetBounds({8, 6, 96, 22});
    StaticText1->SetBounds({116, 10, 58, 16});
    grabprep->SetBounds({176, 5, 230, 24});
    shuttleslider->SetBounds({140, 46, 170, 22});
    StaticText2->SetBounds({140, 68, 170, 14});
    Placard1->SetBounds({325, 41, 160, 36});
    tcdisplay->SetBounds({330, 48, 150, 22});
    return;
  }
  // Narrower (a source shown at half size): the controls draw closer, and the popup, the
  // shuttle and the time code give up what they can spare, so that each shows whole.
  checkvideobutton->SetBounds({6, 6, 84, 22});
  StaticText1->SetBounds({96, 10, 52, 16});
  grabprep->SetBounds({150, 5, std::min(230, width - 156), 24});
  // The placard is 126 wide up to a window width of 360, grows with the window to 160 at 394, and
  // then stays. At 360 it starts at 360 - 8 - 126 = 226, which leaves the shuttle 226 - 8 - 136 =
  // 82 and the popup 360 - 156 = 204. At 400 it starts at 232, the shuttle gets 88 and the popup
  // its full 230.
  const int placardWidth = std::clamp(width - 234, 126, 160);
  const int placardLeft = width - 8 - placardWidth;
  // 136 is the shuttle's left edge and 8 the gap before the placard, so the shuttle takes what the
  // placard leaves, up to its full 170.
  const int shuttleWidth = std::min(170, placardLeft - 8 - 136);
  shuttleslider->SetBounds({136, 46, shuttleWidth, 22});
  StaticText2->SetBounds({136, 68, shuttleWidth, 14});
  Placard1->SetBounds({placardLeft, 41, placardWidth, 36});
  tcdisplay->SetBounds({placardLeft + 5, 48, placardWidth - 10, 22});
}

void CaptureWindow::SetGWorld() {
  if (qGrab) qGrab->OutputToWindow(*this);
}

void CaptureWindow::checkvideobutton_Action() {
  EnableVideo();
}

void CaptureWindow::qGrabPollTimer_Action() {
  if (qGrab) qGrab->Poll();
}

// Runs at opening and again from the Enable Video button, each time with a new grabber in place of
// the old one. A missing signal does not end it: the later steps still run, so the deck link is
// set up as well.
void CaptureWindow::EnableVideo() {
  App& app = TheApp();
  qGrab = std::make_unique<platform::VideoGrabber>();
  qGrab->InitGrabber();
  qGrab->InitVideo();
  // No current size is taken as no signal. The button stays enabled for another try, and
  // devicepresent keeps the transport controls from acting.
  if (!qGrab->CurrentVideoSize()) {
    platform::MsgBox(kNoSignalMessage);
    checkvideobutton->SetEnabled(true);
    app.devicepresent = false;
  } else {
    checkvideobutton->SetEnabled(false);
    app.devicepresent = true;
  }
  SetGWorld();
  // Stored settings are applied before the source's size is read, so the window is fitted to the
  // source as those settings leave it.
  readzvprefs();
  if (const auto source = qGrab->SourceVideoRect()) {
    const platform::ScreenInfo screen = platform::Screen(0);
    const capture::FrameSize size =
        capture::CaptureWindowSize({source->Width, source->Height}, {screen.width, screen.height});
    // The new grabber is already in qGrab, so a resize caused here hands the rectangle to it and
    // not to the one it replaced.
    SetWidth(size.width);
    SetHeight(size.height);
  }
  qGrab->Prepare(true, false);
  qGrab->StartPreview();
  qGrab->Play();
  setprepmenu();
  // Value 1 opens the serial port and 2 the FireWire deck; with any other value no link is made
  // here.
  if (app.controlpref == 1) ChooseSerialPort(app.myserialport);
  if (app.controlpref == 2) initfirewire();
}

// Fills the popup with the formats that suit the source's size. Without a source nothing changes;
// a size with no formats of its own keeps the present rows and goes back to the first.
void CaptureWindow::setprepmenu() {
  const auto source = qGrab ? qGrab->SourceVideoRect() : std::nullopt;
  if (!source) return;
  if (const auto* formats = capture::PrepFormatsFor({source->Width, source->Height})) {
    grabprep->DeleteAllRows();
    for (std::string_view text : *formats) grabprep->AddRow(std::string(text));
  }
  grabprep->SetListIndex(0);
}

void CaptureWindow::readzvprefs() {
  if (!qGrab) return;
  const std::string bytes = ReadCaptureSettings().grabber;
  // Settings the grabber does not know as its own are left aside.
  if (!bytes.empty()) qGrab->SetSettings(bytes);
}

// Reads the stored record first so that the deck's port name survives the write.
void CaptureWindow::writezvprefs() {
  if (!qGrab) return;
  CaptureSettings settings = ReadCaptureSettings();
  settings.grabber = qGrab->Settings();
  WriteCaptureSettings(settings);
}

// The preview is paused while the dialog is up. The grabber's settings are stored before play
// resumes, and ResetCapture then widens the window by one pixel and narrows it half a second
// later, so the preview is set up again with the new settings.
void CaptureWindow::VideoSettings() {
  if (!qGrab) return;
  qGrab->Pause();
  qGrab->AskVideoSettings();
  writezvprefs();
  qGrab->Play();
  VXMModule::ResetCapture();
}

void CaptureWindow::GrabStill() {
  const auto source = qGrab ? qGrab->SourceVideoRect() : std::nullopt;
  const platform::ClipboardImage picture =
      source ? qGrab->GrabPicture(*source) : platform::ClipboardImage{};
  // Also covers a missing source, which was given an empty picture above. Past this point the
  // source is therefore known to exist and can be dereferenced. On failure the clipboard is left
  // as it was.
  if (picture.empty()) {
    platform::MsgBox(GrabErrorMessage());
    return;
  }
  platform::SetClipboardPicture(picture);
  placestilinps({int32_t{source->Width}, int32_t{source->Height}});
  if (TheApp().grabpref == 1) prepfile();
}

// The source's size goes in as a function, so it is read at the moment it is asked for; it gives
// nothing when the grabber or its source is gone. The function holds this window and must not be
// called after the window has ended.
void CaptureWindow::prepfile() {
  formats::PrepCapturedStill(grabprep->Text(), [this]() -> std::optional<formats::SourceSize> {
    const auto source = qGrab ? qGrab->SourceVideoRect() : std::nullopt;
    if (!source) return std::nullopt;
    return formats::SourceSize{source->Width, source->Height};
  });
}

// The watcher is made before the deck, so a message that arrives in between finds no deck yet and
// just shows its text. A later call replaces both.
void CaptureWindow::initfirewire() {
  fireWireNotification = std::make_unique<Notification>(this);
  fireWireNotification->notify = message;
  camera = std::make_unique<AVCUnit>();
  camera->Create();
  camera->Commence();
}

// Opens the port with this number, counted from 0, unless the stored name shows that the number
// now means another device. In that case the port is closed and the user is told where the device
// went.
void CaptureWindow::ChooseSerialPort(int index) {
  const std::vector<platform::SerialPortInfo> ports = platform::SerialPorts();
  const int count = static_cast<int>(ports.size());
  const bool listed = index >= 0 && index < count;
  // The port is kept by its number in the list; its name, kept beside it, tells whether that
  // number still means the same device. Another device there is never sent the deck's blocks.
  const std::string name = DeckPortName();
  // With a name stored, the number must be in the list and carry that name. With none stored, the
  // number alone decides.
  if (!name.empty() && !(listed && ports[index].name == name)) {
    Serial1.Close();
    // Looks for the device under another number. If it was chosen at index 1 and is now at index
    // 2, the message says number 3 and not number 2, as people count from 1.
    const auto now =
        std::find_if(ports.begin(), ports.end(),
                     [&](const platform::SerialPortInfo& p) { return p.name == name; });
    const std::string where =
        now == ports.end()
            ? "is not in the list of serial ports now.  Connect it, or choose another port"
            : "is number " + std::to_string(now - ports.begin() + 1) +
                  " in the list of serial ports now, not number " + std::to_string(index + 1) +
                  ".  Choose it again";
    SayAboutPort("The deck's serial port \"" + name + "\" " + where +
                 " in the Deck Control Settings.");
    return;
  }
  if (!listed) return;  // a port removed since it was stored, and no name kept to say which
  std::string error;
  // Success forgets the last complaint, so the same trouble is reported again if it comes back.
  if (Serial1.Open(index, &error)) {
    portSaid_.clear();
    return;
  }
  SayAboutPort(error + kChooseAnotherPort);
}

// Says a given text once, however often the same trouble is met in a row. The text is noted before
// the box opens, so a repeat that arrives while it is up is dropped too.
void CaptureWindow::SayAboutPort(const std::string& text) {
  if (portSaid_ == text) return;
  portSaid_ = text;
  platform::MsgBox(text);
}

// The transport.

void CaptureWindow::Send(const capture::DeckCommand& c) {
  // A command can carry a serial block, a FireWire call, both or neither, and each part is handled
  // on its own. A failed write is reported only when it comes with an error text.
  std::string error;
  if (!c.serial.empty() && !Serial1.Write(DeckControl422::BuildCommand(c.serial), &error) &&
      !error.empty() && !closing_) {
    // The link closed itself and dropped what it could not send; a window that is closing
    // ends the link anyway and keeps no one waiting.
    portSaid_.clear();
    // With the noted text cleared, each failed write is reported, even one that reads the same as
    // the last.
    SayAboutPort(error + kChooseAnotherPort);
  }
  // The serial part has gone out by now; the FireWire part is dropped when there is no working
  // deck to take it.
  if (c.avc.op == capture::AvcCall::None || !camera || !camera->exists()) return;
  switch (c.avc.op) {
    case capture::AvcCall::PlayForward:
      camera->PlayForward();
      break;
    case capture::AvcCall::PlayForwardAt:
      camera->PlayForward(c.avc.speed);
      break;
    case capture::AvcCall::PlayReverse:
      camera->PlayReverse(c.avc.speed);
      break;
    case capture::AvcCall::PlayForwardPause:
      camera->PlayForwardPause();
      break;
    case capture::AvcCall::WindStop:
      camera->WindStop();
      break;
    case capture::AvcCall::WindRewind:
      camera->WindRewind();
      break;
    case capture::AvcCall::WindFastForward:
      camera->WindFastForward();
      break;
    case capture::AvcCall::None:
      break;
  }
}

// The one place where a transport action changes playstatus. The action, the link and the present
// status together give the command and the next status. The status follows what was asked for, not
// an answer from the deck.
void CaptureWindow::Act(capture::TransportAction action) {
  const capture::TransportStep step =
      capture::Transport(action, capture::LinkFor(TheApp().controlpref), playstatus);
  Send(step.command);
  playstatus = step.playstatus;
}

void CaptureWindow::playaction() {
  Act(capture::TransportAction::Play);
}
void CaptureWindow::playreverseaction() {
  Act(capture::TransportAction::PlayReverse);
}
void CaptureWindow::pauseaction() {
  Act(capture::TransportAction::Pause);
}
void CaptureWindow::stopaction() {
  Act(capture::TransportAction::Stop);
}
void CaptureWindow::fastforwardaction() {
  Act(capture::TransportAction::FastForward);
}
void CaptureWindow::rewindaction() {
  Act(capture::TransportAction::Rewind);
}

// Sends the slider's position as a command and leaves playstatus as it is.
void CaptureWindow::shuttleaction() {
  Send(capture::Shuttle(capture::LinkFor(TheApp().controlpref), shuttleslider->Value()));
}

// The test for a device sits in the control handlers and not in the actions they call, so code
// that calls an action directly has to make it first, as Event_Close does.
void CaptureWindow::playbutton_Action() {
  if (TheApp().devicepresent) playaction();
}
// The stop button pauses the deck; stopaction is what Event_Close uses.
void CaptureWindow::stopbutton_Action() {
  if (TheApp().devicepresent) pauseaction();
}
void CaptureWindow::fastforwardbutton_Action() {
  if (TheApp().devicepresent) fastforwardaction();
}
void CaptureWindow::rewindbutton_Action() {
  if (TheApp().devicepresent) rewindaction();
}

void CaptureWindow::Timer1_Action() {
  if (!TheApp().devicepresent) return;
  // The keys belong to the capture window only while it is the active window: typing in
  // another window (or another program) must not drive the deck.
  if (platform::FrontWindow() != this) return;
  // The status is passed as a function, not a value, so that a poll that acts more than once sees
  // the status left by the action before.
  capture::PollTransportKeys(
      keys, [](int key) { return platform::Keyboard::AsyncKeyDown(key); },
      [this] { return playstatus; }, [this](capture::TransportAction a) { Act(a); });
}

// The range depends on the kind of deck link. The value is set last, when the new limits are
// already in place.
void CaptureWindow::ApplyShuttleRange() {
  const capture::ShuttleRange r = capture::ShuttleRangeFor(TheApp().controlpref);
  shuttleslider->SetMaximum(r.maximum);
  shuttleslider->SetMinimum(r.minimum);
  shuttleslider->SetValue(r.centre);
}

void CaptureWindow::shuttleslider_Open() {
  ApplyShuttleRange();
}

// The slider springs back to the middle when the mouse leaves it: limits of -7 and 7 would give 0,
// and 0 and 14 would give 7.
void CaptureWindow::shuttleslider_MouseExit() {
  shuttleslider->SetValue((shuttleslider->Minimum() + shuttleslider->Maximum()) / 2);
}

void CaptureWindow::shuttleslider_ValueChanged() {
  if (TheApp().devicepresent) shuttleaction();
}

// Reads the time code from a FireWire deck that exists. Otherwise the display keeps its last text,
// which is the row of dashes until the first reading.
void CaptureWindow::Timer2_Action() {
  const App& app = TheApp();
  if (!app.devicepresent || app.controlpref != 2) return;
  if (!camera || !camera->exists()) return;
  tcdisplay->SetText(camera->TimeCode());
}
