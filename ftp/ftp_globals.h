#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ftp_session.h"

// The state of the FTP delivery in progress. One delivery at a time: the save window's FTP
// save or a quick save to FTP starts it, the sessions' reports drive it to its end (status_sink.h).
namespace FTPGlobals {

// The upload session of the delivery (the latest one started), and the clean-up session of the
// last cancel.
inline std::unique_ptr<platform::FTPSessionClass> FTPSession;
inline std::unique_ptr<platform::FTPSessionClass> DeleteSession;
// The favourite chosen last: loaded by the save window's popup or by quick save. A delivery
// takes its own copy when it starts (ftp::Delivery), so a later choice changes nothing there.
inline std::string FTPServer;
inline std::string FTPServerPath;
inline std::string FTPLoginID;
inline std::string FTPPassword;
// The default favourite's name, for the FTP Status window's title.
inline std::string FTPName;
// The file being sent (1 the production file, 2 its separate alpha file) and how many there are.
inline int32_t FTPTotalFiles = 0;
inline int32_t FTPCurrentFile = 0;
inline bool MYFTPCancelled = false;

// After a cancel: marks the delivery cancelled and starts the session that deletes from the
// server the files whose upload this delivery started. Its first step report is made before it
// returns.
void CleanUpFilesFTP();

}  // namespace FTPGlobals

namespace ftp {

// Where a delivery stands. Idle: none runs, and another may start.
enum class DeliveryPhase {
  Idle,
  Exporting,   // the production files are being written into the temporary folder
  Uploading,   // an upload session runs
  CleaningUp,  // a cancel's clean-up session runs
};

// What one delivery took when it started and what it has done since.
struct Delivery {
  DeliveryPhase phase = DeliveryPhase::Idle;
  // The favourite, taken once: the alpha file's upload and the clean-up go where the first
  // upload went, whatever the popup loads meanwhile.
  std::string server, path, login, password;
  // Where its reports show, fixed when it starts: the FTP Status window (quick save) or the
  // save window.
  bool quick = false;
  // The delivery's temporary files, deleted when it ends: the production file, then the
  // separate alpha file of a pair.
  std::vector<std::string> files;
  // The parts this delivery has left whole on the server, one for each of `files` from the
  // first: the production file of a pair, which takes its name only with its alpha file, and
  // which a cancel before that removes.
  std::vector<std::string> parts;
  // Set while "Cancel Transfer" ends the upload session, whose report then does not end the
  // delivery: its clean-up follows.
  bool cancelling = false;

  // The separate alpha file of a pair; empty for one file.
  std::string AlphaFile() const { return files.size() > 1 ? files[1] : std::string(); }
};

Delivery& CurrentDelivery();

// Whether a delivery runs, its clean-up included. No other may start meanwhile.
bool Delivering();
// Whether an upload of the delivery runs now, which "Cancel Transfer" may cancel.
bool UploadRunning();
// Whether the delivery's files, all whole on the server, are taking their names: no cancel
// stops that short step (it replaces the earlier files), and the delivery ends with it.
bool PuttingInPlace();
// Whether the delivery's reports show in the FTP Status window (else in the save window).
bool QuickDelivery();

// Starts an upload session of `localFile` with the delivery's favourite, as FTPSession; the
// session it replaces is kept alive until the next delivery starts, since its report may still
// be running. The file reaches the server under a part name and takes its own once whole; the
// files of a pair take theirs together, once the second is whole.
void StartUpload(const std::string& localFile);
// The upload of the production file of a pair has left it whole under `part`: it takes its
// name with the alpha file's.
void PartLeft(const std::string& part);
// After a cancel: starts the session that deletes what the delivery left on the server
// (reporting as any session, or quietly); false, with nothing started, when there is nothing.
bool StartCleanUp(bool reporting);
// The size of a file in bytes; 0 when it is missing.
int64_t FileSize(const std::string& path);
// Ends the delivery: its temporary files are deleted and another may start.
void EndDelivery();
// Deletes the delivery's temporary files that still exist.
void DeleteTemporaryFiles();
// Forgets the sessions of deliveries that have ended (never called inside a report).
void ReleaseEndedSessions();

// The temporary folder of this run, private to the user (mode 0700), made on first use; ends
// with "/". Empty when it cannot be made. It is marked as in use for as long as the run lasts.
std::string TemporaryFolder();
// Removes the temporary folders of this user's runs that have ended without removing theirs (a
// program killed during a delivery); a folder still in use is left alone. Called at start.
void RemoveLeftTemporaryFolders();
// Ends the running upload without a report and starts a quiet clean-up of what it had put on
// the server (quitting while a delivery runs); the temporary files are deleted.
void AbandonDelivery();
// Ends any session without a report, deletes the temporary files and the folder (at quit). A
// clean-up still running gets a few seconds to remove the partial files first.
void ReleaseAll();

}  // namespace ftp
