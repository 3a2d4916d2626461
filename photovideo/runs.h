#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "photovideo/conversion.h"
#include "platform/folder_items.h"

// The Photo-Video runs over the script bridge: the open document at once, or every picture of a
// folder (and of its sub-folders) into a destination folder. The window supplies its settings
// and choices; everything here reads them at the moment of use.
namespace p2v {

// The window's settings as they stand when they are asked for.
using SettingsReader = std::function<Settings()>;

// What RUN is asked to do.
struct RunChoice {
  bool runfolder = false;   // "Run on folder"
  bool subfolders = false;  // "Include sub folders"
  std::string source;       // the source folder's path; "" while none is chosen
  std::string destination;  // the destination folder's path; "" while none is chosen
};

inline constexpr const char* kNoSourceMessage = "Please select a source folder.";
inline constexpr const char* kNoDestinationMessage = "Please select a destination folder.";
inline constexpr const char* kNoDocumentMessage =
    "There are no open documents.  Please open a photo before continuing or batch process a "
    "folder of images.";
inline constexpr const char* kSameFolderMessage =
    "The destination folder is the source folder.  The converted pictures would replace the "
    "originals: please select another destination folder.";
inline constexpr const char* kInsideSourceMessage =
    "The destination folder lies inside the source folder.  With \"Include sub folders\" the "
    "converted pictures would be converted again: please select a destination folder outside "
    "the source folder.";
inline constexpr const char* kSourceMissingMessage =
    "The source folder cannot be found.  Please select it again.";
inline constexpr const char* kDestinationMissingMessage =
    "The destination folder cannot be found.  Please select it again.";
// The first line of the message that names the items a folder run passed over.
inline constexpr const char* kSkippedHeading = "These items were not converted:";
// At most this many items are named; the rest are counted.
inline constexpr size_t kSkippedListed = 15;

// Converts the open document with these settings; no check, no message.
void QuickRun(const Settings& settings);

// Told before each file of a folder run is opened: how many files came before it, and its
// name within the source folder; told once more with an empty name when the walk is over,
// before the message on the items passed over.
using FileProgress = std::function<void(int before, const std::string& name)>;

// RUN: the open document, or a folder run. True when a conversion or a folder run took place,
// false when a message was shown instead.
bool Run(const SettingsReader& settings, const RunChoice& choice,
         const FileProgress& progress = {});

// One folder run: its walks, one file at a time, and the items it passed over.
class Batch {
 public:
  Batch(SettingsReader settings, std::string source, std::string destination);

  // The folder's own files, from the last to the first; ends at once when Esc stops a file.
  void OpenFiles(const std::string& folder);
  // A file, or a folder with everything inside it, depth first, each folder from its last item
  // to its first; a held Esc ends every level.
  void OpenFileswithSubFolders(const platform::FolderItem& item);
  // Notes the files the walk will convert (the source folder's own, or with `subfolders` those
  // of every folder inside it too), so that no output written through a link replaces one, and
  // the host can be told which come next, across folders.
  void NoteSources(bool subfolders);
  // Opens, converts, saves into the destination and closes one file; false when Esc is down.
  bool runfrombatch(const std::string& path, const std::string& name);

  // One line per item passed over: its name within the source folder and why.
  const std::vector<std::string>& Skipped() const { return skipped_; }
  // The message naming them, "" when there is none.
  std::string SkippedMessage() const;

  FileProgress progress;
  // How many files the walks have come to so far.
  int Files() const { return files_; }

 private:
  std::string Within(const std::string& path) const;
  void Skip(const std::string& path, const std::string& why);
  // Tells the host the file opened next and those the walk comes to after it, each with its
  // conversion and its save, so that it may convert them meanwhile.
  void TellComing(const std::string& path, const std::string& name, const Settings& settings);
  bool ReadFolder(const std::string& folder, std::vector<platform::FolderItem>& items);
  struct Source {
    std::string path, name;
  };
  // Notes the folder's sources; gives them in the walk's order.
  std::vector<Source> NoteSourcesIn(const std::string& folder, bool subfolders);
  // The source that writing `target` would replace (its path), or nullptr.
  const std::string* SourceAt(const std::string& target) const;

  SettingsReader settings_;
  std::string source_;
  std::string destination_;
  std::vector<std::string> skipped_;
  std::vector<Source> walk_;  // the run's files in the walk's order, as noted before it
  size_t next_ = 0;           // where the walk is in it
  // The run's sources by the file they are on disk, and by their path with links resolved.
  std::map<std::string, std::string> sourceFiles_, sourcePaths_;
  int files_ = 0;
};

// Whether the Esc key is down now, whichever window has the focus.
bool EscapeDown();

}  // namespace p2v
