#include "photovideo/runs.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/file_items.h"
#include "platform/folders.h"
#include "platform/keyboard.h"
#include "platform/script_runtime.h"
#include "platform/text.h"
#include "save/production_files.h"
#include "scripts/bridge.h"

namespace p2v {

namespace {

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The host's reason for a file, worded about the item the closing message names: its own
// path at the start becomes "it".
std::string AboutTheFile(const std::string& reason, const std::string& path) {
  const std::string quoted = "\"" + path + "\" ";
  if (reason.compare(0, quoted.size(), quoted) == 0) return "it " + reason.substr(quoted.size());
  return reason;
}

// Opens the file in front; "" when it opened, else why not. Asked as a query, opendoc raises
// the host's reason when the file did not open (an engine that only answers says "0"). Nothing
// else may then touch the document in front, which is not the file's.
std::string OpenDocument(const std::string& path) {
  static const int32_t number = scripts::FindByName("opendoc")->number;
  try {
    if (scripts::RunScript(number, scripts::Kind::Query, {path}) != "0") return {};
  } catch (const platform::RuntimeError& e) {
    return AboutTheFile(e.what(), path);
  }
  return "it could not be opened.";
}

// Closes the front document without writing anything: the save script closes it whatever
// happens to its file, and with no file name it writes none.
void CloseUnsaved() {
  try {
    closewithsave({std::string()});
  } catch (const platform::RuntimeError&) {
    // "No file name was given for the save." is what it says; the document is closed.
  }
}

bool Inside(const std::string& inner, const std::string& outer) {
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
         (outer == "/" || inner[outer.size()] == '/');
}

// The refusal of a destination that would lose or re-convert pictures, or of a folder that has
// gone since it was chosen; "" when the run may go on.
std::string FolderRefusal(const RunChoice& choice) {
  const std::string source = platform::ResolvedPath(choice.source);
  const std::string destination = platform::ResolvedPath(choice.destination);
  if (platform::ItemAt(source).kind != platform::FolderItem::Folder) return kSourceMissingMessage;
  if (platform::ItemAt(destination).kind != platform::FolderItem::Folder)
    return kDestinationMissingMessage;
  if (source == destination) return kSameFolderMessage;
  if (choice.subfolders && Inside(destination, source)) return kInsideSourceMessage;
  return {};
}

}  // namespace

bool EscapeDown() {
  return platform::Keyboard::AsyncKeyDown(platform::key::kEscape);
}

void QuickRun(const Settings& settings) {
  photovideo(ConversionParams(settings));
}

bool Run(const SettingsReader& settings, const RunChoice& choice, const FileProgress& progress) {
  const bool documentOpen = chkopndoc({}) != "0";
  if (documentOpen && !choice.runfolder) {
    photovideo(ConversionParams(settings()));
    return true;
  }
  if (!choice.runfolder) {
    platform::MsgBox(kNoDocumentMessage);
    return false;
  }
  if (choice.source.empty()) {
    platform::MsgBox(kNoSourceMessage);
    return false;
  }
  if (choice.destination.empty()) {
    platform::MsgBox(kNoDestinationMessage);
    return false;
  }
  if (const std::string refusal = FolderRefusal(choice); !refusal.empty()) {
    platform::MsgBox(refusal);
    return false;
  }
  // The folder the user chose is walked even when it was reached through a link; links inside
  // it are never followed.
  const std::string source = platform::ResolvedPath(choice.source);
  Batch batch(settings, source, choice.destination);
  batch.progress = progress;
  {
    // However the walk ends, the host is told that no more files are coming, before the end
    // message waits for the user: what the host kept for the run goes back at once.
    struct EndReadAhead {
      ~EndReadAhead() { platform::ScriptReadAhead({}); }
    } endReadAhead;
    batch.NoteSources(choice.subfolders);
    if (choice.subfolders)
      batch.OpenFileswithSubFolders(platform::ItemAt(source));
    else
      batch.OpenFiles(source);
  }
  if (progress) progress(batch.Files(), "");
  if (const std::string message = batch.SkippedMessage(); !message.empty())
    platform::MsgBox(message);
  return true;
}

Batch::Batch(SettingsReader settings, std::string source, std::string destination)
    : settings_(std::move(settings)),
      source_(WithoutSlash(std::move(source))),
      destination_(std::move(destination)) {}

bool Batch::ReadFolder(const std::string& folder, std::vector<platform::FolderItem>& items) {
  if (platform::FolderItems(folder, items)) return true;
  Skip(WithoutSlash(folder), "the folder could not be read.");
  return false;
}

void Batch::NoteSources(bool subfolders) {
  sourceFiles_.clear();
  sourcePaths_.clear();
  walk_ = NoteSourcesIn(source_, subfolders);
  next_ = 0;
}

std::vector<Batch::Source> Batch::NoteSourcesIn(const std::string& folder, bool subfolders) {
  std::vector<platform::FolderItem> items;
  if (!platform::FolderItems(folder, items)) return {};  // the walk names it
  std::vector<std::vector<Source>> walks(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const platform::FolderItem& item = items[i];
    if (item.kind == platform::FolderItem::File && item.visible) {
      sourcePaths_.emplace(platform::ResolvedPath(item.path), item.path);
      if (const std::string file = platform::FileIdentity(item.path); !file.empty())
        sourceFiles_.emplace(file, item.path);
      walks[i] = {{item.path, item.name}};
    } else if (subfolders && item.kind == platform::FolderItem::Folder) {
      walks[i] = NoteSourcesIn(item.path, true);
    }
  }
  // In the walk's order: from the last item to the first, a folder's files where it stands.
  std::vector<Source> walk;
  for (size_t i = items.size(); i-- > 0;) walk.insert(walk.end(), walks[i].begin(), walks[i].end());
  return walk;
}

const std::string* Batch::SourceAt(const std::string& target) const {
  if (const std::string file = platform::FileIdentity(target); !file.empty()) {
    if (const auto found = sourceFiles_.find(file); found != sourceFiles_.end())
      return &found->second;
  }
  const auto found = sourcePaths_.find(platform::ResolvedPath(target));
  return found != sourcePaths_.end() ? &found->second : nullptr;
}

void Batch::OpenFiles(const std::string& folder) {
  // The items are listed once, when the walk starts: files the batch saves into a folder being
  // walked are not taken up again.
  std::vector<platform::FolderItem> items;
  if (!ReadFolder(folder, items)) return;
  for (size_t i = items.size(); i >= 1; --i) {
    const platform::FolderItem& item = items[i - 1];
    if (item.kind != platform::FolderItem::File || !item.visible) continue;
    if (!runfrombatch(item.path, item.name)) return;
  }
}

void Batch::OpenFileswithSubFolders(const platform::FolderItem& item) {
  if (item.kind == platform::FolderItem::File && item.visible) {
    runfrombatch(item.path, item.name);
    return;
  }
  // Invisible folders are entered; links to folders never are, so no walk can go round.
  if (item.kind != platform::FolderItem::Folder) return;
  std::vector<platform::FolderItem> items;
  if (!ReadFolder(item.path, items)) return;
  for (size_t i = items.size(); i >= 1; --i) {
    if (EscapeDown()) return;
    OpenFileswithSubFolders(items[i - 1]);
  }
}

void Batch::TellComing(const std::string& path, const std::string& name, const Settings& settings) {
  // More than the host works on at once, so that its threads never wait for the next hint.
  constexpr size_t kNoted = 32;
  static const int32_t convert = scripts::FindByName("photovideo")->number;
  static const int32_t save = scripts::FindByName("closewithsave")->number;
  static const int32_t saveAlpha = scripts::FindByName("closewithsavealpha")->number;
  const platform::ScriptRun conversion =
      scripts::RunOf(convert, scripts::Kind::Procedure, ConversionParams(settings));
  std::vector<platform::ComingFile> coming;
  auto add = [&](const std::string& file, const std::string& as) {
    const platform::ScriptRun saving =
        scripts::RunOf(settings.alpha ? saveAlpha : save, scripts::Kind::Procedure,
                       {platform::JoinPath(destination_, as)});
    coming.emplace_back(file, std::vector<platform::ScriptRun>{conversion, saving});
  };
  add(path, name);
  // The file is where the walk is, unless a folder changed since the sources were noted: then
  // only the file itself is told.
  const size_t end = std::min(walk_.size(), next_ + kNoted);
  size_t at = next_;
  while (at < end && walk_[at].path != path) ++at;
  if (at < end) {
    next_ = at + 1;
    for (size_t i = next_; i < walk_.size() && coming.size() < kNoted; ++i)
      add(walk_[i].path, walk_[i].name);
  }
  platform::ScriptReadAhead(coming);
}

bool Batch::runfrombatch(const std::string& path, const std::string& name) {
  if (EscapeDown()) return false;
  if (progress) progress(files_, Within(path));
  ++files_;
  const std::string target = platform::JoinPath(destination_, name);
  // A link in the destination may lead to the picture itself: its frame must not replace it.
  if (platform::SameFile(target, path)) {
    Skip(path, "its frame would be saved over it.");
    return true;
  }
  // So may a link, or a second name of a file, lead to another picture of the run: done or
  // still to come, it would be lost.
  if (const std::string* source = SourceAt(target)) {
    Skip(path,
         "its frame would be saved over " + Within(*source) + ", another picture of this run.");
    return true;
  }
  // Nor may it lead to the file of a document open in the host, which someone works on.
  if (const std::string open = save::OpenDocumentFileAt(target); !open.empty()) {
    Skip(path, "its frame would be saved over the open document's own file \"" + open + "\".");
    return true;
  }
  // While this file is converted and saved, the host may convert the next ones.
  const Settings settings = settings_();
  TellComing(path, name, settings);
  if (const std::string why = OpenDocument(path); !why.empty()) {
    Skip(path, why);
    return true;
  }
  bool converted = false;
  try {
    photovideo(ConversionParams(settings));
    converted = true;
    // The save script closes the document whether its file could be written or not, so
    // nothing of a failed item stays open (or in memory), and its original is never written.
    if (settings.alpha)
      closewithsavealpha({target});
    else
      closewithsave({target});
  } catch (const platform::RuntimeError& e) {
    Skip(path, AboutTheFile(e.what(), path));
    if (!converted) CloseUnsaved();
  }
  return true;
}

std::string Batch::Within(const std::string& path) const {
  const std::string root = platform::JoinPath(source_, "");
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0)
    return path.substr(root.size());
  return path;
}

void Batch::Skip(const std::string& path, const std::string& why) {
  // A name may hold a line end: written out, it cannot split its line of the message.
  skipped_.push_back(platform::EscapeControlCharacters(Within(path) + ": " + why));
}

std::string Batch::SkippedMessage() const {
  if (skipped_.empty()) return {};
  std::string text = kSkippedHeading;
  const size_t listed = std::min(skipped_.size(), kSkippedListed);
  for (size_t i = 0; i < listed; ++i) text += "\r" + skipped_[i];
  if (skipped_.size() > listed)
    text +=
        "\rand " + platform::FormatInt(static_cast<long long>(skipped_.size() - listed)) + " more.";
  return text;
}

}  // namespace p2v
