#include "platform/ftp_session.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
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
#include "platform/runtime.h"

// A session runs its transfer on a worker thread of its own, with libcurl's multi interface so
// that a cancel can wake it at once. The worker never touches the session or its sink: it posts
// each report to the event loop, where the report runs (inside the dispatch guard, and only when
// no nested loop runs) if its session is still there and has not ended.

namespace platform {

namespace {

FTPStatusFactory& Factory() {
  static FTPStatusFactory factory;
  return factory;
}

// Bytes curl asks the read callback for at a time. With the default (64 KB) a loopback upload
// runs at about two thirds of the speed (bench/ftp_upload_bench); curl takes at most 2 MB.
constexpr long kUploadBufferBytes = 1024 * 1024;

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

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

// The longest file name servers take, in bytes.
constexpr size_t kMaxNameBytes = 255;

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
  if (stem.size() + mark.size() > kMaxNameBytes && name.size() <= kMaxNameBytes) {
    size_t cut = kMaxNameBytes - mark.size();
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + mark;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

void SetFTPStatusFactory(FTPStatusFactory factory) {
  Factory() = std::move(factory);
}

namespace {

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
  CURLM* multi = nullptr;  // made before the worker starts, cleaned up with the job
  // Set when the worker's run is over.
  std::mutex doneMutex;
  std::condition_variable doneSignal;
  bool done = false;

  // The worker's own.
  FILE* file = nullptr;    // the file being sent
  bool draining = false;   // the file read whole, held back while the socket still holds data
  bool allHanded = false;  // the file's end given to curl, which closes the data connection
  bool watching = false;   // the data phase has begun: silence there is watched here
  bool stalled = false;    // nothing left for the time-out's length
  int64_t handed = 0;      // bytes handed to the data connection
  int64_t window = -1;     // the receive window the server offers
  std::chrono::steady_clock::time_point lastMove;
  std::string lastCommand;  // the verb of the last command sent
  // The last command sent, when the server refused it, and its reply: what a failure quotes. A
  // refusal that curl recovered from (EPSV, then PASV) is forgotten with the next command.
  std::string refusedCommand, refusal, refusalCode;
  std::string pendingDelete, failedDelete, failedDeleteReply, pendingRename;
  std::string deleted;      // the last name the server confirmed deleted
  bool quietSteps = false;  // the commands' step texts are not shown

  // The event loop's own.
  bool ended = false;
  int64_t reported = -1;

  // A copy of the control connection taken as the upload starts: a server that stops the
  // upload (a full disk) says why there, which curl does not wait to read.
  int controlCopy = -1;
  // The transfer's open sockets, oldest first: the control connection, then the data one.
  std::vector<curl_socket_t> sockets;

  ~Job() {
    if (multi) curl_multi_cleanup(multi);
    if (controlCopy >= 0) close(controlCopy);
  }
};

void Post(Job& job, ReportKind kind, std::string text, int64_t bytes = 0) {
  job.post(kind, std::move(text), bytes);
}

// Whether the event loop has stopped the run: a cancel or the session's end, unless the files
// are already being put in place.
bool Stopped(const Job& job) {
  return job.abort && !job.placing;
}

// Starts the step no cancel stops; false when a cancel came first.
bool BeginPlacing(Job& job) {
  std::lock_guard<std::mutex> lock(job.placingMutex);
  if (job.abort) return false;
  job.placing = true;
  return true;
}

Job::Placement* PlacementNamed(Job& job, const std::string& name) {
  for (Job::Placement& p : job.places)
    if (p.name == name) return &p;
  return nullptr;
}

// What a command sent tells the user; "" when it says nothing new.
std::string StepText(const std::string& verb, const std::string& argument) {
  if (verb == "USER") return "Logging in as " + argument + "...";
  if (verb == "CWD") return "Opening folder " + argument;
  if (verb == "EPSV" || verb == "PASV") return "Opening data connection (passive)...";
  if (verb == "EPRT" || verb == "PORT") return "Opening data connection (active)...";
  if (verb == "STOR") return "Sending " + argument;
  if (verb == "DELE") return "Deleting " + argument;
  return {};
}

void TakeCommand(Job& job, std::string line) {
  const size_t space = line.find(' ');
  std::string verb = line.substr(0, space);
  const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
  for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  job.lastCommand = verb;
  // Only the reply of the command that failed is quoted; QUIT follows a failure.
  if (verb != "QUIT") {
    job.refusedCommand.clear();
    job.refusal.clear();
    job.refusalCode.clear();
  }
  if (verb == "PASS") line = "PASS ****";  // the password is never shown, nor kept
  job.pendingDelete = verb == "DELE" ? argument : "";
  job.pendingRename = verb == "RNTO" ? argument : "";
  if (verb == "STOR") job.partSent = true;
  Post(job, ReportKind::Response, line);
  if (job.quietSteps) return;
  // The user knows the file by its own name, not by the one it has until it is whole.
  const std::string step = StepText(verb, verb == "STOR" ? job.name : argument);
  if (!step.empty()) Post(job, ReportKind::Status, step);
}

// A reply line as curl received it. Only the last line of a reply ("123 text", or the bare
// code) counts; the lines before it ("123-text") are its continuation.
void TakeReply(Job& job, const std::string& line) {
  if (line.size() < 3) return;
  const bool last = line.size() == 3 || line[3] == ' ';
  if (!last) return;
  // Logging in again to put a file in place is no news: the step's own text stays.
  if (line.compare(0, 3, "230") == 0 && !job.quietSteps)
    Post(job, ReportKind::Status, "Logged in.");
  // The file is whole on the server: from here it takes its name whatever the user does.
  if (line[0] == '2' && job.lastCommand == "STOR" && job.placeInTransfer) BeginPlacing(job);
  const bool refused = line[0] == '4' || line[0] == '5';
  if (refused) {
    const std::string text = line.size() > 4 ? line.substr(4) : line;
    if (job.pendingDelete.empty()) {
      job.refusedCommand = job.lastCommand;
      job.refusal = text;
      job.refusalCode = line.substr(0, 3);
    } else if (job.failedDelete.empty()) {
      job.failedDelete = job.pendingDelete;
      job.failedDeleteReply = text;
    }
  } else if (line[0] == '2' && !job.pendingDelete.empty()) {
    job.deleted = job.pendingDelete;
    if (Job::Placement* p = PlacementNamed(job, job.pendingDelete)) p->earlierDeleted = true;
  } else if (line[0] == '2' && !job.pendingRename.empty()) {
    if (Job::Placement* p = PlacementNamed(job, job.pendingRename)) p->placed = true;
  }
  job.pendingDelete.clear();
  job.pendingRename.clear();
}

int OnSocketOpen(void* user, curl_socket_t socket, curlsocktype) {
  static_cast<Job*>(user)->sockets.push_back(socket);
  return CURL_SOCKOPT_OK;
}

int OnSocketClose(void* user, curl_socket_t socket) {
  std::erase(static_cast<Job*>(user)->sockets, socket);
  return close(socket);
}

// Keeps a copy of the control connection once the upload's STOR has gone out.
void KeepControlConnection(Job& job) {
  if (job.controlCopy >= 0 || job.lastCommand != "STOR" || job.sockets.empty()) return;
  job.controlCopy = fcntl(job.sockets.front(), F_DUPFD_CLOEXEC, 0);
}

int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN) return 0;
  Job& job = *static_cast<Job*>(user);
  const std::string text(data, size);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      if (type == CURLINFO_HEADER_OUT) {
        TakeCommand(job, line);
        if (job.put) KeepControlConnection(job);
      } else
        TakeReply(job, line);
    }
    start = end + 1;
  }
  return 0;
}

// What the data connection holds back: the bytes handed to it that have not left (its queue,
// not sent or not acknowledged: on a thin line tens of seconds of data), and the receive window
// the server offers (-1 when unknown), which grows back as the server reads what its own
// buffers took.
struct DataConnection {
  int64_t queued = 0;
  int64_t window = -1;
  bool closed = false;  // reset or closed by the server: nothing more leaves
};

// The established state of tcp_info (linux/tcp.h gives the structure, not the states).
constexpr uint8_t kTcpEstablished = 1;

DataConnection Measure(const Job& job) {
  DataConnection m;
  if (job.sockets.size() < 2) return m;  // no data connection beside the control one
  const curl_socket_t data = job.sockets.back();
  int queued = 0;
  if (ioctl(data, SIOCOUTQ, &queued) == 0 && queued > 0) m.queued = queued;
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(data, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
      length >= offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd) {
    m.window = info.tcpi_snd_wnd;
    m.closed = info.tcpi_state != kTcpEstablished;
  }
  return m;
}

std::chrono::steady_clock::duration Quiet(const Job& job) {
  return std::chrono::steady_clock::now() - job.lastMove;
}

// Progress is what has left: the bytes handed over less those the socket still holds. Bytes
// handed or leaving, and the server's window growing back as it reads, are no silence.
void TakeProgress(Job& job, int64_t handed) {
  const auto now = std::chrono::steady_clock::now();
  if (!job.watching && job.partSent) {
    job.watching = true;
    job.lastMove = now;
  }
  const DataConnection m = Measure(job);
  const int64_t left = handed - m.queued;
  if (handed > job.handed || m.window > job.window) job.lastMove = now;
  job.handed = std::max(job.handed, handed);
  job.window = m.window;
  if (left > job.sent) {
    job.sent = left;
    job.lastMove = now;
    // One progress report waits in the loop at a time; it reports the latest count.
    if (!job.progressPosted.exchange(true)) Post(job, ReportKind::Progress, {}, kLatestCount);
  }
}

// Whether the file's end may be given: everything has left (what the server's own buffers took
// it reads within moments), or the server has closed or reset the data connection, which then
// takes nothing more: curl hears what the server says.
bool Drained(const Job& job) {
  const DataConnection m = Measure(job);
  return m.closed || m.queued == 0;
}

// Whether the data phase has gone without a byte leaving for the time-out's length. Once the
// file's end is given, curl waits for the server's reply with the same time-out itself.
bool Stalled(const Job& job) {
  return job.watching && !job.allHanded && Quiet(job) > std::chrono::seconds(job.timeoutSeconds);
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
  Job& job = *static_cast<Job*>(user);
  if (Stopped(job)) return 1;
  if (job.put) TakeProgress(job, ulnow);
  return 0;
}

// The file's end is given only once the data connection's queue has left: curl then closes the
// connection and waits for the server's reply for no longer than the time-out, which a queue of
// tens of seconds would outlast. Until then the upload pauses, and the worker resumes it.
size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
  Job& job = *static_cast<Job*>(user);
  const size_t n = std::fread(buffer, 1, size * count, job.file);
  if (n == 0 && std::ferror(job.file)) return CURL_READFUNC_ABORT;
  if (n > 0) return n;
  if (!Drained(job)) {
    job.draining = true;
    return CURL_READFUNC_PAUSE;
  }
  job.allHanded = true;
  return 0;
}

// The server's own words after a message, "" when it said none.
std::string Says(const std::string& reply) {
  if (!reply.empty()) return "  The server said: " + reply;
  return {};
}

std::string ServerSays(const Job& job) {
  return Says(job.refusal);
}

// After the data connection failed: the reply the server gave the upload on the control
// connection, when curl has not read one, taken as the STOR's refusal. Waits briefly (a server
// that went away gives none); a cancel or a quit stops the wait.
void ReadStoreReply(Job& job) {
  if (job.controlCopy < 0 || job.refusedCommand == "STOR") return;
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(std::min(job.timeoutSeconds, 3));
  std::string received;
  while (!job.abort && std::chrono::steady_clock::now() < until) {
    pollfd p{job.controlCopy, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[1024];
    const ssize_t n = read(job.controlCopy, buffer, sizeof buffer);
    if (n <= 0) break;
    received.append(buffer, static_cast<size_t>(n));
    size_t start = 0, end;
    while ((end = received.find('\n', start)) != std::string::npos) {
      std::string line = received.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      start = end + 1;
      // The last line of a refusal ("552 text"); the lines of "552-" before it continue it.
      if (line.size() >= 3 && (line[0] == '4' || line[0] == '5') &&
          (line.size() == 3 || line[3] == ' ')) {
        job.refusedCommand = "STOR";
        job.refusalCode = line.substr(0, 3);
        job.refusal = line.size() > 4 ? line.substr(4) : line;
        return;
      }
    }
  }
}

bool DataConnectionFailed(CURLcode code) {
  return code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_PARTIAL_FILE ||
         code == CURLE_GOT_NOTHING || code == CURLE_WEIRD_SERVER_REPLY;
}

bool ContainsWord(std::string text, const char* word) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find(word) != std::string::npos;
}

// Whether a refused login asks for TLS (vsftpd: "Non-anonymous sessions must use encryption.",
// ProFTPD: "SSL/TLS required on the control channel").
bool AsksForEncryption(const std::string& reply) {
  for (const char* word : {"encrypt", "tls", "ssl", "secure"})
    if (ContainsWord(reply, word)) return true;
  return false;
}

// Whether the server refused the upload for want of room: 452 and 552 say so, and a 426 that
// names a quota or a full disk.
bool NoRoom(const Job& job) {
  if (job.refusalCode == "452" || job.refusalCode == "552") return true;
  return job.refusalCode == "426" &&
         (ContainsWord(job.refusal, "quota") || ContainsWord(job.refusal, "space") ||
          ContainsWord(job.refusal, "full"));
}

// The failure of a transfer in the user's words.
std::string FailureText(const Job& job, CURLcode code) {
  const std::string seconds =
      std::to_string(job.timeoutSeconds) + (job.timeoutSeconds == 1 ? " second." : " seconds.");
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "The server " + job.server + " could not be found.";
    case CURLE_COULDNT_CONNECT:
      return "Could not connect to the server " + job.server + ".";
    case CURLE_LOGIN_DENIED:
      if (AsksForEncryption(job.refusal))
        return "The server refused the login: it takes only encrypted connections, and this "
               "program sends plain FTP." +
               ServerSays(job);
      return "The server refused the login name or password." + ServerSays(job);
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      // curl takes a 421 for a time-out: the server closing the connection (at its limit of
      // connections, or going down) says so at once.
      if (job.refusalCode == "421" && !job.stalled)
        return "The server closed the connection." + ServerSays(job);
      return "The server did not answer within " + seconds;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_SET_TYPE:
      if (job.refusedCommand == "CWD")
        return "The folder could not be opened on the server." + ServerSays(job);
      if (job.refusedCommand == "STOR") return "The server refused the file." + ServerSays(job);
      return "The server refused access." + ServerSays(job);
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
      return "Could not open the data connection to the server.";
    case CURLE_UPLOAD_FAILED:
      if (NoRoom(job)) return "The server has no room for the file." + ServerSays(job);
      return "The server did not store the file." + ServerSays(job);
    case CURLE_REMOTE_DISK_FULL:
      return "The server has no room for the file." + ServerSays(job);
    case CURLE_READ_ERROR:
      return "The file " + Quoted(job.name) + " could not be read.";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
      // A server that stops a transfer with a reply (a full disk, a quota) has said why.
      if (job.refusedCommand == "STOR")
        return std::string(NoRoom(job) ? "The server has no room for the file."
                                       : "The server did not store the file.") +
               ServerSays(job);
      return "The connection to the server was lost.";
    case CURLE_QUOTE_ERROR:
      if (job.put)
        return "The file " + Quoted(job.name) +
               " was sent whole, but the server did not let it take its name." + ServerSays(job);
      return "The server could not carry out a command." + ServerSays(job);
    default:
      return std::string("The transfer failed: ") + curl_easy_strerror(code) + ".";
  }
}

// The options every transfer of a session shares.
void SetCommonOptions(CURL* easy, const Job& job, long timeout) {
  curl_easy_setopt(easy, CURLOPT_USERNAME, job.login.c_str());
  curl_easy_setopt(easy, CURLOPT_PASSWORD, job.password.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  // A cancel or a quit never waits for a name lookup that hangs (a dead name server): curl
  // leaves its resolver thread behind instead of joining it.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  // The folder goes to the server as typed: curl would fold "." and ".." itself.
  curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
  // One CWD to the whole folder.
  curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  // The data connection goes to the server that was asked, whatever its passive reply names.
  curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
  if (!job.passive) curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeout);
  curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
  curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, timeout * 1000);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeout);
}

int StopWhenAborted(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Job*>(user)->abort ? 1 : 0;
}

int StopWhenStopped(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return Stopped(*static_cast<Job*>(user)) ? 1 : 0;
}

// Commands sent in the session's folder over a connection of their own (the transfer's may be
// gone), stopped by a cancel or a quit (the commands that put files in place only by the time-
// outs). Traced: their commands and replies are taken as the transfer's are, and they put files
// in place; otherwise they go quietly.
CURLcode RunCommands(Job& job, const std::vector<std::string>& commands, long timeout,
                     bool traced) {
  CURL* easy = curl_easy_init();
  if (!easy) return CURLE_OUT_OF_MEMORY;
  curl_easy_setopt(easy, CURLOPT_URL, job.folderUrl.c_str());
  SetCommonOptions(easy, job, timeout);
  if (traced) {
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &job);
  }
  curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, traced ? StopWhenStopped : StopWhenAborted);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &job);
  curl_slist* list = nullptr;
  for (const std::string& command : commands) list = curl_slist_append(list, command.c_str());
  curl_easy_setopt(easy, CURLOPT_POSTQUOTE, list);
  const CURLcode result = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  curl_slist_free_all(list);
  return result;
}

// After a failure: the parts go from the server, quietly and briefly. CURLE_OK when the last
// one went (each is tried).
CURLcode DeleteParts(Job& job, const std::vector<std::string>& parts) {
  std::vector<std::string> commands;
  for (const std::string& part : parts)
    commands.push_back((&part == &parts.back() ? "DELE " : "*DELE ") + part);
  return RunCommands(job, commands, std::min(job.timeoutSeconds, 10), false);
}

// The renames that put the files not yet in place where they belong, in order, the earlier
// file of the first deleted before when its rename was refused.
std::vector<std::string> PlacingCommands(const Job& job) {
  std::vector<std::string> commands;
  for (const Job::Placement& p : job.places) {
    if (p.placed) continue;
    if (commands.empty() && p.deleteTried) commands.push_back("DELE " + p.name);
    commands.push_back("RNFR " + p.part);
    commands.push_back("RNTO " + p.name);
  }
  return commands;
}

Job::Placement* FirstUnplaced(Job& job) {
  for (Job::Placement& p : job.places)
    if (!p.placed) return &p;
  return nullptr;
}

// Puts the whole files in place under their own names, one after the other; `result` is how
// the transfer's own renames went (a single file's), or CURLE_AGAIN when none were tried yet.
// Some servers refuse to rename onto a name that exists: that earlier file is then deleted and
// the rename tried again (the new file is already whole, so no torn file is ever seen under
// the name). "" when every file took its name; else why not, with the parts to delete behind
// the message: those whose earlier file is still there.
std::string PlaceFiles(Job& job, CURLcode result, std::vector<std::string>& partsToGo) {
  job.quietSteps = true;
  if (result == CURLE_AGAIN) {
    std::string names;
    for (const Job::Placement& p : job.places) names += (names.empty() ? "" : " and ") + p.name;
    Post(job, ReportKind::Status, "Putting " + names + " in place...");
    result = RunCommands(job, PlacingCommands(job), job.timeoutSeconds, true);
  }
  std::string renameRefusal;
  while (result != CURLE_OK) {
    Job::Placement* next = FirstUnplaced(job);
    if (!next || result != CURLE_QUOTE_ERROR || job.refusedCommand != "RNTO" || next->deleteTried)
      break;
    renameRefusal = job.refusal;
    next->deleteTried = true;
    job.failedDelete.clear();
    Post(job, ReportKind::Status, "Replacing the earlier " + next->name + "...");
    result = RunCommands(job, PlacingCommands(job), job.timeoutSeconds, true);
  }
  Job::Placement* next = FirstUnplaced(job);
  if (!next) return {};
  for (const Job::Placement& p : job.places)
    if (!p.placed && !p.earlierDeleted) partsToGo.push_back(p.part);
  const std::string sentWhole = "The file " + Quoted(next->name) +
                                " was sent whole, but the server did not let it take its name";
  if (next->deleteTried && job.failedDelete == next->name) {
    // The server has just answered: the new file goes at once, so that the message can say so.
    const std::string refusal = job.failedDeleteReply;
    const bool removed = DeleteParts(job, partsToGo) == CURLE_OK;
    partsToGo.clear();
    return sentWhole + " or delete the earlier file of that name" +
           (removed ? ", so the new file was removed from the server." : ".") + Says(refusal);
  }
  if (next->earlierDeleted)
    return sentWhole +
           ".  The earlier file of that name was deleted, and the new one is on the server as " +
           Quoted(next->part) + "." + ServerSays(job);
  if (job.refusedCommand == "RNFR" || job.refusedCommand == "RNTO")
    return sentWhole + "." + ServerSays(job);
  if (!renameRefusal.empty()) return sentWhole + "." + Says(renameRefusal);
  return FailureText(job, result);
}

// The transfer. CURLE_OK only when curl says the transfer is done and well; a run that could
// not start or did not finish is an error.
CURLcode Transfer(Job& job, curl_off_t& uploaded) {
  if (!job.multi) return CURLE_OUT_OF_MEMORY;
  CURL* easy = curl_easy_init();
  if (!easy) return CURLE_OUT_OF_MEMORY;
  curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
  SetCommonOptions(easy, job, job.timeoutSeconds);
  // The commands and replies reach OnDebug only; curl itself prints nothing.
  curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, OnDebug);
  curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &job);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &job);
  curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, OnSocketOpen);
  curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &job);
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, OnSocketClose);
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &job);
  curl_slist* commands = nullptr;
  if (job.put) {
    // Stored under its part name, and given its own name only once it is whole: an earlier
    // file of that name stays as it was until then, and a torn upload never takes its place.
    if (job.placeInTransfer) {
      commands = curl_slist_append(commands, ("RNFR " + job.part).c_str());
      commands = curl_slist_append(commands, ("RNTO " + job.name).c_str());
      curl_easy_setopt(easy, CURLOPT_POSTQUOTE, commands);
    }
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, OnRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, &job);
    // Silence while the data goes is watched by the worker, which counts the bytes still
    // leaving the socket (and curl would count a pause as silence).
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 0L);
    // No size given: curl asks for the file's end, which OnRead holds back while data leaves.
    curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
  } else {
    // In the folder, once there: every name is tried ("*": go on when one fails).
    for (const std::string& name : job.names)
      commands = curl_slist_append(commands, ("*DELE " + name).c_str());
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTQUOTE, commands);
  }

  CURLcode result = CURLE_ABORTED_BY_CALLBACK;  // until curl says the transfer is done
  if (curl_multi_add_handle(job.multi, easy) == CURLM_OK) {
    int running = 1;
    while (running && !Stopped(job)) {
      if (curl_multi_perform(job.multi, &running) != CURLM_OK) break;
      if (!running) break;
      if (job.put) {
        curl_off_t handed = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &handed);
        TakeProgress(job, handed);
        if (job.draining && Drained(job)) {
          job.draining = false;
          curl_easy_pause(easy, CURLPAUSE_CONT);
          continue;
        }
        if (Stalled(job)) {
          job.stalled = true;
          break;
        }
      }
      curl_multi_poll(job.multi, nullptr, 0, job.draining ? 10 : 1000, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(job.multi, &left))
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
        result = message->data.result;
    curl_multi_remove_handle(job.multi, easy);
  }
  curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
  curl_easy_cleanup(easy);
  curl_slist_free_all(commands);
  return result;
}

// The worker's whole run: the transfer, then its one final report.
void RunJob(Job& job) {
  FILE* file = nullptr;
  if (job.put) {
    file = std::fopen(job.localPath.c_str(), "rb");
    if (!file) {
      Post(job, ReportKind::Error, "The file " + Quoted(job.name) + " to send was not found.");
      return;
    }
  }
  curl_off_t uploaded = 0;
  job.file = file;
  CURLcode result = Transfer(job, uploaded);
  job.file = nullptr;
  if (file) std::fclose(file);
  if (Stopped(job)) return;  // ended by the event loop, which has made the final report
  if (job.stalled) result = CURLE_OPERATION_TIMEDOUT;

  std::string failure;
  std::vector<std::string> partsToGo;
  const bool whole = result == CURLE_OK || job.placing;
  if (job.put && whole && !job.places.empty()) {
    // A group's files take their names only once the last is whole; a cancel that came first
    // leaves the parts to the event loop.
    if (!job.placeInTransfer && !BeginPlacing(job)) return;
    failure = PlaceFiles(job, job.placeInTransfer ? result : CURLE_AGAIN, partsToGo);
  } else if (result != CURLE_OK) {
    if (job.put && DataConnectionFailed(result)) ReadStoreReply(job);
    failure = result == CURLE_ABORTED_BY_CALLBACK ? std::string("The transfer did not finish.")
                                                  : FailureText(job, result);
    if (job.put) {
      // Its own part, and those of the group that earlier sessions left whole.
      if (job.partSent) partsToGo.push_back(job.part);
      for (const Job::Placement& p : job.places)
        if (p.part != job.part) partsToGo.push_back(p.part);
    }
  }
  if (job.controlCopy >= 0) {
    close(job.controlCopy);
    job.controlCopy = -1;
  }
  if (!failure.empty()) {
    // The error is shown at once; a failed upload's partial file goes from the server behind
    // it, which can take a fresh connection's time-outs.
    job.cleaningUp = !partsToGo.empty();
    Post(job, ReportKind::Error, failure);
    if (!partsToGo.empty()) DeleteParts(job, partsToGo);
  } else if (job.put) {
    Post(job, ReportKind::Progress, {}, uploaded);
    Post(job, ReportKind::Successful, kFtpTransferComplete);
  } else if (!job.failedDelete.empty()) {
    Post(job, ReportKind::Error,
         "The file " + Quoted(job.failedDelete) + " could not be deleted on the server." +
             Says(job.failedDeleteReply));
  } else {
    Post(job, ReportKind::Successful, kFtpFileDeleted);
  }
}

}  // namespace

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
    if (job && job->multi && abort) {
      {
        std::lock_guard<std::mutex> lock(job->placingMutex);
        job->abort = true;
      }
      curl_multi_wakeup(job->multi);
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
  d->started = true;
  InitCurlOnce();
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
  job->multi = curl_multi_init();
  d->worker = std::thread([job] {
    RunJob(*job);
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
