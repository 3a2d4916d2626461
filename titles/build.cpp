/*
 * Turns title rows into files: it checks that the build may start, works out every file name, asks
 * about replacements, and only then touches the document. For each row it sends the values to the
 * text layers and saves, so a file shows the row sent just before it. RunBuild puts the outcome in
 * a BuildReport and shows the messages for refusals and failures itself. Names are computed once,
 * so the files asked about are the files written.
 */
#include "titles/build.h"

#include <set>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/file_items.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "save/production_files.h"
#include "scripts/bridge.h"

namespace titles {

namespace {

std::string FilesWritten(int count) {
  if (count == 0) return "No file was written.";
  if (count == 1) return "1 file was written.";
  return platform::FormatInt(count) + " files were written.";
}

// The first check that refuses the build, as its message; empty when the build may start.
std::string RefusalBeforeBuild(const BuildJob& job) {
  if (chkopndoc({}) == "0")
    return "There is no open document to build the titles from.  Open the template and start "
           "Plinthwick again.";
  if (job.folder.empty()) return "No save folder is chosen.  Choose one with Select.";
  if (!platform::FolderExists(job.folder))
    return "The save folder \"" + job.folder + "\" does not exist.  Choose another with Select.";
  if (!platform::FolderWritable(job.folder))
    return "The save folder \"" + job.folder +
           "\" cannot be written to.  Choose another with Select.";
  // CheckFileFormat answers "OK" or the text to show, so any other answer is passed on as the
  // refusal.
  const std::string size =
      CheckFileFormat(job.save.exportSize, job.docwidth, job.docheight, job.docpar);
  if (size != "OK") return size;
  if (job.layers[0].empty() || job.layers[0] == kChooseCaption)
    return "Please select a layer name for the first column before proceeding";
  return {};
}

// Asks once when the build would replace files that exist or write one name twice; answers
// whether to go on.
bool ReplaceAllowed(const std::vector<RowFileNames>& names, bool& asked) {
  int existing = 0, repeated = 0;
  // Paths met so far in this build. A path met again counts as repeated and is not looked up on
  // disk a second time: two rows that both give "Ann.tga" make one repeat and at most one existing
  // file.
  std::set<std::string> seen;
  for (const RowFileNames& row : names) {
    for (const std::string* path : {&row.alpha, &row.main}) {
      // The alpha path is empty when no separate alpha file is written.
      if (path->empty()) continue;
      if (!seen.insert(*path).second) {
        ++repeated;
        continue;
      }
      existing += platform::FileExists(*path);
    }
  }
  if (existing == 0 && repeated == 0) return true;
  std::string text;
  if (existing == 1) text = "1 file of this build already exists in the save folder.";
  if (existing > 1)
    text = platform::FormatInt(existing) + " files of this build already exist in the save folder.";
  if (repeated > 0) {
    if (!text.empty()) text += "\r";
    text += repeated == 1 ? std::string(
                                "1 row would write a file of the same name as an earlier "
                                "row, and only the last of them would be kept.")
                          : platform::FormatInt(repeated) +
                                " rows would write files of the same names as earlier rows, and "
                                "only the last of each would be kept.";
  }
  text += "\rReplace them?";
  asked = true;
  platform::MessageBoxRequest ask;
  ask.text = text;
  ask.buttons = {"Replace", "Cancel"};
  // Buttons count from 0, so 1 makes Cancel the answer to both Return and Esc, and only an
  // explicit 0 replaces files.
  ask.defaultButton = 1;
  ask.cancelButton = 1;
  return platform::ShowMessageBox(ask) == 0;
}

}  // namespace

BuildReport RunBuild(const BuildJob& job, const std::function<void(int done, int total)>& progress,
                     const std::function<void()>& redraw) {
  BuildReport report;
  const std::string refusal = RefusalBeforeBuild(job);
  if (!refusal.empty()) {
    platform::MsgBox(refusal);
    report.refused = true;
    return report;
  }
  const int n = static_cast<int>(job.rows.size());
  NamingOptions naming;
  naming.folder = job.folder;
  naming.docname = job.docname;
  naming.extension = BuildExtension(job.fileTypeText);
  naming.sequenceNames = job.sequenceNames;
  // Without an alpha to save, the separate-files choice has no effect and no alpha names are made.
  naming.separateAlpha = job.save.separateFiles && AlphaWillBeSaved(job.save);
  std::vector<RowFileNames> names;
  for (int i = 0; i < n; ++i) names.push_back(RowNames(naming, i, job.rows[i][0]));
  for (const RowFileNames& row : names) {
    // A build must not write over the file of an open document. All rows are checked first, so one
    // such name refuses the build before anything is written.
    const std::string open = save::OpenDocumentFileAmong({row.main, row.alpha}, !row.alpha.empty());
    if (!open.empty()) {
      platform::MsgBox(save::OwnFileMessage(open));
      report.refused = true;
      return report;
    }
  }
  bool asked = false;
  if (!ReplaceAllowed(names, asked)) {
    report.cancelled = true;
    return report;
  }
  // Only an answered question can have covered the windows, so a build that asked nothing skips
  // the redraw.
  if (asked && redraw) redraw();
  for (int i = 0; i < n; ++i) {
    // Read between rows only: a row that has begun is finished, and the files already written
    // stay.
    if (platform::Keyboard::AsyncKeyDown(platform::key::kEscape)) {
      report.escaped = true;
      break;
    }
    for (size_t k = 0; k < job.layers.size(); ++k) sndtxttolyr({job.layers[k], job.rows[i][k]});
    std::string failure;
    try {
      if (SaveRowFiles(job.save, names[i], report.filesWritten) !=
          VXMModule::ExportOutcome::Written)
        failure = "the file could not be saved.";
    } catch (const platform::RuntimeError& e) {
      failure = e.what();
    }
    // The first failed save ends the build. The message counts rows from 1, so a failure at i = 2
    // is reported as row 3, along with the number of files written until then.
    if (!failure.empty()) {
      report.failed = true;
      platform::MsgBox("The build stopped at row " + platform::FormatInt(i + 1) + ": " + failure +
                       "\r" + FilesWritten(report.filesWritten));
      break;
    }
    ++report.rowsDone;
    if (progress) progress(i + 1, n);
  }
  return report;
}

}  // namespace titles
