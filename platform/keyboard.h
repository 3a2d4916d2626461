#pragma once

// The asynchronous keyboard: whether a key is down at the moment of the call, whichever window
// or program has the focus. Keys are named by Mac virtual key code, that is by physical position
// on a US keyboard. Command is Ctrl, Control is Meta (Super), Option is Alt, as Qt maps them.
// On X11 the state is read with XQueryKeymap; elsewhere an application-wide event filter keeps
// it (and then only keys pressed while one of this process's windows had the focus count).

namespace platform {

namespace key {
inline constexpr int kA = 0x00, kS = 0x01, kD = 0x02, kF = 0x03, kH = 0x04, kG = 0x05, kZ = 0x06,
                     kX = 0x07, kC = 0x08, kV = 0x09, kB = 0x0B, kQ = 0x0C, kW = 0x0D, kE = 0x0E,
                     kR = 0x0F, kY = 0x10, kT = 0x11, k1 = 0x12, k2 = 0x13, k3 = 0x14, k4 = 0x15,
                     k6 = 0x16, k5 = 0x17, kEqual = 0x18, k9 = 0x19, k7 = 0x1A, kMinus = 0x1B,
                     k8 = 0x1C, k0 = 0x1D, kRightBracket = 0x1E, kO = 0x1F, kU = 0x20,
                     kLeftBracket = 0x21, kI = 0x22, kP = 0x23, kReturn = 0x24, kL = 0x25,
                     kJ = 0x26, kQuote = 0x27, kK = 0x28, kSemicolon = 0x29, kBackslash = 0x2A,
                     kComma = 0x2B, kSlash = 0x2C, kN = 0x2D, kM = 0x2E, kPeriod = 0x2F,
                     kTab = 0x30, kSpace = 0x31, kGrave = 0x32, kDelete = 0x33, kEscape = 0x35,
                     kRightCommand = 0x36, kCommand = 0x37, kShift = 0x38, kCapsLock = 0x39,
                     kOption = 0x3A, kControl = 0x3B, kRightShift = 0x3C, kRightOption = 0x3D,
                     kRightControl = 0x3E, kHome = 0x73, kPageUp = 0x74, kForwardDelete = 0x75,
                     kEnd = 0x77, kPageDown = 0x79, kLeftArrow = 0x7B, kRightArrow = 0x7C,
                     kDownArrow = 0x7D, kUpArrow = 0x7E;
}  // namespace key

class KeyboardService {
 public:
  virtual ~KeyboardService() = default;
  // Whether the key with this Mac virtual key code is down now.
  virtual bool KeyDown(int macKeyCode) = 0;
};
// Installs a realisation (nullptr restores the desktop's); returns the previous one.
KeyboardService* SetKeyboardService(KeyboardService* service);

// A key and the modifiers held with it, as the polled shortcuts see a key press.
struct KeyChord {
  int key = -1;  // Mac virtual key code
  bool command = false, control = false, option = false, shift = false;
};

namespace Keyboard {
// The key (Mac virtual key code) that types this character on the keyboard's present layout,
// a letter in either case; -1 when no key types it. Without X11 a US layout is taken.
int KeyOfCharacter(char32_t character);

bool AsyncKeyDown(int macKeyCode);
bool AsyncCommandKey();  // either Command key (Ctrl)
bool AsyncControlKey();  // either Control key (Meta)
bool AsyncOptionKey();   // either Option key (Alt)
bool AsyncShiftKey();    // either Shift key
}  // namespace Keyboard

}  // namespace platform
