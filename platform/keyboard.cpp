/*
 * Answers whether a key is down at the moment of asking, and which key types a given character.
 * The Async functions go through one service slot, which can hold an installed service or the
 * desktop's own: X11Keyboard asks the server at each call, FilterKeyboard remembers key events
 * this application received. The table from Mac codes to Linux codes is read forwards to find an X
 * key's bit, and backwards to turn a scan code or a layout's key into a Mac code. Where no scan
 * codes serve, a second table leads from Qt keys to Mac codes.
 */
#include "platform/keyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <map>
#include <set>

#include "platform/qt_internal.h"
#include "platform/service_slot.h"

#ifdef VXM_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
// Xlib's names of event types clash with Qt's.
#undef KeyPress
#undef KeyRelease
#endif

namespace platform {

namespace {

// Mac virtual key code -> Linux input event code of the key at the same place on a US keyboard.
// X11 and Wayland key codes are these plus 8.
const std::map<int, int>& MacToEvdev() {
  // No two entries share a Linux code, so the searches by value in eventFilter and KeyOfCharacter
  // find at most one Mac code. Keep it so when adding a key.
  static const std::map<int, int> table = {{0x00, 30},
                                           {0x01, 31},
                                           {0x02, 32},
                                           {0x03, 33},
                                           {0x04, 35},
                                           {0x05, 34},
                                           {0x06, 44},
                                           {0x07, 45},
                                           {0x08, 46},
                                           {0x09, 47},
                                           {0x0A, 86},
                                           {0x0B, 48},
                                           {0x0C, 16},
                                           {0x0D, 17},
                                           {0x0E, 18},
                                           {0x0F, 19},
                                           {0x10, 21},
                                           {0x11, 20},
                                           {0x12, 2},
                                           {0x13, 3},
                                           {0x14, 4},
                                           {0x15, 5},
                                           {0x16, 7},
                                           {0x17, 6},
                                           {0x18, 13},
                                           {0x19, 10},
                                           {0x1A, 8},
                                           {0x1B, 12},
                                           {0x1C, 9},
                                           {0x1D, 11},
                                           {0x1E, 27},
                                           {0x1F, 24},
                                           {0x20, 22},
                                           {0x21, 26},
                                           {0x22, 23},
                                           {0x23, 25},
                                           {0x24, 28},
                                           {0x25, 38},
                                           {0x26, 36},
                                           {0x27, 40},
                                           {0x28, 37},
                                           {0x29, 39},
                                           {0x2A, 43},
                                           {0x2B, 51},
                                           {0x2C, 53},
                                           {0x2D, 49},
                                           {0x2E, 50},
                                           {0x2F, 52},
                                           {0x30, 15},
                                           {0x31, 57},
                                           {0x32, 41},
                                           {0x33, 14},
                                           {0x35, 1},
                                           // Command = Ctrl, Control = Meta, Option = Alt
                                           {0x36, 97},
                                           {0x37, 29},
                                           {0x38, 42},
                                           {0x39, 58},
                                           {0x3A, 56},
                                           {0x3B, 125},
                                           {0x3C, 54},
                                           {0x3D, 100},
                                           {0x3E, 126},
                                           // function keys, navigation, arrows
                                           {0x7A, 59},
                                           {0x78, 60},
                                           {0x63, 61},
                                           {0x76, 62},
                                           {0x60, 63},
                                           {0x61, 64},
                                           {0x62, 65},
                                           {0x64, 66},
                                           {0x65, 67},
                                           {0x6D, 68},
                                           {0x67, 87},
                                           {0x6F, 88},
                                           {0x73, 102},
                                           {0x74, 104},
                                           {0x75, 111},
                                           {0x77, 107},
                                           {0x79, 109},
                                           {0x7B, 105},
                                           {0x7C, 106},
                                           {0x7D, 108},
                                           {0x7E, 103}};
  return table;
}

// Qt key -> Mac code, for platforms whose key events carry no usable scan code.
int MacCodeOfQtKey(int key) {
  static const std::map<int, int> table = [] {
    std::map<int, int> t;
    // A letter's place in this string is its Mac code: A is at 0, B at 11 (0x0B). The question
    // mark fills place 10, whose code 0x0A belongs to no letter, and keeps the letters after it in
    // step.
    const char* letters = "ASDFHGZXCV?BQWERYT";
    for (int i = 0; letters[i]; ++i)
      if (letters[i] != '?') t[Qt::Key_A + (letters[i] - 'A')] = i;
    t[Qt::Key_O] = 0x1F;
    t[Qt::Key_U] = 0x20;
    t[Qt::Key_I] = 0x22;
    t[Qt::Key_P] = 0x23;
    t[Qt::Key_L] = 0x25;
    t[Qt::Key_J] = 0x26;
    t[Qt::Key_K] = 0x28;
    t[Qt::Key_N] = 0x2D;
    t[Qt::Key_M] = 0x2E;
    const int digits[10] = {0x1D, 0x12, 0x13, 0x14, 0x15, 0x17, 0x16, 0x1A, 0x1C, 0x19};
    for (int d = 0; d < 10; ++d) t[Qt::Key_0 + d] = digits[d];
    t[Qt::Key_Comma] = 0x2B;
    t[Qt::Key_Period] = 0x2F;
    t[Qt::Key_Slash] = 0x2C;
    t[Qt::Key_Semicolon] = 0x29;
    t[Qt::Key_Apostrophe] = 0x27;
    t[Qt::Key_Minus] = 0x1B;
    t[Qt::Key_Equal] = 0x18;
    t[Qt::Key_BracketLeft] = 0x21;
    t[Qt::Key_BracketRight] = 0x1E;
    t[Qt::Key_Backslash] = 0x2A;
    t[Qt::Key_QuoteLeft] = 0x32;
    t[Qt::Key_Space] = 0x31;
    t[Qt::Key_Escape] = 0x35;
    t[Qt::Key_Return] = 0x24;
    t[Qt::Key_Enter] = 0x24;
    t[Qt::Key_Tab] = 0x30;
    t[Qt::Key_Backspace] = 0x33;
    t[Qt::Key_Left] = 0x7B;
    t[Qt::Key_Right] = 0x7C;
    t[Qt::Key_Down] = 0x7D;
    t[Qt::Key_Up] = 0x7E;
    return t;
  }();
  auto it = table.find(key);
  return it == table.end() ? -1 : it->second;
}

// Keeps the keys pressed while one of this process's windows had the focus.
class FilterKeyboard : public KeyboardService, public QObject {
 public:
  // The filter goes on the application object, so it sees key events whichever window receives
  // them. Without an application object nothing is installed and no ordinary key is recorded, so
  // the application has to exist first.
  FilterKeyboard() {
    if (qApp) qApp->installEventFilter(this);
    const QString p = QGuiApplication::platformName();
    scanCodesAreX11_ = p == "xcb" || p.startsWith("wayland");
  }

  bool KeyDown(int mac) override {
    // The modifiers are asked of the desktop at the moment of the call.
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    // Qt reports one flag for both keys of a pair, so the left and right codes give the same
    // answer here. Other keys come from the set that eventFilter keeps.
    switch (mac) {
      case 0x37:
      case 0x36:
        return m & Qt::ControlModifier;
      case 0x3B:
      case 0x3E:
        return m & Qt::MetaModifier;
      case 0x3A:
      case 0x3D:
        return m & Qt::AltModifier;
      case 0x38:
      case 0x3C:
        return m & Qt::ShiftModifier;
      default:
        return down_.count(mac) != 0;
    }
  }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::ApplicationStateChange &&
        QGuiApplication::applicationState() != Qt::ApplicationActive) {
      // Without this, a key held while switching to another program would read as down until it
      // was pressed and released here again.
      down_.clear();  // the releases will go elsewhere
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // Holding a key can produce repeated release and press events; taking them would make the key
    // seem to go up for moments while it is held.
    if (k->isAutoRepeat()) return false;
    int mac = -1;
    // Scan codes name the position, whatever the layout types there: 52 less 8 is 44, which is Mac
    // code 0x06. A code of 8 or less would leave no valid Linux code, so such events are judged by
    // their Qt key instead.
    if (scanCodesAreX11_ && k->nativeScanCode() > 8) {
      const int evdev = static_cast<int>(k->nativeScanCode()) - 8;
      for (const auto& [m, code] : MacToEvdev())
        if (code == evdev) mac = m;
    } else {
      mac = MacCodeOfQtKey(k->key());
    }
    if (mac < 0) return false;
    // The filter can meet one key press several times as Qt passes it from window to widget;
    // inserting or erasing twice changes nothing in a set.
    if (e->type() == QEvent::KeyPress)
      down_.insert(mac);
    else
      down_.erase(mac);
    return false;
  }

 private:
  std::set<int> down_;
  bool scanCodesAreX11_ = false;
};

#ifdef VXM_HAVE_X11
// Reads the whole keyboard from the X server, whoever has the focus.
class X11Keyboard : public KeyboardService {
 public:
  // The display belongs to Qt; it is borrowed here and must stay open as long as this object is
  // used.
  explicit X11Keyboard(Display* d) : display_(d) {}
  bool KeyDown(int mac) override {
    auto it = MacToEvdev().find(mac);
    if (it == MacToEvdev().end()) return false;
    // The server fills 32 bytes, one bit for each of 256 key codes. For Mac code 0x00 the X code
    // is 30 + 8 = 38, so the bit is number 6 of byte 4. The largest code in the table gives 134,
    // well inside the array.
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    const int code = it->second + 8;
    return (keys[code / 8] >> (code % 8)) & 1;
  }

 private:
  Display* display_;
};
#endif

// The running platform decides, not the build alone: nativeInterface gives null when Qt does not
// run on X11, as under Wayland, and the filter then takes over.
KeyboardService* MakeDesktopKeyboard() {
#ifdef VXM_HAVE_X11
  if (auto* x11 =
          qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    if (x11->display()) return new X11Keyboard(x11->display());
  }
#endif
  return new FilterKeyboard;
}

ServiceSlot<KeyboardService> gService{MakeDesktopKeyboard};

KeyboardService& Desktop() {
  return gService.Desktop();
}

}  // namespace

KeyboardService* SetKeyboardService(KeyboardService* service) {
  return gService.Install(service);
}

namespace Keyboard {
// On X11 with a French layout, 'q' is found at X code 38; less 8 that is 30, so the answer is
// 0x00, the place of A on a US keyboard. Once a display is at hand the live layout has the last
// word: a failure there gives -1 and does not fall back to the US table.
int KeyOfCharacter(char32_t c) {
  // Letters are folded to capitals first, because Qt's letter keys have the codes of the capitals.
  // What is then outside printable ASCII is refused.
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c < 0x20 || c > 0x7E) return -1;
#ifdef VXM_HAVE_X11
  // The key that types it on the layout in use: X names Latin-1 characters by their code, and
  // letters by their small form.
  if (auto* x11 =
          qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    if (Display* d = x11->display()) {
      const KeySym sym = (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
      // The layout as the server has it now. Xlib's own copy (XKeysymToKeycode) is brought up
      // to date only by events the toolkit reads itself, so it would keep a layout chosen
      // while the program runs from being seen.
      int first = 0, last = 0, perKey = 0;
      XDisplayKeycodes(d, &first, &last);
      KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(first), last - first + 1, &perKey);
      if (!map) return -1;
      int code = 0;
      // Columns go outside and keys inside, so that a key which types the character without Shift
      // is preferred to one that needs it. The inner break leaves the keys; the test on code ends
      // the columns.
      for (int column = 0; column < perKey && code == 0; ++column)
        for (int k = first; k <= last; ++k)
          if (map[(k - first) * perKey + column] == sym) {
            code = k;
            break;
          }
      XFree(map);
      if (code <= 8) return -1;
      for (const auto& [mac, evdev] : MacToEvdev())
        if (evdev == code - 8) return mac;
      return -1;
    }
  }
#endif
  return MacCodeOfQtKey(static_cast<int>(c));  // Qt names these keys by their character
}

bool AsyncKeyDown(int macKeyCode) {
  return gService.Get().KeyDown(macKeyCode);
}
bool AsyncCommandKey() {
  return AsyncKeyDown(key::kCommand) || AsyncKeyDown(key::kRightCommand);
}
bool AsyncControlKey() {
  return AsyncKeyDown(key::kControl) || AsyncKeyDown(key::kRightControl);
}
bool AsyncOptionKey() {
  return AsyncKeyDown(key::kOption) || AsyncKeyDown(key::kRightOption);
}
bool AsyncShiftKey() {
  return AsyncKeyDown(key::kShift) || AsyncKeyDown(key::kRightShift);
}
}  // namespace Keyboard

namespace internal {
// A filter keyboard knows only the presses that arrive after it is constructed, so this belongs
// early, once the application object exists.
void StartKeyboard() {
  Desktop();
}
}  // namespace internal

}  // namespace platform
