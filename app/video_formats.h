#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/canvas_table.h"
#include "scripts/bridge.h"

namespace platform {
class PopupMenu;
}

// The fourteen video formats of the format popups: one table, read by the new-document,
// graphic and still actions and by the bug-grid bounds check.

using ScriptProc = void (*)(const ScriptParams& params);

// The script of one operation for one format. The HD formats have a second script that draws
// the 4:3 safe grid instead of the 16:9 one; where there is none, `script` runs whatever the
// safe-grid choice says.
struct FormatScript {
  ScriptProc script = nullptr;  // nullptr: the operation is refused for this format
  ScriptProc script4x3 = nullptr;
  bool SafeGridChooses() const { return script4x3 != nullptr; }
};

// A frame size that the still preparation accepts for a format, and its script.
struct StillSize {
  int32_t width = 0;
  int32_t height = 0;
  FormatScript prep;
};

struct VideoFormat {
  const char* text;  // the popup row's text
  int32_t code;      // its row in the popups, the code the settings store
  Canvas canvas;
  bool square;
  FormatScript newDocument;
  FormatScript graphic;           // a document of one layer
  FormatScript graphicLayers;     // a document of more layers; no script: refused
  std::vector<StillSize> stills;  // in the order they are tried
  const char* sizeMessage;        // a palette still of none of those sizes
  bool capturedKeepsFields;       // a captured still is prepared without de-interlacing
};

// The fourteen formats in popup order: seven square, then seven non-square.
const std::vector<VideoFormat>& VideoFormats();
// The format whose text equals this one, letter case ignored; nullptr for any other text.
const VideoFormat* FindVideoFormat(std::string_view text);

// The 19 rows of the Video format list that both format popups hold: a heading and a separator
// over each block, and a blank row between the blocks.
const std::vector<std::string_view>& VideoFormatListRows();
constexpr int32_t kFirstSquareRow = 2;
constexpr int32_t kFirstNonSquareRow = 12;
// The row a selection of this row is moved to: a heading, separator or blank row moves to the
// first format of its block; a format row (or a row outside the list) stays.
int32_t FormatRowFor(int32_t row);

// The change handler of a format popup: records the chosen format's code in `code` and moves a
// selection off a heading, separator or blank row onto the first format of its block. Setting
// the selection from here raises the popup's change event again; the nested run finds a format
// row and leaves the same state. The caller refreshes the Square/Non-Square label after it.
void RecordFormatChoice(platform::PopupMenu& popup, int32_t& code);
