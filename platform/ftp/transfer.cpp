// The FTP module: a session's transfer with libcurl, on the session's worker thread. A session
// runs its transfer with libcurl's multi interface, so that a cancel can wake it at once. The
// worker never touches the session or its sink: it posts each report to the event loop
// (platform/ftp_session.cpp).
#include <curl/curl.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

#include "platform/ftp_session.h"
#include "platform/ftp_transfer.h"
#include "platform/module_entry.h"

namespace platform {

namespace {

using namespace ftp;  // the run the session and the module share

// Bytes curl asks the read callback for at a time. With the default (64 KB) a loopback upload
// runs at about two thirds of the speed (bench/ftp_upload_bench); curl takes at most 2 MB.
constexpr long kUploadBufferBytes = 1024 * 1024;

// The worker's own part of a run, which the session never reads: made by Prepare, let go by
// Release.
struct Worker {
  CURLM* multi = nullptr;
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
  // A copy of the control connection taken as the upload starts: a server that stops the
  // upload (a full disk) says why there, which curl does not wait to read.
  int controlCopy = -1;
  // The transfer's open sockets, oldest first: the control connection, then the data one.
  std::vector<int> sockets;
};

Worker& Own(const Job& job) {
  return *static_cast<Worker*>(job.worker);
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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

// The name an earlier file has while the new files of its group take theirs: the new file's
// part name marked as the earlier file, so no longer than the part name.
std::string AsideName(const std::string& part) {
  const std::string mark = ".part";
  return (part.ends_with(mark) ? part.substr(0, part.size() - mark.size()) : part) + ".old";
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
  Own(job).lastCommand = verb;
  // Only the reply of the command that failed is quoted; QUIT follows a failure.
  if (verb != "QUIT") {
    Own(job).refusedCommand.clear();
    Own(job).refusal.clear();
    Own(job).refusalCode.clear();
  }
  if (verb == "PASS") line = "PASS ****";  // the password is never shown, nor kept
  Own(job).pendingDelete = verb == "DELE" ? argument : "";
  Own(job).pendingRename = verb == "RNTO" ? argument : "";
  if (verb == "STOR") job.partSent = true;
  Post(job, ReportKind::Response, line);
  if (Own(job).quietSteps) return;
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
  if (line.compare(0, 3, "230") == 0 && !Own(job).quietSteps)
    Post(job, ReportKind::Status, "Logged in.");
  // The file is whole on the server: from here it takes its name whatever the user does.
  if (line[0] == '2' && Own(job).lastCommand == "STOR" && job.placeInTransfer) BeginPlacing(job);
  const bool refused = line[0] == '4' || line[0] == '5';
  if (refused) {
    const std::string text = line.size() > 4 ? line.substr(4) : line;
    if (Own(job).pendingDelete.empty()) {
      Own(job).refusedCommand = Own(job).lastCommand;
      Own(job).refusal = text;
      Own(job).refusalCode = line.substr(0, 3);
    } else if (Own(job).failedDelete.empty()) {
      Own(job).failedDelete = Own(job).pendingDelete;
      Own(job).failedDeleteReply = text;
    }
  } else if (line[0] == '2' && !Own(job).pendingDelete.empty()) {
    Own(job).deleted = Own(job).pendingDelete;
    if (Job::Placement* p = PlacementNamed(job, Own(job).pendingDelete)) p->earlierDeleted = true;
  } else if (line[0] == '2' && !Own(job).pendingRename.empty()) {
    if (Job::Placement* p = PlacementNamed(job, Own(job).pendingRename)) p->placed = true;
    for (Job::Placement& p : job.places)
      if (AsideName(p.part) == Own(job).pendingRename) p.keptAside = true;
  }
  Own(job).pendingDelete.clear();
  Own(job).pendingRename.clear();
}

int OnSocketOpen(void* user, curl_socket_t socket, curlsocktype) {
  Own(*static_cast<Job*>(user)).sockets.push_back(socket);
  return CURL_SOCKOPT_OK;
}

int OnSocketClose(void* user, curl_socket_t socket) {
  std::erase(Own(*static_cast<Job*>(user)).sockets, socket);
  return close(socket);
}

// Keeps a copy of the control connection once the upload's STOR has gone out.
void KeepControlConnection(Job& job) {
  if (Own(job).controlCopy >= 0 || Own(job).lastCommand != "STOR" || Own(job).sockets.empty())
    return;
  Own(job).controlCopy = fcntl(Own(job).sockets.front(), F_DUPFD_CLOEXEC, 0);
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
  if (Own(job).sockets.size() < 2) return m;  // no data connection beside the control one
  const curl_socket_t data = Own(job).sockets.back();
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
  return std::chrono::steady_clock::now() - Own(job).lastMove;
}

// Progress is what has left: the bytes handed over less those the socket still holds. Bytes
// handed or leaving, and the server's window growing back as it reads, are no silence.
void TakeProgress(Job& job, int64_t handed) {
  const auto now = std::chrono::steady_clock::now();
  if (!Own(job).watching && job.partSent) {
    Own(job).watching = true;
    Own(job).lastMove = now;
  }
  const DataConnection m = Measure(job);
  const int64_t left = handed - m.queued;
  if (handed > Own(job).handed || m.window > Own(job).window) Own(job).lastMove = now;
  Own(job).handed = std::max(Own(job).handed, handed);
  Own(job).window = m.window;
  if (left > job.sent) {
    job.sent = left;
    Own(job).lastMove = now;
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
  return Own(job).watching && !Own(job).allHanded &&
         Quiet(job) > std::chrono::seconds(job.timeoutSeconds);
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
  const size_t n = std::fread(buffer, 1, size * count, Own(job).file);
  if (n == 0 && std::ferror(Own(job).file)) return CURL_READFUNC_ABORT;
  if (n > 0) return n;
  if (!Drained(job)) {
    Own(job).draining = true;
    return CURL_READFUNC_PAUSE;
  }
  Own(job).allHanded = true;
  return 0;
}

// The server's own words after a message, "" when it said none.
std::string Says(const std::string& reply) {
  if (!reply.empty()) return "  The server said: " + reply;
  return {};
}

std::string ServerSays(const Job& job) {
  return Says(Own(job).refusal);
}

// After the data connection failed: the reply the server gave the upload on the control
// connection, when curl has not read one, taken as the STOR's refusal. Waits briefly (a server
// that went away gives none); a cancel or a quit stops the wait.
void ReadStoreReply(Job& job) {
  if (Own(job).controlCopy < 0 || Own(job).refusedCommand == "STOR") return;
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(std::min(job.timeoutSeconds, 3));
  std::string received;
  while (!job.abort && std::chrono::steady_clock::now() < until) {
    pollfd p{Own(job).controlCopy, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[1024];
    const ssize_t n = read(Own(job).controlCopy, buffer, sizeof buffer);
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
        Own(job).refusedCommand = "STOR";
        Own(job).refusalCode = line.substr(0, 3);
        Own(job).refusal = line.size() > 4 ? line.substr(4) : line;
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
  if (Own(job).refusalCode == "452" || Own(job).refusalCode == "552") return true;
  return Own(job).refusalCode == "426" &&
         (ContainsWord(Own(job).refusal, "quota") || ContainsWord(Own(job).refusal, "space") ||
          ContainsWord(Own(job).refusal, "full"));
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
      if (AsksForEncryption(Own(job).refusal))
        return "The server refused the login: it takes only encrypted connections, and this "
               "program sends plain FTP." +
               ServerSays(job);
      return "The server refused the login name or password." + ServerSays(job);
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      // curl takes a 421 for a time-out: the server closing the connection (at its limit of
      // connections, or going down) says so at once.
      if (Own(job).refusalCode == "421" && !Own(job).stalled)
        return "The server closed the connection." + ServerSays(job);
      return "The server did not answer within " + seconds;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_SET_TYPE:
      if (Own(job).refusedCommand == "CWD")
        return "The folder could not be opened on the server." + ServerSays(job);
      if (Own(job).refusedCommand == "STOR")
        return "The server refused the file." + ServerSays(job);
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
      if (Own(job).refusedCommand == "STOR")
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
  // Once the files are being put in place, nothing stops the commands that finish that step.
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION,
                   traced || job.placing ? StopWhenStopped : StopWhenAborted);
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

// Quiet commands in the session's folder, briefly; true when the server did them all.
bool Quietly(Job& job, const std::vector<std::string>& commands) {
  return RunCommands(job, commands, std::min(job.timeoutSeconds, 10), false) == CURLE_OK;
}

// Deletes the parts one by one, so that the server's answer to each is known; the parts it did
// not delete.
std::vector<std::string> DeleteEach(Job& job, const std::vector<std::string>& parts) {
  std::vector<std::string> left;
  for (const std::string& part : parts)
    if (!Quietly(job, {"DELE " + part})) left.push_back(part);
  return left;
}

// The renames that put the files not yet in place where they belong, in order.
std::vector<std::string> PlacingCommands(const Job& job) {
  std::vector<std::string> commands;
  for (const Job::Placement& p : job.places) {
    if (p.placed) continue;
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

std::string QuotedList(const std::vector<std::string>& texts, const std::string& last) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i)
    out += (i == 0 ? "" : i + 1 == texts.size() ? last : ", ") + Quoted(texts[i]);
  return out;
}

// After a group's last file could not take its name: each new file that took its own gives it
// back (to its part name, or deleted), and each earlier file kept aside takes its own again,
// last first. True when every name holds what it held before the group; `deleted` gets the
// parts of new files deleted under their own names.
bool TakeBack(Job& job, std::vector<std::string>& deleted) {
  bool back = true;
  for (auto p = job.places.rbegin(); p != job.places.rend(); ++p) {
    if (p->placed && Quietly(job, {"RNFR " + p->name, "RNTO " + p->part})) {
      p->placed = false;
    } else if (p->placed && Quietly(job, {"DELE " + p->name})) {
      p->placed = false;
      deleted.push_back(p->part);
    }
    if (p->keptAside && !p->placed &&
        Quietly(job, {"RNFR " + AsideName(p->part), "RNTO " + p->name}))
      p->keptAside = false;
    back = back && !p->placed && !p->keptAside;
  }
  return back;
}

// What each name of a group holds now, where taking back did not give every name its earlier
// file again.
std::string Holdings(const Job& job) {
  std::string now, aside;
  for (const Job::Placement& p : job.places) {
    now += (now.empty() ? "Now " : ", ") + Quoted(p.name) +
           (p.placed      ? " holds the new file"
            : p.keptAside ? " holds nothing"
                          : " is as it was");
    if (p.keptAside)
      aside += "  The earlier " + Quoted(p.name) + " is on the server as " +
               Quoted(AsideName(p.part)) + ".";
  }
  return now + "." + aside;
}

// Puts the whole files in place under their own names, one after the other; `result` is how
// the transfer's own renames went (a single file's), or CURLE_AGAIN when none were tried yet.
// Some servers refuse to rename onto a name that exists. A file sent alone then has the earlier
// file deleted and the rename tried again (the new file is already whole, so no torn file is
// ever seen under the name). A group (a production file and its alpha file) takes its names
// whole or not at all: every earlier file but the last's waits under a name of the delivery
// until the last new file has its name, the last's too where the server will not rename onto
// it, and where the last cannot take its name every name gets its earlier file back. "" when
// every file took its name; else why not, and what the server holds now. The new files that did
// not take their names are deleted at once, so that the message can say what is left.
std::string PlaceFiles(Job& job, CURLcode result) {
  Own(job).quietSteps = true;
  const bool group = job.places.size() > 1;
  Job::Placement* unkept = nullptr;
  if (result == CURLE_AGAIN) {
    std::string list;
    for (const Job::Placement& p : job.places) list += (list.empty() ? "" : " and ") + p.name;
    Post(job, ReportKind::Status, "Putting " + list + " in place...");
    std::vector<std::string> aside;  // "*": there may be no earlier file
    for (size_t i = 0; i + 1 < job.places.size(); ++i) {
      aside.push_back("*RNFR " + job.places[i].name);
      aside.push_back("*RNTO " + AsideName(job.places[i].part));
    }
    if (!aside.empty()) RunCommands(job, aside, job.timeoutSeconds, true);
    // An earlier file that is there but could not be kept aside (another user's) would be lost
    // to its new file: then no file takes its name.
    for (size_t i = 0; i + 1 < job.places.size() && !unkept; ++i)
      if (!job.places[i].keptAside && Quietly(job, {"MDTM " + job.places[i].name}))
        unkept = &job.places[i];
    result = unkept ? CURLE_QUOTE_ERROR
                    : RunCommands(job, PlacingCommands(job), job.timeoutSeconds, true);
  }
  std::string renameRefusal;
  while (result != CURLE_OK && !unkept) {
    Job::Placement* next = FirstUnplaced(job);
    if (!next || result != CURLE_QUOTE_ERROR || Own(job).refusedCommand != "RNTO" ||
        next->deleteTried)
      break;
    // In a group only the last file's earlier file can still make room: the others' would
    // have been kept aside already.
    if (group && next != &job.places.back()) break;
    renameRefusal = Own(job).refusal;
    next->deleteTried = true;
    Own(job).failedDelete.clear();
    Post(job, ReportKind::Status, "Replacing the earlier " + next->name + "...");
    std::vector<std::string> commands;
    if (group) {
      commands = {"RNFR " + next->name, "RNTO " + AsideName(next->part)};
    } else {
      commands = {"DELE " + next->name};
    }
    commands.push_back("RNFR " + next->part);
    commands.push_back("RNTO " + next->name);
    result = RunCommands(job, commands, job.timeoutSeconds, true);
  }
  Job::Placement* next = FirstUnplaced(job);
  if (!next) {
    // The earlier files kept aside have had their day.
    for (const Job::Placement& p : job.places)
      if (p.keptAside) Quietly(job, {"DELE " + AsideName(p.part)});
    return {};
  }
  const std::string sentWhole = "The file " + Quoted(next->name) +
                                " was sent whole, but the server did not let it take its name";
  if (!group && next->earlierDeleted)
    return sentWhole +
           ".  The earlier file of that name was deleted, and the new one is on the server as " +
           Quoted(next->part) + "." + ServerSays(job);
  // What failed, and the server's words: those of the refusal that ended the step. Another
  // failure (a lost connection) says it all in its own sentence.
  std::string what = sentWhole, said;
  bool ownWords = false;
  const bool deleteRefused = !group && next->deleteTried && Own(job).failedDelete == next->name;
  if (unkept) {
    what = "The earlier file " + Quoted(unkept->name) +
           " could not be kept aside while the new files took their names";
  } else if (deleteRefused) {
    what += " or delete the earlier file of that name";
    said = Says(Own(job).failedDeleteReply);
  } else if (Own(job).refusedCommand == "RNFR" || Own(job).refusedCommand == "RNTO") {
    said = ServerSays(job);
  } else if (!renameRefusal.empty()) {
    said = Says(renameRefusal);
  } else {
    what = FailureText(job, result);
    ownWords = true;
  }
  if (!group) {
    const bool removed = DeleteEach(job, {next->part}).empty();
    const std::string left =
        removed ? ""
                : "  The new file could not be removed either, and is on the server as " +
                      Quoted(next->part) + ".";
    if (ownWords) return what + left;
    return what +
           (removed && deleteRefused ? ", so the new file was removed from the server." : ".") +
           left + said;
  }
  // A group: every name gets its earlier file back, and the new files go.
  std::vector<std::string> deleted, names, parts;
  const bool back = TakeBack(job, deleted);
  for (const Job::Placement& p : job.places) {
    names.push_back(p.name);
    if (!p.placed && std::find(deleted.begin(), deleted.end(), p.part) == deleted.end())
      parts.push_back(p.part);
  }
  const std::vector<std::string> kept = DeleteEach(job, parts);
  std::string text = what;
  if (back && !ownWords)
    text += ", so neither " + QuotedList(names, " nor ") + " was changed" +
            (kept.empty() ? " and the new files were removed from the server." : ".");
  else if (back)
    text += "  Neither " + QuotedList(names, " nor ") + " was changed.";
  else
    text += (ownWords ? "  " : ".  ") + Holdings(job);
  if (!kept.empty())
    text += "  The new " + std::string(kept.size() > 1 ? "files are" : "file is") +
            " on the server as " + QuotedList(kept, " and ") + ".";
  return ownWords ? text : text + said;
}

// The transfer. CURLE_OK only when curl says the transfer is done and well; a run that could
// not start or did not finish is an error.
CURLcode Transfer(Job& job, curl_off_t& uploaded) {
  if (!Own(job).multi) return CURLE_OUT_OF_MEMORY;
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
  if (curl_multi_add_handle(Own(job).multi, easy) == CURLM_OK) {
    int running = 1;
    while (running && !Stopped(job)) {
      if (curl_multi_perform(Own(job).multi, &running) != CURLM_OK) break;
      if (!running) break;
      if (job.put) {
        curl_off_t handed = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &handed);
        TakeProgress(job, handed);
        if (Own(job).draining && Drained(job)) {
          Own(job).draining = false;
          curl_easy_pause(easy, CURLPAUSE_CONT);
          continue;
        }
        if (Stalled(job)) {
          Own(job).stalled = true;
          break;
        }
      }
      curl_multi_poll(Own(job).multi, nullptr, 0, Own(job).draining ? 10 : 1000, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Own(job).multi, &left))
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
        result = message->data.result;
    curl_multi_remove_handle(Own(job).multi, easy);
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
  Own(job).file = file;
  CURLcode result = Transfer(job, uploaded);
  Own(job).file = nullptr;
  if (file) std::fclose(file);
  if (Stopped(job)) return;  // ended by the event loop, which has made the final report
  if (Own(job).stalled) result = CURLE_OPERATION_TIMEDOUT;

  std::string failure;
  std::vector<std::string> partsToGo;
  const bool whole = result == CURLE_OK || job.placing;
  if (job.put && whole && !job.places.empty()) {
    // A group's files take their names only once the last is whole; a cancel that came first
    // leaves the parts to the event loop.
    if (!job.placeInTransfer && !BeginPlacing(job)) return;
    failure = PlaceFiles(job, job.placeInTransfer ? result : CURLE_AGAIN);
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
  if (Own(job).controlCopy >= 0) {
    close(Own(job).controlCopy);
    Own(job).controlCopy = -1;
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
  } else if (!Own(job).failedDelete.empty()) {
    Post(job, ReportKind::Error,
         "The file " + Quoted(Own(job).failedDelete) + " could not be deleted on the server." +
             Says(Own(job).failedDeleteReply));
  } else {
    Post(job, ReportKind::Successful, kFtpFileDeleted);
  }
}
class CurlTransfer final : public ftp::Transfer {
 public:
  void Prepare(Job& job) override {
    InitCurlOnce();
    auto* own = new Worker;
    own->multi = curl_multi_init();
    job.worker = own;
  }
  void Run(Job& job) override { RunJob(job); }
  void Wake(Job& job) override { curl_multi_wakeup(Own(job).multi); }
  void Release(Job& job) override {
    Worker* own = &Own(job);
    curl_multi_cleanup(own->multi);
    if (own->controlCopy >= 0) close(own->controlCopy);
    delete own;
    job.worker = nullptr;
  }
};

}  // namespace

}  // namespace platform

VXM_MODULE_ENTRY(platform::ModuleCall* call) {
  if (!platform::OfThisBuild(call)) return nullptr;
  static platform::CurlTransfer transfer;
  return static_cast<platform::ftp::Transfer*>(&transfer);
}
