#pragma once
// One run of an FTP session, as the session (platform/ftp_session.cpp, on the event loop) and
// the FTP module that carries it out with libcurl (platform/ftp/, on a worker thread of the
// session's) share it. Names none of libcurl's types.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform::ftp {

enum class ReportKind { Status, Response, Progress, Error, Successful };
// The byte count of a progress report that reports the count when it runs.
constexpr int64_t kLatestCount = -1;

// One run of a session: what the worker needs, and what it shares with the event loop.
struct Job {
  // Set before the worker starts; read-only afterwards.
  bool put = true;
  std::string url, login, password, localPath, name, host;
  std::string server;              // as the user gave it, with its port: how messages name it
  std::string folderUrl;           // the folder's address, ending with "/"
  std::string part;                // the name an upload has until it is whole
  std::vector<std::string> names;  // to delete
  // The files an upload puts in place once it is whole, in this order: the parts earlier
  // sessions left whole (KeepAsPart), then its own part (none when it is kept as a part too).
  struct Placement {
    std::string part, name;
    bool placed = false;          // the part has taken its name
    bool earlierDeleted = false;  // the earlier file of that name was deleted
    bool deleteTried = false;     // the rename was refused, and the earlier file asked to go
    bool keptAside = false;  // the earlier file waits under AsideName(part) for the group's end
  };
  std::vector<Placement> places;
  // A single file takes its name on the transfer's own connection, right after it is whole.
  bool placeInTransfer = false;
  bool passive = true;
  int timeoutSeconds = 30;
  std::function<void(ReportKind, std::string, int64_t)> post;  // the worker's way to report

  // Shared between the threads.
  std::atomic<bool> abort{false};
  std::atomic<int64_t> sent{0};
  std::atomic<bool> progressPosted{false};
  std::atomic<bool> partSent{false};    // STOR of the part asked for: it may be on the server
  std::atomic<bool> cleaningUp{false};  // the part is being deleted behind the error
  // The files are whole and are being put in place: no cancel stops that step, which replaces
  // earlier files (a stopped one could leave a name empty, or a pair half new). A cancel and
  // the start of the step are decided under the mutex, one before the other.
  std::atomic<bool> placing{false};
  std::mutex placingMutex;
  // Set when the worker's run is over.
  std::mutex doneMutex;
  std::condition_variable doneSignal;
  bool done = false;

  // The FTP module's own state of the run (its library's), made by Prepare before the worker
  // starts and let go by Release with the job.
  void* worker = nullptr;

  // The event loop's own.
  bool ended = false;
  int64_t reported = -1;

  ~Job();
};

inline void Post(Job& job, ReportKind kind, std::string text, int64_t bytes = 0) {
  job.post(kind, std::move(text), bytes);
}

inline std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// What the FTP module does. Its one instance comes from its entry (platform/module_entry.h).
class Transfer {
 public:
  virtual ~Transfer() = default;
  // Readies the job's transfer (the library's own state); before the worker starts.
  virtual void Prepare(Job& job) = 0;
  // The worker's whole run: the transfer, then its one final report.
  virtual void Run(Job& job) = 0;
  // Wakes a running transfer, so that it sees at once that it is to stop.
  virtual void Wake(Job& job) = 0;
  // Lets go of what Prepare made.
  virtual void Release(Job& job) = 0;
};

}  // namespace platform::ftp
