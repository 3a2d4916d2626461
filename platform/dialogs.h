#pragma once
#include <string>
#include <vector>

#include "platform/variant.h"

// Message boxes and file dialogs. Both run a nested loop; the desktop realisations are the
// defaults, and tests put their own in place (they record what was asked and answer it).

namespace platform {

struct MessageBoxRequest {
  std::string text;  // lines separated by CR (13) show as line breaks
  std::vector<std::string> buttons{"OK"};
  int defaultButton = 0;  // Return presses it
  int cancelButton = -1;  // Escape presses it; -1: none
  // The process whose message it is: this program's unless the image host shows it.
  std::string process = "vxmp";
};

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // Shows the message and answers the position of the button that was pressed.
  virtual int Show(const MessageBoxRequest& request) = 0;
};
MessageBoxService* SetMessageBoxService(MessageBoxService* service);

// A message box on the desktop takes no key for this long after it shows (a key meant for the
// window under it must not answer it unread), nor the repeats or the release of a key pressed
// before; the buttons take clicks at once.
constexpr int kMessageBoxKeyDelayMs = 1000;

// A plain message box with one OK button.
void MsgBox(const std::string& text);
// Answers the position of the button pressed.
int ShowMessageBox(const MessageBoxRequest& request);

// A document type of the program: its name and extensions (".vxm"), and the Mac type and
// creator codes it carries.
struct FileType {
  std::string Name;
  std::string Extensions;  // one or more, separated by ";"
  std::string MacType;
  std::string MacCreator;
};
// Registers a document type once; registering the same name again changes nothing.
void RegisterFileType(const FileType& type);
const std::vector<FileType>& RegisteredFileTypes();

struct FileDialogRequest {
  enum Kind { Open, Save, Folder };
  Kind kind = Open;
  std::string prompt;
  std::string defaultName;  // Save: the name offered
  // Save: whether the dialog asks before a file that exists is chosen; false where the caller
  // writes another file than the one typed, and asks about that one itself.
  bool asksToReplace = true;
  std::vector<FileType> types;   // Open and Save: the types offered; empty: any file
  std::string process = "vxmp";  // whose dialog it is
  // The folder it starts in: that of what it is about (a document's, the current save folder).
  // Empty, or a folder that is not there: the folder last chosen in a dialog for the same
  // purpose (the same types of file, or for a folder chooser the same prompt), else the home
  // folder. The service is given the folder so chosen.
  std::string folder;
};

class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  // Answers the chosen path, "" when cancelled.
  virtual std::string Show(const FileDialogRequest& request) = 0;
};
FileDialogService* SetFileDialogService(FileDialogService* service);

// The chosen file's path, "" when cancelled.
std::string GetOpenFile(const std::vector<FileType>& types = {}, const std::string& prompt = {});
std::string GetSaveFile(const std::string& prompt, const std::string& defaultName,
                        const std::vector<FileType>& types = {}, const std::string& folder = {});
// The colour picker.
class ColorPickerService {
 public:
  virtual ~ColorPickerService() = default;
  // Shows the picker starting from `color`; true with the chosen colour in `color` when the
  // user confirms, false with `color` untouched when they cancel.
  virtual bool Pick(const std::string& prompt, Color& color) = 0;
};
ColorPickerService* SetColorPickerService(ColorPickerService* service);
// The runtime's colour picker (a nested loop), as ColorPickerService::Pick.
bool SelectColor(Color& color, const std::string& prompt);

// The chosen folder's path ending with "/", "" when cancelled; it starts in `folder` (see
// FileDialogRequest::folder).
std::string SelectFolder(const std::string& prompt = {}, const std::string& folder = {});
// Runs any request through the installed service (with the nested-loop guard and the report).
std::string ShowFileDialog(const FileDialogRequest& request);
// Forgets the folders chosen so far (tests start afresh).
void ForgetChosenFolders();

}  // namespace platform
