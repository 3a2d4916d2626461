#include "platform/http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "platform/runtime.h"
#include "platform/text.h"

namespace platform {

std::string InternetHeaders::Value(const std::string& name) const {
  for (const auto& [n, v] : fields)
    if (StrEq(n, name)) return v;
  return {};
}

HTTPSocket::HTTPSocket()
    : manager_(std::make_unique<QNetworkAccessManager>()), alive_(std::make_shared<bool>(true)) {}

HTTPSocket::~HTTPSocket() {
  *alive_ = false;
  if (reply_) {
    reply_->disconnect();
    reply_->abort();
    reply_->deleteLater();
  }
}

void HTTPSocket::Get(const std::string& url) {
  if (reply_) {
    reply_->disconnect();
    reply_->abort();
    reply_->deleteLater();
    reply_ = nullptr;
  }
  url_ = url;
  QNetworkRequest request(QUrl(QString::fromStdString(url)));
  request.setTransferTimeout(timeout_);
  reply_ = manager_->get(request);
  QObject::connect(reply_, &QNetworkReply::finished, [this] { Finished(); });
}

void HTTPSocket::Finished() {
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  reply->deleteLater();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const std::string url = url_;
  auto alive = alive_;
  if (!status.isValid()) {
    // No HTTP answer at all: no server, refused, timed out.
    const std::string message = reply->errorString().toStdString();
    RunWhenIdle([this, alive, message] {
      if (*alive) Event_Error(message);
    });
    return;
  }
  InternetHeaders headers;
  for (const auto& [name, value] : reply->rawHeaderPairs())
    headers.fields.emplace_back(name.toStdString(), value.toStdString());
  const std::string content = reply->readAll().toStdString();
  const int code = status.toInt();
  RunWhenIdle([this, alive, url, code, headers, content] {
    if (*alive) Event_PageReceived(url, code, headers, content);
  });
}

void HTTPSocket::Event_PageReceived(const std::string& url, int status,
                                    const InternetHeaders& headers, const std::string& content) {
  if (PageReceived) PageReceived(url, status, headers, content);
}

void HTTPSocket::Event_Error(const std::string& message) {
  if (Error) Error(message);
}

}  // namespace platform
