#pragma once
// The batch build: one production file (or a main and an alpha file) per title row, written
// from the front document after each row's values went into its text layers.
#include <array>
#include <functional>
#include <string>

#include "titles/row_save.h"
#include "titles/title_row.h"

namespace titles {

struct BuildJob {
  TitleRows rows;
  std::array<std::string, 5> layers;  // the layer buttons' captions, columns 1 to 5
  std::string fileTypeText;           // the file-type popup's text: the extension's choice
  RowSaveOptions save;
  bool sequenceNames = false;
  std::string folder;   // the save folder, ending with "/"
  std::string docname;  // the template's name as the launch read it
  // The template's size as the launch read it, for the size check.
  std::string docwidth, docheight, docpar;
};

struct BuildReport {
  int rowsDone = 0;
  int filesWritten = 0;
  bool refused = false;    // a check before the first row stopped it (its message shown)
  bool cancelled = false;  // the user chose not to replace files
  bool escaped = false;    // Esc was held when a row was due
  bool failed = false;     // a save failed; the message said where and how many were written
};

// The caption of a layer button on which no layer has been chosen.
inline constexpr const char* kChooseCaption = "Choose...";

// Runs the whole build on the event thread. Before the first row it checks that a document is
// open, the save folder exists and can be written, the template's size suits the export size and
// column 1 has a layer, and asks once before files would be replaced or two rows would write the
// same file. Before each row it reads the Esc key; `progress` is told after each saved row.
// `redraw` is told when a question has been answered, so that the windows it covered are drawn
// again although the build holds the event loop.
BuildReport RunBuild(const BuildJob& job,
                     const std::function<void(int done, int total)>& progress = {},
                     const std::function<void()>& redraw = {});

}  // namespace titles
