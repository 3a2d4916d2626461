#pragma once
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

// A real FTP server for the tests: ftp_server.py (pyftpdlib, run with Debian's /usr/bin/python3)
// on 127.0.0.1 at a free port, started when this object is made and stopped when it goes.
//
//   LocalFtpServer server;                        // or with Options: a slow server, one that
//                                                 // refuses or drops an upload after N bytes
//   ASSERT_TRUE(server.Running());
//   session.SetLoginInfo(server.Authority(), LocalFtpServer::kUser, LocalFtpServer::kPassword);
//   ... the session's files land under server.Home() (a relative folder) or server.Root()
//   (a folder starting with "/") ...
//   server.Kill();                                // the server dies, as a crashed one would
//
// The login starts in Home(), Root() + "home/", so that "x" and "/x" name different folders.
class LocalFtpServer {
 public:
  static constexpr const char* kUser = "vexmoor";
  static constexpr const char* kPassword = "Open Sesame#42";

  struct Options {
    int throttle = 0;           // bytes a second the server reads of an upload; 0: no limit
    bool noEpsv = false;        // passive data connections through PASV only
    std::string masquerade;     // the address PASV replies name instead of 127.0.0.1
    int refuseAfter = 0;        // an upload beyond this many bytes is refused as over quota
    std::string refuseReply;    // that refusal's reply, code first; "552 Disk quota exceeded."
    int dropAfter = 0;          // an upload beyond this many bytes loses its connections
    bool noRename = false;      // the login may not rename files
    bool noReplace = false;     // a rename onto a name that exists is refused
    bool noRnto = false;        // every rename is refused at its new name
    int slowDele = 0;           // seconds the server takes over a DELE
    std::string refuseStore;    // a STOR of a name holding this is refused as over quota
    std::string protect;        // a file that can be neither deleted nor renamed, nor renamed onto
    bool noDele = false;        // every DELE is refused
    std::string refuseConnect;  // the reply every connection is greeted with and closed
    std::string refuseLogin;    // the reply every login name gets
  };

  LocalFtpServer() : LocalFtpServer(Options{}) {}
  explicit LocalFtpServer(const Options& options) {
    QStringList args{VXM_TEST_SUPPORT_DIR "/ftp_server.py",
                     "--root",
                     dir_.path(),
                     "--user",
                     kUser,
                     "--password",
                     kPassword};
    if (options.throttle) args << "--throttle" << QString::number(options.throttle);
    if (options.noEpsv) args << "--no-epsv";
    if (!options.masquerade.empty())
      args << "--masquerade" << QString::fromStdString(options.masquerade);
    if (options.refuseAfter) args << "--refuse-after" << QString::number(options.refuseAfter);
    if (!options.refuseReply.empty())
      args << "--refuse-reply" << QString::fromStdString(options.refuseReply);
    if (options.dropAfter) args << "--drop-after" << QString::number(options.dropAfter);
    if (options.noRename) args << "--no-rename";
    if (options.noReplace) args << "--no-replace";
    if (options.noRnto) args << "--no-rnto";
    if (options.slowDele) args << "--slow-dele" << QString::number(options.slowDele);
    if (!options.refuseStore.empty())
      args << "--refuse-store" << QString::fromStdString(options.refuseStore);
    if (!options.protect.empty()) args << "--protect" << QString::fromStdString(options.protect);
    if (options.noDele) args << "--no-dele";
    if (!options.refuseConnect.empty())
      args << "--refuse-connect" << QString::fromStdString(options.refuseConnect);
    if (!options.refuseLogin.empty())
      args << "--refuse-login" << QString::fromStdString(options.refuseLogin);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start("/usr/bin/python3", args);
    QElapsedTimer clock;
    clock.start();
    QByteArray line;
    // The first line says the port; Python's start takes a moment on a busy machine.
    while (clock.elapsed() < 20000 && process_.state() != QProcess::NotRunning) {
      if (process_.canReadLine() || process_.waitForReadyRead(200)) {
        if (!process_.canReadLine()) continue;
        line = process_.readLine().trimmed();
        if (line.startsWith("PORT ")) port_ = line.mid(5).toInt();
        break;
      }
    }
  }
  ~LocalFtpServer() { Stop(); }
  LocalFtpServer(const LocalFtpServer&) = delete;
  LocalFtpServer& operator=(const LocalFtpServer&) = delete;

  bool Running() const { return port_ > 0 && process_.state() == QProcess::Running; }
  // "127.0.0.1:PORT", as a server setting takes it.
  std::string Authority() const { return "127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }
  // The server's "/" on disk, and the login's home folder; both end with "/".
  std::string Root() const { return dir_.path().toStdString() + "/"; }
  std::string Home() const { return Root() + "home/"; }

  void Kill() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();  // the server ends when its input closes
    if (!process_.waitForFinished(3000)) Kill();
  }

 private:
  QTemporaryDir dir_;
  QProcess process_;
  int port_ = 0;
};
