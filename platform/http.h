#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

// The headers of an HTTP answer.
struct InternetHeaders {
  std::vector<std::pair<std::string, std::string>> fields;
  // The value of the first field of that name (letter case ignored); "" when none.
  std::string Value(const std::string& name) const;
};

// An HTTP client. Get returns at once; when the answer is complete PageReceived is raised with
// the address, the HTTP status, the headers and the content, on the event loop (never inside a
// nested loop). When no answer comes (no server, connection refused, time-out) Error is raised
// instead.
class HTTPSocket {
 public:
  HTTPSocket();
  virtual ~HTTPSocket();
  HTTPSocket(const HTTPSocket&) = delete;
  HTTPSocket& operator=(const HTTPSocket&) = delete;

  void Get(const std::string& url);
  bool Busy() const { return reply_ != nullptr; }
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
  void Finished();
  std::unique_ptr<QNetworkAccessManager> manager_;
  QNetworkReply* reply_ = nullptr;
  std::string url_;
  int timeout_ = 30000;
  std::shared_ptr<bool> alive_;
};

}  // namespace platform
