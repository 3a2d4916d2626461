/*
 * Runs a small pyftpdlib script in a Python child process and learns its port from the first line
 * it prints. Start blocks until that line arrives or the wait fails, and Stop ends the child.
 * port_ is nonzero only between a successful Start and the next Stop.
 */
#include "harness/ftp_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

namespace harness {

namespace {

// Prints the port once it listens.
const char* kServerScript = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
logging.basicConfig(level=logging.CRITICAL)
home, user, password, rate = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elradfmwMT")
class Handler(FTPHandler):
    pass
Handler.authorizer = authorizer
if rate > 0:
    class Throttled(ThrottledDTPHandler):
        pass
    Throttled.read_limit = rate
    Handler.dtp_handler = Throttled
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
)";

}  // namespace

struct FtpServer::Impl {
  QProcess process;
};

FtpServer::FtpServer() : d_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, as the unique_ptr needs in order to delete it.
FtpServer::~FtpServer() {
  Stop();
}

bool FtpServer::Start(const std::string& homeFolder, const std::string& user,
                      const std::string& password, int uploadRate, std::string* error) {
  // The one QProcess is reused, so an earlier child must be gone before its program and arguments
  // are set again.
  Stop();
  QDir().mkpath(QString::fromStdString(homeFolder));
  QProcess& p = d_->process;
  p.setProgram("/usr/bin/python3");
  // With -c, the words after the script become sys.argv[1] to [4], so their order must match the
  // script's unpacking. No shell is involved, so spaces need no quoting.
  p.setArguments({"-c", kServerScript, QString::fromStdString(homeFolder),
                  QString::fromStdString(user), QString::fromStdString(password),
                  QString::number(uploadRate)});
  p.start();
  if (!p.waitForStarted(5000)) {
    if (error) *error = "/usr/bin/python3 did not start";
    return false;
  }
  QElapsedTimer t;
  t.start();
  // Waits for a whole line, so a half-printed port is never parsed. A child that exits early ends
  // the loop before the 10 seconds are up.
  while (!p.canReadLine() && p.state() == QProcess::Running && t.elapsed() < 10000)
    p.waitForReadyRead(100);
  // No line, or one that is not a number, converts to 0 and so counts as failure.
  port_ = QString::fromUtf8(p.readLine()).trimmed().toInt();
  if (port_ > 0) return true;
  if (error) *error = "the FTP server did not come up: " + p.readAllStandardError().toStdString();
  Stop();
  return false;
}

void FtpServer::Stop() {
  port_ = 0;
  QProcess& p = d_->process;
  if (p.state() == QProcess::NotRunning) return;
  // serve_forever does not return by itself, so the child is killed, then given up to 5 seconds to
  // be reaped.
  p.kill();
  p.waitForFinished(5000);
}

std::string FtpServer::Authority() const {
  return "127.0.0.1:" + std::to_string(port_);
}

}  // namespace harness
