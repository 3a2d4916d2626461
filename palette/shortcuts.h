#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/keyboard.h"

// The palette's keyboard shortcuts: the fifteen rows polled at every timer tick while the image
// host is in front, the three modifier tables chosen by `modkey`, and the Info tab's list.

namespace palette {

enum class ShortcutOp {
  NewImage,
  CreateAlpha,
  DeleteAlpha,
  Save,
  VideoStill,
  Filter,
  DeinterlaceOdd,
  DeinterlaceEven,
  Blur,
  LetterBox,
  NtscColors,
  Plinthwick,
  Zorvane,
  Graphic,
  PhotoVideo,
};

struct ShortcutRow {
  int key;  // Mac virtual key code
  ShortcutOp op;
  bool busy;  // the shortcut itself shows the busy colour around the operation
};

// The rows in the order they are tested; several held together fire in this order.
inline constexpr int kShortcutCount = 15;
const std::array<ShortcutRow, kShortcutCount>& ShortcutRows();

enum class Modifier { Command, Control, Option, Shift };

// One modifier table: the gate, read once before the rows (each listed modifier must be up,
// or down where `down` says so), and the modifier that every row needs down.
struct ShortcutTable {
  std::array<Modifier, 3> gate;
  std::array<bool, 3> down;
  Modifier row;
};
// The table for this `modkey` (0 Command, 1 Control, 2 Control+Shift); none for another value.
const ShortcutTable* TableFor(int32_t modkey);

// Whether the modifier is down now.
bool ModifierDown(Modifier m);

// Whether a press of this key with these modifiers fires one of the rows under these settings.
bool ShortcutTakes(int32_t shortcutkeys, int32_t modkey, const platform::KeyChord& chord);
// The same under the present settings. The image host's menus give up such keys, so that one
// key press does one thing: the rows are what the user chose when turning shortcuts on.
bool ShortcutTakes(const platform::KeyChord& chord);

// The Info tab's text for these settings: the off note when `shortcutkeys` is 0, else the
// sixteen lines with the prefix `modkey` chooses; none for another `modkey` (the label keeps
// its text). Lines are joined by CR.
std::optional<std::string> ShortcutListText(int32_t shortcutkeys, int32_t modkey);
// The list the Info tab holds until the tab is first picked.
std::string InitialShortcutsText();

}  // namespace palette
