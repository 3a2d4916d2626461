/*
 * Holds the data behind the keyboard shortcuts and answers questions about it: which rows exist,
 * which modifiers a modkey asks for, whether a key chord fires a row, and what the Info tab's list
 * says. ModifierDown reads the live keyboard, whereas ShortcutTakes judges a chord handed to it,
 * using the same rows and tables. The list texts are written out by hand and not derived from the
 * rows, so a changed key or a new row needs its line changed there too.
 */
#include "palette/shortcuts.h"

#include "app/app.h"

#include "platform/keyboard.h"

namespace palette {

const std::array<ShortcutRow, kShortcutCount>& ShortcutRows() {
  namespace key = platform::key;
  // Built once at the first call, so the returned reference stays valid. Keep kShortcutCount equal
  // to the number of rows: a surplus row does not compile, but a missing one is silently filled
  // with key 0 and NewImage, the first operation.
  static const std::array<ShortcutRow, kShortcutCount> rows = {{
      {key::kN, ShortcutOp::NewImage, false},
      {key::kA, ShortcutOp::CreateAlpha, false},
      {key::kD, ShortcutOp::DeleteAlpha, false},
      {key::kS, ShortcutOp::Save, false},
      {key::kV, ShortcutOp::VideoStill, false},
      {key::kF, ShortcutOp::Filter, false},
      {key::kO, ShortcutOp::DeinterlaceOdd, true},
      {key::kE, ShortcutOp::DeinterlaceEven, true},
      {key::kB, ShortcutOp::Blur, true},
      {key::kX, ShortcutOp::LetterBox, true},
      {key::kC, ShortcutOp::NtscColors, true},
      {key::kT, ShortcutOp::Plinthwick, true},
      {key::kG, ShortcutOp::Zorvane, true},
      {key::kR, ShortcutOp::Graphic, true},
      {key::kComma, ShortcutOp::PhotoVideo, true},
  }};
  return rows;
}

const ShortcutTable* TableFor(int32_t modkey) {
  using M = Modifier;
  // The gate names the three modifiers other than the row's own, so the tables exclude one another
  // and a chord with an extra modifier fires nothing.
  static const ShortcutTable command{
      {M::Control, M::Option, M::Shift}, {false, false, false}, M::Command};
  static const ShortcutTable control{
      {M::Command, M::Option, M::Shift}, {false, false, false}, M::Control};
  // Shift is in the gate as a key that must be down: Control+N fails here but passes the control
  // table, and Control+Shift+N does the reverse.
  static const ShortcutTable controlShift{
      {M::Command, M::Option, M::Shift}, {false, false, true}, M::Control};
  switch (modkey) {
    case settings::kCommandKeys:
      return &command;
    case settings::kControlKeys:
      return &control;
    case settings::kControlShiftKeys:
      return &controlShift;
    default:
      return nullptr;
  }
}

bool ModifierDown(Modifier m) {
  switch (m) {
    case Modifier::Command:
      return platform::Keyboard::AsyncCommandKey();
    case Modifier::Control:
      return platform::Keyboard::AsyncControlKey();
    case Modifier::Option:
      return platform::Keyboard::AsyncOptionKey();
    case Modifier::Shift:
      return platform::Keyboard::AsyncShiftKey();
  }
  // Reached only by a value outside the enum; the cases above return for the four modifiers.
  return false;
}

bool ShortcutTakes(int32_t shortcutkeys, int32_t modkey, const platform::KeyChord& chord) {
  const ShortcutTable* table = TableFor(modkey);
  if (shortcutkeys != 1 || !table) return false;
  auto down = [&chord](Modifier m) {
    switch (m) {
      case Modifier::Command:
        return chord.command;
      case Modifier::Control:
        return chord.control;
      case Modifier::Option:
        return chord.option;
      case Modifier::Shift:
        return chord.shift;
    }
    return false;
  };
  // With modkey 0, Command+N passes: Control, Option and Shift are up, Command is down and N has a
  // row. Command+Shift+N stops at the gate, because the table wants Shift up.
  for (size_t g = 0; g < table->gate.size(); ++g)
    if (down(table->gate[g]) != table->down[g]) return false;
  if (!down(table->row)) return false;
  for (const ShortcutRow& row : ShortcutRows())
    if (row.key == chord.key) return true;
  return false;
}

bool ShortcutTakes(const platform::KeyChord& chord) {
  return ShortcutTakes(TheApp().shortcutkeys, TheApp().modkey, chord);
}

namespace {

const char* const kSeparatorLine = "-----------------------";  // 23 hyphens

std::string Join(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += '\r';
    out += line;
  }
  return out;
}

}  // namespace

// The off test comes first, so the note is given whatever modkey holds, even a value that has no
// prefix.
std::optional<std::string> ShortcutListText(int32_t shortcutkeys, int32_t modkey) {
  if (shortcutkeys == 0)
    return Join({"The keyboard shortcuts are turned off.",
                 "To enable keyboard shortcuts, click on Prefs > Advanced."});
  // The modifiers keep their names, with the key that a Linux keyboard has for them.
  const char* prefix = modkey == settings::kCommandKeys        ? "command (Ctrl)-"
                       : modkey == settings::kControlKeys      ? "control (Super)-"
                       : modkey == settings::kControlShiftKeys ? "control (Super)+shift-"
                                                               : nullptr;
  if (!prefix) return std::nullopt;
  const std::string p = prefix;
  // The order is the list's own, grouped for reading, and does not follow the order in which the
  // rows are tested.
  return Join({"New Image:  " + p + "N", "Create Alpha:  " + p + "A", "Delete Alpha:  " + p + "D",
               "Save:  " + p + "S", "Plinthwick:  " + p + "T", kSeparatorLine,
               "Prepare Video Still:  " + p + "V", "Prepare Graphic:  " + p + "R",
               "Zorvane:  " + p + "G", "Photo-Video:  " + p + ", (comma)", "Filter:  " + p + "F",
               "NTSC Colors:  " + p + "C", "De-interlace Odd:  " + p + "O",
               "De-interlace Even:  " + p + "E", "Letter Box:  " + p + "X", "Blur:  " + p + "B"});
}

// Fixed text that takes no account of the settings; unlike the list above, it has no Photo-Video
// line.
std::string InitialShortcutsText() {
  return Join({"New Image:  option-N", "Create Alpha:  option-A", "Delete Alpha:  option-D",
               "Save:  option-S", "Plinthwick:  option-T", kSeparatorLine,
               "Prepare Video Still:  option-V", "Prepare Graphic:  option-R", "Zorvane:  option-G",
               "Filter:  option-F", "NTSC Colors:  option-C", "De-interlace Odd:  option-O",
               "De-interlace Even:  option-E", "Letter Box:  option-X", "Blur:  option-B"});
}

}  // namespace palette
