/*
 * Runs socat as a child process that joins two pseudo-terminals, and reads what the program writes
 * to one of them from the other. The constructor starts the child, waits for both links and opens
 * the peer end; a failure on the way leaves `peer_` at -1 and a reason in `error_`. End closes the
 * peer and reaps the child, and may be called early, since the destructor's second call then finds
 * nothing to do.
 */
#include "harness/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace harness {

namespace {

// stat follows links, so a link whose terminal is not there yet counts as missing.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

PtyPair::PtyPair(const std::string& folder)
    : deck_(folder + "/deck"), peerPath_(folder + "/deck-peer") {
  const std::string a = "pty,raw,echo=0,link=" + deck_;
  const std::string b = "pty,raw,echo=0,link=" + peerPath_;
  // The array points into `a` and `b`, which must live until the spawn call returns; the null ends
  // the list.
  std::vector<char*> argv = {const_cast<char*>("socat"), const_cast<char*>(a.c_str()),
                             const_cast<char*>(b.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&socat_, "socat", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // After a failed spawn the pid is not meaningful, and End would signal whatever positive
    // number it held.
    socat_ = -1;
    error_ = "socat could not be started";
    return;
  }
  // The spawn returns before socat has made its links, so they are polled for every 10 ms.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!(Exists(deck_) && Exists(peerPath_))) {
    if (std::chrono::steady_clock::now() > deadline) {
      error_ = "socat made no pseudo-terminals";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Non-blocking, so that Read can drain the terminal and do its own waiting; O_NOCTTY keeps it
  // from becoming the harness's controlling terminal.
  peer_ = open(peerPath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (peer_ < 0) {
    error_ = "the deck's end could not be opened";
    return;
  }
  termios t;
  if (tcgetattr(peer_, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(peer_, TCSANOW, &t);
  }
}

PtyPair::~PtyPair() {
  End();
}

void PtyPair::End() {
  if (peer_ >= 0) close(peer_);
  peer_ = -1;
  if (socat_ > 0) {
    // socat now and then defers a SIGTERM that comes at the wrong moment and then sleeps on in
    // its select: give it a second, then end it for good.
    kill(socat_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // waitpid gives 0 while the child still runs; any other result means there is nothing left to
    // wait for.
    while (waitpid(socat_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(socat_, SIGKILL);
        waitpid(socat_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  socat_ = -1;
}

std::string PtyPair::Read(size_t atLeast, int timeoutMs) {
  std::string got;
  if (peer_ < 0) return got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    char buffer[256];
    const ssize_t n = read(peer_, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<size_t>(n));
      continue;
    }
    // Reached once the terminal is drained, so bytes beyond `atLeast` are returned too. On timeout
    // a shorter text is returned without an error.
    if (got.size() >= atLeast) return got;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return got;
    pollfd p{peer_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

}  // namespace harness
