/*
 * Sends one HTTP GET at a time and hands its outcome to the owner's event handlers. Get starts the
 * request, Finished turns the reply into plain values, and RunWhenIdle and Dispatch then raise
 * either the page or the error event. A shared alive flag lets a queued report outlive its socket
 * harmlessly.
 */
#include "platform/http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "platform/dispatch.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace platform {

std::string InternetHeaders::Value(const std::string& name) const {
  for (const auto& [n, v] : fields)
    if (StrEq(n, name)) return v;
  return {};
}

struct HTTPSocket::Impl {
  QNetworkAccessManager manager;
  QNetworkReply* reply = nullptr;
};

HTTPSocket::HTTPSocket(Window* owner)
    : owner_(owner), d_(std::make_unique<Impl>()), alive_(std::make_shared<bool>(true)) {}

// The flag silences reports already queued; Drop silences a request still under way.
HTTPSocket::~HTTPSocket() {
  *alive_ = false;
  Drop();
}

bool HTTPSocket::Busy() const {
  return d_->reply != nullptr;
}

// Forgets the request under way, if any: its answer is never reported.
void HTTPSocket::Drop() {
  if (!d_->reply) return;
  // Disconnected first, because abort() emits finished, and Finished would null the reply that the
  // next lines still use.
  d_->reply->disconnect();
  d_->reply->abort();
  d_->reply->deleteLater();
  d_->reply = nullptr;
}

void HTTPSocket::Get(const std::string& url) {
  Drop();
  url_ = url;
  QNetworkRequest request(QUrl(QString::fromStdString(url)));
  request.setTransferTimeout(timeout_);
  d_->reply = d_->manager.get(request);
  QObject::connect(d_->reply, &QNetworkReply::finished, [this] { Finished(); });
}

void HTTPSocket::Finished() {
  QNetworkReply* reply = d_->reply;
  // Cleared before the report is queued, so a handler sees Busy() false and may call Get again.
  d_->reply = nullptr;
  reply->deleteLater();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Copied, since another Get may overwrite url_ before the report runs.
  const std::string url = url_;
  auto alive = alive_;
  // Only a missing status counts as an error: a 404 goes on to Event_PageReceived with code 404.
  if (!status.isValid()) {
    // No HTTP answer at all: no server, refused, timed out.
    const std::string message = reply->errorString().toStdString();
    RunWhenIdle([this, alive, message] {
      if (*alive) Dispatch(owner_, [&] { Event_Error(message); });
    });
    return;
  }
  InternetHeaders headers;
  for (const auto& [name, value] : reply->rawHeaderPairs())
    headers.fields.emplace_back(name.toStdString(), value.toStdString());
  const std::string content = reply->readAll().toStdString();
  const int code = status.toInt();
  RunWhenIdle([this, alive, url, code, headers, content] {
    if (*alive) Dispatch(owner_, [&] { Event_PageReceived(url, code, headers, content); });
  });
}

void HTTPSocket::Event_PageReceived(const std::string& url, int status,
                                    const InternetHeaders& headers, const std::string& content) {
  // Calling an empty std::function would throw, so an unset handler is skipped.
  if (PageReceived) PageReceived(url, status, headers, content);
}

void HTTPSocket::Event_Error(const std::string& message) {
  if (Error) Error(message);
}

}  // namespace platform
