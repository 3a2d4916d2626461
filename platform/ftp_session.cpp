#include "platform/ftp_session.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/ftp_transfer.h"
#include "platform/modules.h"
#include "platform/runtime.h"

// A session runs its transfer on a worker thread of its own, in the FTP module
// (platform/ftp/). The worker never touches the session or its sink: it posts each report to the
// event loop, where the report runs (inside the dispatch guard, and only when no nested loop
// runs) if its session is still there and has not ended.

namespace platform {

namespace {

FTPStatusFactory& Factory() {
  static FTPStatusFactory factory;
  return factory;
}

// The receiver of the workers' posts in the event loop's thread. It goes with the application
// object; a worker that posts after that posts to no one.
class LoopPoster : public QObject {
 public:
  ~LoopPoster() override {
    std::lock_guard<std::mutex> lock(Mutex());
    Current() = nullptr;
  }
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static LoopPoster*& Current() {
    static LoopPoster* poster = nullptr;
    return poster;
  }
  // Made in the event loop's thread, before the first worker starts.
  static void Ensure() {
    std::lock_guard<std::mutex> lock(Mutex());
    if (!Current() && QCoreApplication::instance()) {
      Current() = new LoopPoster;
      Current()->setParent(QCoreApplication::instance());
    }
  }
  static void Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(Mutex());
    if (Current()) QMetaObject::invokeMethod(Current(), std::move(fn), Qt::QueuedConnection);
  }
};

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// One name of a path as it stands in an address: every byte but the unreserved ones as %XX.
std::string PercentEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool HasControlCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (c < 32 || c == 127) return true;
  return false;
}

// The server folder as the start of an address path. An absolute folder starts with "%2F", so
// that curl changes to "/x/y" and not to "x/y" below the login's home folder.
std::string FolderInAddress(const std::string& folder) {
  std::string out = !folder.empty() && folder[0] == '/' ? "%2F" : "";
  bool first = true;
  size_t start = 0;
  while (start <= folder.size()) {
    size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    const std::string part = folder.substr(start, end - start);
    if (!part.empty()) {
      if (!first) out += '/';
      out += PercentEncode(part);
      first = false;
    }
    start = end + 1;
  }
  return out;
}

bool IsHostCharacter(unsigned char c) {
  return IsUnreserved(c) || c >= 0x80;  // letters of international names pass to curl whole
}

std::string WithoutOuterSpaces(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// "host", "host:port", "1.2.3.4:21", "[::1]:21" or a bare IPv6 address. False when the text is
// not an address: nothing of it may change what the address says (no "/", "@", "?" ...).
bool SplitServer(std::string server, std::string& host, long& port) {
  server = WithoutOuterSpaces(std::move(server));
  port = 21;
  std::string portText;
  bool ipv6 = false;
  if (!server.empty() && server[0] == '[') {
    const size_t close = server.find(']');
    if (close == std::string::npos) return false;
    host = server.substr(1, close - 1);
    const std::string rest = server.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      portText = rest.substr(1);
    }
    ipv6 = true;
  } else {
    const size_t colon = server.find(':');
    if (colon != std::string::npos && server.find(':', colon + 1) != std::string::npos) {
      host = server;
      ipv6 = true;
    } else if (colon != std::string::npos) {
      host = server.substr(0, colon);
      portText = server.substr(colon + 1);
    } else {
      host = server;
    }
  }
  if (host.empty()) return false;
  for (unsigned char c : host)
    if (!(ipv6 ? (std::isxdigit(c) || c == ':' || c == '.') : IsHostCharacter(c))) return false;
  if (ipv6) host = "[" + host + "]";
  if (!portText.empty() || (server.size() && server.back() == ':')) {
    if (portText.empty() || portText.size() > 5) return false;
    for (char c : portText)
      if (c < '0' || c > '9') return false;
    port = std::stol(portText);
    if (port < 1 || port > 65535) return false;
  }
  return true;
}

std::string LeafName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name an upload has on the server until it is whole: beside the file's own name, marked
// as a part, and different at every upload, so that two uploads of one name never meet. A name
// that fits the servers' limit gives a part name that fits too: the stem is cut, at a whole
// UTF-8 character, where the mark would take it beyond.
std::string PartNameFor(const std::string& name) {
  static std::mutex mutex;
  static std::mt19937_64 random{std::random_device{}()};
  std::lock_guard<std::mutex> lock(mutex);
  static const char* hex = "0123456789abcdef";
  std::string tag;
  for (uint64_t bits = random(), i = 0; i < 8; ++i, bits >>= 4) tag += hex[bits & 15];
  const std::string mark = "." + tag + ".part";
  std::string stem = name;
  if (stem.size() + mark.size() > kMaxFileNameBytes && name.size() <= kMaxFileNameBytes) {
    size_t cut = kMaxFileNameBytes - mark.size();
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + mark;
}

}  // namespace

void SetFTPStatusFactory(FTPStatusFactory factory) {
  Factory() = std::move(factory);
}

namespace {

using namespace ftp;  // the run the session and the module share

// The FTP module, opened when the first session starts.
ftp::Transfer& Module() {
  return ModuleObject<ftp::Transfer>(ModuleId::Ftp);
}

}  // namespace

void OpenFTPModule() {
  Module();
}

ftp::Job::~Job() {
  if (worker) Module().Release(*this);
}

namespace {

// The session's state, which outlives the session while one of its reports runs.
struct State {
  std::string server, login, password, folder, localFile, part;
  std::vector<std::string> names;
  bool keepAsPart = false;
  std::vector<std::pair<std::string, std::string>> placeWith;  // parts and their names
  std::unique_ptr<FTPStatusClass> sink;
  bool reporting = true;
  bool started = false;
  std::shared_ptr<Job> job;
  std::thread worker;

  // Stops the worker: at once when it is to be aborted, else once it has finished.
  void Stop(bool abort) {
    if (job && job->worker && abort) {
      {
        std::lock_guard<std::mutex> lock(job->placingMutex);
        job->abort = true;
      }
      Module().Wake(*job);
    }
    if (worker.joinable()) worker.join();
  }
  ~State() { Stop(true); }

  template <class Call>
  void Report(Call call) {
    if (reporting && sink) call(*sink);
  }
};

// Runs one report of the worker in the event loop, if its session is still there and its run has
// not ended.
void Deliver(const std::weak_ptr<State>& weak, const std::shared_ptr<Job>& job, ReportKind kind,
             const std::string& text, int64_t bytes) {
  // Kept alive while its report runs, even when the report replaces the session.
  std::shared_ptr<State> impl = weak.lock();
  if (!impl || impl->job != job || job->ended) return;
  if (kind == ReportKind::Progress) {
    job->progressPosted = false;
    if (bytes == kLatestCount) bytes = job->sent;
    if (bytes <= job->reported) return;
    job->reported = bytes;
  }
  if (kind == ReportKind::Error || kind == ReportKind::Successful) {
    job->ended = true;
    // The worker has posted its last report and is ending, unless it deletes a failed upload's
    // part behind its error: then it is joined when the session goes.
    if (!job->cleaningUp) impl->Stop(false);
  }
  Dispatch(nullptr, [&] {
    impl->Report([&](FTPStatusClass& sink) {
      switch (kind) {
        case ReportKind::Status:
          sink.Status_FTP(text);
          break;
        case ReportKind::Response:
          sink.Response_FTP(text);
          break;
        case ReportKind::Progress:
          sink.Progress_FTP(bytes);
          break;
        case ReportKind::Error:
          sink.Error_FTP(text);
          break;
        case ReportKind::Successful:
          sink.Successful_FTP(text);
          break;
      }
    });
  });
}

}  // namespace

struct FTPSessionClass::Impl : State {};

FTPSessionClass::FTPSessionClass() : d_(std::make_shared<Impl>()) {
  SetStatusReporting(true);
}

FTPSessionClass::~FTPSessionClass() {
  if (d_->job) d_->job->ended = true;
  d_->Stop(true);
}

void FTPSessionClass::SetLoginInfo(const std::string& server, const std::string& login,
                                   const std::string& password) {
  d_->server = server;
  d_->login = login;
  d_->password = password;
}

void FTPSessionClass::SetServerDirectoryPathName(const std::string& path) {
  d_->folder = path;
}

void FTPSessionClass::SetLocalFolderItem(const std::string& filePath) {
  d_->localFile = filePath;
  d_->names.push_back(LeafName(filePath));
  d_->part = PartNameFor(LeafName(filePath));
}

const std::string& FTPSessionClass::PartName() const {
  return d_->part;
}

bool FTPSessionClass::PartMayBeOnServer() const {
  return d_->job && d_->job->partSent && !d_->job->placing;
}

void FTPSessionClass::KeepAsPart() {
  d_->keepAsPart = true;
}

void FTPSessionClass::PlaceWithIt(const std::string& part, const std::string& name) {
  d_->placeWith.emplace_back(part, name);
}

bool FTPSessionClass::PuttingInPlace() const {
  return d_->job && d_->job->placing;
}

bool FTPSessionClass::WaitForWork(int milliseconds) {
  const std::shared_ptr<Job> job = d_->job;
  if (!job || !d_->worker.joinable()) return true;
  std::unique_lock<std::mutex> lock(job->doneMutex);
  return job->doneSignal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [&] { return job->done; });
}

void FTPSessionClass::SetStatusReporting(bool on) {
  d_->reporting = on;
  if (!on || !Factory()) return;
  d_->sink = Factory()(*this);
  if (d_->sink) d_->sink->session = this;
}

void FTPSessionClass::AddFileName(const std::string& remoteName) {
  d_->names.push_back(remoteName);
}

bool FTPSessionClass::Running() const {
  return d_->job && !d_->job->ended;
}

bool FTPSessionClass::CleaningUp() const {
  const std::shared_ptr<Job>& job = d_->job;
  if (!job || !job->cleaningUp) return false;
  std::lock_guard<std::mutex> lock(job->doneMutex);
  return !job->done;
}

FTPStatusClass* FTPSessionClass::Sink() const {
  return d_->sink.get();
}

// Checks what the transfer needs, makes the first step report in the caller and starts the
// worker. A session runs once: later starts do nothing.
static void StartJob(const std::shared_ptr<State>& d, bool put, bool passive, int timeoutSeconds) {
  if (d->started) return;
  Module();  // a module that cannot open is the caller's error; the session stays unstarted
  d->started = true;
  LoopPoster::Ensure();
  auto job = std::make_shared<Job>();
  job->put = put;
  job->passive = passive;
  job->timeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : 30;
  job->login = d->login;
  job->password = d->password;
  job->localPath = d->localFile;
  job->name = LeafName(d->localFile);
  job->names = d->names;
  d->job = job;

  std::string problem;
  long port = 21;
  job->server = WithoutOuterSpaces(d->server);
  if (!SplitServer(d->server, job->host, port)) {
    problem = "The server address " + Quoted(d->server) + " is not valid.";
  } else if (HasControlCharacter(d->login) || HasControlCharacter(d->password)) {
    problem = "The login name or password holds characters that cannot be sent.";
  } else if (HasControlCharacter(d->folder)) {
    problem = "The server folder " + Quoted(d->folder) + " is not a valid folder name.";
  } else if (put && job->name.empty()) {
    problem = "No file was given to send.";
  } else if (!put && job->names.empty()) {
    problem = "No file name was given to delete.";
  } else {
    for (const std::string& name : put ? std::vector<std::string>{job->name} : job->names)
      if (name.empty() || HasControlCharacter(name))
        problem = "The file name " + Quoted(name) + " cannot be used on the server.";
  }
  job->part = d->part;
  if (put) {
    for (const auto& [part, name] : d->placeWith) job->places.push_back({part, name});
    if (!d->keepAsPart) job->places.push_back({d->part, job->name});
    job->placeInTransfer = !d->keepAsPart && d->placeWith.empty();
  }
  const std::string folder = FolderInAddress(d->folder);
  job->folderUrl = "ftp://" + job->host + ":" + std::to_string(port) + "/" + folder +
                   (folder.empty() ? "" : "/");
  job->url = job->folderUrl + (put ? PercentEncode(job->part) : "");

  std::weak_ptr<State> weak = d;
  job->post = [weak, raw = job.get()](ReportKind kind, std::string text, int64_t bytes) {
    LoopPoster::Post([weak, raw, kind, text = std::move(text), bytes] {
      std::shared_ptr<State> impl = weak.lock();
      if (!impl || impl->job.get() != raw) return;
      std::shared_ptr<Job> job = impl->job;
      RunWhenIdle([weak, job, kind, text, bytes] { Deliver(weak, job, kind, text, bytes); });
    });
  };

  d->Report([&](FTPStatusClass& sink) { sink.Status_FTP("Connecting to " + d->server + "..."); });
  if (!problem.empty()) {
    Post(*job, ReportKind::Error, problem);
    return;
  }
  Module().Prepare(*job);
  d->worker = std::thread([job] {
    Module().Run(*job);
    std::lock_guard<std::mutex> lock(job->doneMutex);
    job->done = true;
    job->doneSignal.notify_all();
  });
}

void FTPSessionClass::StartPutFile() {
  StartJob(d_, true, PassiveMode, TimeoutSeconds);
}

void FTPSessionClass::StartDeleteFile() {
  StartJob(d_, false, PassiveMode, TimeoutSeconds);
}

void FTPSessionClass::EndFTPSession(const std::string& reason) {
  // The report may replace this session: keep what is needed to stop it afterwards.
  std::shared_ptr<State> d = d_;
  if (d->job) d->job->ended = true;
  struct Join {
    State& impl;
    ~Join() { impl.Stop(true); }
  } join{*d};
  d->Report([&](FTPStatusClass& sink) {
    if (reason == kFtpTransferComplete || reason == kFtpFileDeleted)
      sink.Successful_FTP(reason);
    else
      sink.Error_FTP(reason);
  });
}

}  // namespace platform
