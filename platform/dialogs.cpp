#include "platform/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <map>
#include <set>

#include "platform/file_items.h"
#include "platform/process.h"
#include "platform/qt_internal.h"
#include "platform/runtime.h"
#include "platform/service_slot.h"
#include "platform/text.h"

namespace platform {

using internal::Q;

namespace {

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// A message can come up while the user is pressing keys meant for a window (the capture
// window's Space drives the deck): such a key must not answer it unread. The box takes keys only
// once it has shown for a moment, and then only keys pressed in it: neither the repeats of a key
// held from before nor the release of one pressed before answer it.
class FreshKeysOnly : public QObject {
 public:
  explicit FreshKeysOnly(QWidget* box) : box_(box) {
    shown_.start();
    qApp->installEventFilter(this);
  }
  ~FreshKeysOnly() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (obj == box_ && e->type() == QEvent::Show) shown_.start();
    const QEvent::Type type = e->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(obj);
    if (!widget || !(widget == box_ || box_->isAncestorOf(widget))) return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    const int id = key->nativeScanCode() ? static_cast<int>(key->nativeScanCode()) : key->key();
    if (type == QEvent::KeyRelease) {
      released_[id] = key->timestamp();
      return key->isAutoRepeat() || pressed_.erase(id) == 0;
    }
    // A repeat comes as a release and a press at one moment; the toolkit does not always mark
    // it as one.
    const auto last = released_.find(id);
    const bool repeat =
        key->isAutoRepeat() || (last != released_.end() && key->timestamp() - last->second < 10);
    if (repeat || shown_.elapsed() < kMessageBoxKeyDelayMs) return true;
    pressed_.insert(id);
    return false;
  }

 private:
  QWidget* box_;
  QElapsedTimer shown_;
  std::set<int> pressed_;            // pressed while the box takes keys, not yet up
  std::map<int, quint64> released_;  // when each key last went up
};

class DesktopMessageBoxes : public MessageBoxService {
 public:
  int Show(const MessageBoxRequest& r) override {
    // The runtime's order of windows and, without a window manager, its edge.
    internal::InstallEventFilter();
    QMessageBox box;
    FreshKeysOnly keys(&box);
    box.setWindowTitle(r.process == kHost ? QStringLiteral("Image Host")
                                          : QStringLiteral("Vexmoor PRO"));
    // Broken into lines here, a long path without blanks among them: the box's own wrapping
    // breaks only between words, and a longer word widens the box past its text.
    box.setText(internal::WrappedLines(internal::Lines(r.text), box.font(), kTextWidth));
    box.setWindowModality(Qt::ApplicationModal);
    box.setProperty(internal::kProcessProperty, Q(r.process));
    std::vector<QPushButton*> buttons;
    for (size_t i = 0; i < r.buttons.size(); ++i) {
      QPushButton* b = box.addButton(Q(r.buttons[i]), QMessageBox::AcceptRole);
      buttons.push_back(b);
      if (static_cast<int>(i) == r.defaultButton) box.setDefaultButton(b);
      if (static_cast<int>(i) == r.cancelButton) box.setEscapeButton(b);
    }
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
      if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return r.cancelButton >= 0 ? r.cancelButton : r.defaultButton;
  }
  static constexpr const char* kHost = "8BIM";
  static constexpr int kTextWidth = 420;  // within the width a message box keeps to
};

QString NameFilter(const FileType& t) {
  QStringList patterns;
  for (const QString& e : Q(t.Extensions).split(';', Qt::SkipEmptyParts))
    patterns << "*" + (e.startsWith('.') ? e : "." + e);
  return Q(t.Name) + " (" + patterns.join(' ') + ")";
}

// Qt's own file dialog reads a typed name that holds double quotes as a list of quoted names
// (my "quoted" title.psd gives the file quoted). A save names one file: the whole name typed
// is the name written.
class SaveFileDialog : public QFileDialog {
 public:
  std::string chosen;

  void accept() override {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = edit ? edit->text() : QString();
    if (acceptMode() != AcceptSave || !typed.contains(u'"')) {
      QFileDialog::accept();
      return;
    }
    const QString path = QDir::isAbsolutePath(typed) ? typed : directory().absoluteFilePath(typed);
    const QFileInfo info(path);
    if (info.isDir()) {
      setDirectory(path);
      edit->clear();
      return;
    }
    if (info.exists() && !testOption(DontConfirmOverwrite) &&
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      return;
    chosen = path.toStdString();
    QDialog::accept();
  }
};

class DesktopFileDialogs : public FileDialogService {
 public:
  std::string Show(const FileDialogRequest& r) override {
    internal::InstallEventFilter();
    SaveFileDialog dialog;
    dialog.setProperty(internal::kProcessProperty, Q(r.process));
    dialog.setWindowTitle(Q(r.prompt));
    QStringList filters;
    for (const FileType& t : r.types) filters << NameFilter(t);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!r.folder.empty()) dialog.setDirectory(Q(r.folder));
    switch (r.kind) {
      case FileDialogRequest::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
      case FileDialogRequest::Save:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(Q(r.defaultName));
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.asksToReplace);
        break;
      case FileDialogRequest::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    if (!dialog.chosen.empty()) return dialog.chosen;
    if (dialog.selectedFiles().isEmpty()) return {};
    const std::string path = dialog.selectedFiles().first().toStdString();
    return r.kind == FileDialogRequest::Folder ? WithSlash(path) : path;
  }
};

class DesktopColorPicker : public ColorPickerService {
 public:
  bool Pick(const std::string& prompt, Color& color) override {
    QColorDialog dialog(QColor(color.r, color.g, color.b));
    dialog.setProperty(internal::kProcessProperty, Q(kThisCreator));
    dialog.setWindowTitle(Q(prompt));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QColor c = dialog.selectedColor();
    if (!c.isValid()) return false;
    color = {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
             static_cast<uint8_t>(c.blue())};
    return true;
  }
};

ServiceSlot<MessageBoxService> gMessages{
    []() -> MessageBoxService* { return new DesktopMessageBoxes; }};
ServiceSlot<FileDialogService> gFiles{
    []() -> FileDialogService* { return new DesktopFileDialogs; }};
ServiceSlot<ColorPickerService> gColors{
    []() -> ColorPickerService* { return new DesktopColorPicker; }};
std::vector<FileType> gTypes;
// The folder last chosen for each purpose, for the next dialog of that purpose.
std::map<std::string, std::string> gChosenFolders;

std::string Purpose(const FileDialogRequest& r) {
  std::string purpose = r.process + (r.kind == FileDialogRequest::Folder ? "|folder|" : "|file|");
  if (r.kind == FileDialogRequest::Folder) return purpose + r.prompt;
  for (const FileType& t : r.types) purpose += t.Name + ";";
  return purpose;
}

// The folder a dialog starts in: the one asked for, else the one chosen last for its purpose,
// else the home folder; only one that is there.
std::string StartFolder(const FileDialogRequest& r) {
  for (const std::string& folder : {r.folder, gChosenFolders[Purpose(r)]})
    if (!folder.empty() && FolderExists(folder)) return WithSlash(folder);
  return WithSlash(QDir::homePath().toStdString());
}

MessageBoxService& Messages() {
  return gMessages.Get();
}

FileDialogService& Files() {
  return gFiles.Get();
}

}  // namespace

MessageBoxService* SetMessageBoxService(MessageBoxService* service) {
  return gMessages.Install(service);
}

void MsgBox(const std::string& text) {
  MessageBoxRequest r;
  r.text = text;
  ShowMessageBox(r);
}

int ShowMessageBox(const MessageBoxRequest& request) {
  int answer;
  {
    ModalScope modal;
    answer = Messages().Show(request);
  }
  const bool valid = answer >= 0 && answer < static_cast<int>(request.buttons.size());
  NotifyRuntime(RuntimeEvent::MessageShown, request.text, valid ? request.buttons[answer] : "");
  return answer;
}

void RegisterFileType(const FileType& type) {
  for (const FileType& t : gTypes)
    if (StrEq(t.Name, type.Name)) return;
  gTypes.push_back(type);
}

const std::vector<FileType>& RegisteredFileTypes() {
  return gTypes;
}

FileDialogService* SetFileDialogService(FileDialogService* service) {
  return gFiles.Install(service);
}

std::string ShowFileDialog(const FileDialogRequest& request) {
  FileDialogRequest asked = request;
  asked.folder = StartFolder(request);
  std::string answer;
  {
    ModalScope modal;
    answer = Files().Show(asked);
  }
  if (!answer.empty()) {
    const std::string folder = request.kind == FileDialogRequest::Folder
                                   ? answer
                                   : answer.substr(0, answer.find_last_of('/') + 1);
    if (!folder.empty()) gChosenFolders[Purpose(request)] = WithSlash(folder);
  }
  NotifyRuntime(RuntimeEvent::FileDialogShown, request.prompt, answer);
  return answer;
}

void ForgetChosenFolders() {
  gChosenFolders.clear();
}

ColorPickerService* SetColorPickerService(ColorPickerService* service) {
  return gColors.Install(service);
}

bool SelectColor(Color& color, const std::string& prompt) {
  bool picked;
  {
    ModalScope modal;
    picked = gColors.Get().Pick(prompt, color);
  }
  NotifyRuntime(
      RuntimeEvent::ColorPickerShown, prompt,
      picked ? FormatInt(color.r) + "," + FormatInt(color.g) + "," + FormatInt(color.b) : "");
  return picked;
}

std::string GetOpenFile(const std::vector<FileType>& types, const std::string& prompt) {
  FileDialogRequest r;
  r.kind = FileDialogRequest::Open;
  r.types = types;
  r.prompt = prompt;
  return ShowFileDialog(r);
}

std::string GetSaveFile(const std::string& prompt, const std::string& defaultName,
                        const std::vector<FileType>& types, const std::string& folder) {
  FileDialogRequest r;
  r.kind = FileDialogRequest::Save;
  r.prompt = prompt;
  r.defaultName = defaultName;
  r.types = types;
  r.folder = folder;
  return ShowFileDialog(r);
}

std::string SelectFolder(const std::string& prompt, const std::string& folder) {
  FileDialogRequest r;
  r.kind = FileDialogRequest::Folder;
  r.prompt = prompt;
  r.folder = folder;
  return ShowFileDialog(r);
}

}  // namespace platform
