#pragma once
#include <functional>
#include <string>

// The save window's save into a folder, apart from the window: what its controls hold goes in,
// and whether the window is done comes out.
namespace save {

struct LocalSaveForm {
  std::string name;        // the file name without extension, as typed
  std::string folderText;  // what the folder field shows (only tested for being empty)
  std::string fileType;
  std::string exportSize;
  bool alpha = false;          // Save Alpha Channel
  bool separateFiles = false;  // Separate Files, whether enabled or not
};

enum class LocalSaveEnd {
  KeepWindow,  // nothing was saved and the user can mend the form (or another save runs)
  Done,        // the window's work is over: saved, replace declined, or the folder gone
};

// Saves into `folder` (ending with "/"): checks the name and the folder, asks before it
// replaces an existing main file (`askReplace` shows the replace prompt, which answers in
// App.replacefile), then runs the save case. An export that writes nothing keeps the window,
// as does an error raised by a script, which passes to the caller.
LocalSaveEnd SaveToFolder(const LocalSaveForm& form, const std::string& folder,
                          const std::function<void()>& askReplace);

}  // namespace save
