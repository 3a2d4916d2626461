#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Window;

// The headers of an HTTP answer.
struct InternetHeaders {
  std::vector<std::pair<std::string, std::string>> fields;
  // The value of the first field of that name (letter case ignored); "" when none.
  std::string Value(const std::string& name) const;
};

// An HTTP client. Get returns at once; when the answer is complete PageReceived is raised with
// the address, the HTTP status, the headers and the content, on the event loop (never inside a
// nested loop). When no answer comes (no server, connection refused, time-out) Error is raised
// instead. A socket placed on a window names it as its owner: an error that its events raise is
// shown as that window shows its errors.
class HTTPSocket {
 public:
  explicit HTTPSocket(Window* owner = nullptr);
  virtual ~HTTPSocket();
  HTTPSocket(const HTTPSocket&) = delete;
  HTTPSocket& operator=(const HTTPSocket&) = delete;

  void Get(const std::string& url);
  bool Busy() const;
  // Milliseconds before a request is given up; 30 s by default.
  void SetTimeout(int milliseconds) { timeout_ = milliseconds; }

  std::function<void(const std::string& url, int status, const InternetHeaders& headers,
                     const std::string& content)>
      PageReceived;
  std::function<void(const std::string& message)> Error;
  virtual void Event_PageReceived(const std::string& url, int status,
                                  const InternetHeaders& headers, const std::string& content);
  virtual void Event_Error(const std::string& message);

 private:
  struct Impl;
  void Finished();
  void Drop();
  Window* owner_;
  std::unique_ptr<Impl> d_;
  std::string url_;
  int timeout_ = 30000;
  std::shared_ptr<bool> alive_;
};

}  // namespace platform
