#pragma once
#include <sys/types.h>
#include <string>

namespace harness {

// A pseudo-terminal pair made by socat: the program opens one end as its serial port, and the
// other end reads what it wrote, as a deck would. A pty keeps no parity, so the line settings
// are not seen here. socat is started by the pair and ended with it.
class PtyPair {
 public:
  // Makes the two ends as links in `folder`, named "deck" and "deck-peer".
  explicit PtyPair(const std::string& folder);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // Whether socat made both ends; `Error` says why not.
  bool Ready() const { return peer_ >= 0; }
  const std::string& Error() const { return error_; }
  // The end the program opens as its serial port.
  const std::string& DeckEnd() const { return deck_; }
  // What has arrived at the other end: waits up to `timeoutMs` for `atLeast` bytes, then takes
  // whatever else is there.
  std::string Read(size_t atLeast = 0, int timeoutMs = 1000);
  // Ends socat while the program may still hold its end open, as a serial adaptor pulled out
  // of the computer: the program's end stays, but nothing leads anywhere any more.
  void End();

 private:
  std::string deck_, peerPath_, error_;
  pid_t socat_ = -1;
  int peer_ = -1;
};

}  // namespace harness
