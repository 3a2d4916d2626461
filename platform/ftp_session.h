#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// FTP sessions: one session uploads one local file into a server folder, or deletes a list of
// names there. A session reports what it does to its status sink: step texts, the commands it
// sends (the password withheld), bytes sent, and exactly one final report per session,
// Successful_FTP or Error_FTP. The first step report of StartPutFile and of StartDeleteFile and
// the report of EndFTPSession run inside the caller, before the call returns; every other report
// arrives later on the event loop, between handlers, inside the runtime's handler guard. Nothing
// is reported after a session has ended (except EndFTPSession's own report, made each time it is
// called). The transfer itself runs off the event loop.
namespace platform {

class FTPSessionClass;

// The receiver of a session's reports. The program derives its sink from this class and installs
// a factory with SetFTPStatusFactory; every session makes its own sink with it: one when it is
// made, a fresh one (replacing the first) when SetStatusReporting(true) is called.
class FTPStatusClass {
 public:
  virtual ~FTPStatusClass() = default;
  virtual void Error_FTP(const std::string& message) = 0;
  virtual void Progress_FTP(int64_t bytes) = 0;
  virtual void Successful_FTP(const std::string& message) = 0;
  virtual void Response_FTP(const std::string& text) = 0;
  virtual void Status_FTP(const std::string& message) = 0;
  // The session that reports to this sink.
  FTPSessionClass* session = nullptr;
};

// Opens the FTP module unless it is open, as a session's start does. Throws LibraryError
// (platform/modules.h) when the system cannot load it: a delivery asks first, so that a library
// missing is said before anything is written.
void OpenFTPModule();

using FTPStatusFactory = std::function<std::unique_ptr<FTPStatusClass>(FTPSessionClass& session)>;
// Installed once at start-up (and by tests). Without a factory a session reports to no one.
void SetFTPStatusFactory(FTPStatusFactory factory);

// The completion texts, and the reason a cancel gives.
inline constexpr const char* kFtpTransferComplete = "File Transfer Complete.";
inline constexpr const char* kFtpFileDeleted = "File has been deleted.";
inline constexpr const char* kFtpCancelledByUser = "Session cancelled by user.";

class FTPSessionClass {
 public:
  FTPSessionClass();
  ~FTPSessionClass();  // ends a running transfer without a report
  FTPSessionClass(const FTPSessionClass&) = delete;
  FTPSessionClass& operator=(const FTPSessionClass&) = delete;

  // Server: an IP address or a host name, optionally with ":port" (21 otherwise).
  void SetLoginInfo(const std::string& server, const std::string& login,
                    const std::string& password);
  // The server folder. A path starting with "/" is absolute; otherwise it is relative to the
  // login's home folder. Empty: the home folder.
  void SetServerDirectoryPathName(const std::string& path);
  // The local file to upload; its name is added to the session's list of names and is the name
  // the file is stored under. The upload goes to the server under PartName() and is renamed
  // to the file's own name once it is whole; a failed upload reports its error at once and
  // deletes its part behind it, over a fresh connection (CleaningUp() says whether that still
  // runs; destroying the session stops it). An upload that was ended (EndFTPSession, or the
  // session destroyed) leaves the part to its caller: PartMayBeOnServer() says whether there
  // can be one.
  //
  // Once the file is whole, the step that puts it in place (and deletes the earlier file first,
  // where the server will not rename onto a name that exists) is not stopped: PuttingInPlace()
  // says it has begun (and stays true); EndFTPSession and destroying the session then wait for
  // it. Its failure deletes the parts whose earlier file is still there, and keeps one whose
  // earlier file is gone (the message names it).
  void SetLocalFolderItem(const std::string& filePath);
  const std::string& PartName() const;
  bool PartMayBeOnServer() const;
  bool PuttingInPlace() const;
  // Files that must take their names together (a production file and its alpha file) go in
  // several sessions: each but the last keeps its file whole under its part name (KeepAsPart),
  // and the last is given those parts (PlaceWithIt, in order) and, once its own file is whole,
  // renames them and then its own, one after the other. Until that step a failure of the last
  // deletes those parts with its own; a cancel leaves them to the caller.
  void KeepAsPart();
  void PlaceWithIt(const std::string& part, const std::string& name);
  void SetStatusReporting(bool on);
  bool PassiveMode = true;
  // Seconds the server may stay silent before the session fails (connect and transfer). While
  // a file goes, silence is no byte leaving: the data still leaving the socket's buffers is
  // progress, and the file's end is given (and the server's reply awaited) once it has left.
  int TimeoutSeconds = 30;

  void StartPutFile();
  void AddFileName(const std::string& remoteName);
  void StartDeleteFile();
  // Ends the session with `reason`: reported at once through Successful_FTP when it is one of
  // the completion texts, else through Error_FTP; then the session stops (a running transfer is
  // aborted; nothing else is reported).
  void EndFTPSession(const std::string& reason);

  bool Running() const;
  // After a failed upload's error: its part is still being deleted on the server.
  bool CleaningUp() const;
  // Waits at most `milliseconds` for the transfer (and a failed upload's clean-up) to be over,
  // its final report left unmade while the event loop does not run; true when it is over (or
  // never started).
  bool WaitForWork(int milliseconds);
  FTPStatusClass* Sink() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> d_;
};

}  // namespace platform
