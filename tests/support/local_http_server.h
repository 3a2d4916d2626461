#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <string>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 at a free port, in the test's own event loop. It answers
// GET requests for the pages it holds (anything else: 404) and closes each connection after
// the answer.
class LocalHttpServer {
 public:
  struct Page {
    int status = 200;
    std::string body;
  };

  LocalHttpServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) Serve(s);
    });
  }

  bool Listening() const { return server_.isListening(); }
  // "127.0.0.1:PORT", as the program's server setting takes it.
  std::string Authority() const { return "127.0.0.1:" + std::to_string(server_.serverPort()); }

  std::map<std::string, Page> pages;  // by path
  std::vector<std::string> requests;  // request lines received, in order

 private:
  void Serve(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      if (!buffer->contains("\r\n\r\n")) return;
      const QByteArray line = buffer->left(buffer->indexOf("\r\n"));
      requests.push_back(line.toStdString());
      const QList<QByteArray> parts = line.split(' ');
      const std::string path = parts.size() > 1 ? parts[1].toStdString() : "";
      Page page{404, "<html><body>Not Found</body></html>"};
      if (auto it = pages.find(path); it != pages.end()) page = it->second;
      QByteArray answer = "HTTP/1.1 " + QByteArray::number(page.status) +
                          (page.status / 100 == 2 ? " OK" : " Error") + "\r\n";
      answer += "Content-Type: text/html\r\nContent-Length: " +
                QByteArray::number(static_cast<int>(page.body.size())) +
                "\r\nConnection: close\r\n\r\n";
      answer += QByteArray::fromStdString(page.body);
      socket->write(answer);
      socket->disconnectFromHost();
    });
  }

  QTcpServer server_;
};
