// Scenario steps of FTP delivery: a real FTP server on this machine for the run, a favourite
// that leads to it, waiting for a delivery to go out, and the FTP Status window as the user
// sees it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdlib>

#include "ftp/delivery.h"
#include "ftp/favourites.h"
#include "ftp/ftp_globals.h"
#include "ftp/quickftpwindow.h"
#include "harness/scenario.h"
#include "harness/shell_steps.h"
#include "harness/steps.h"
#include "platform/text.h"
#include "save/savewindow.h"

namespace harness {

namespace {

// The run's FTP server: the tests' pyftpdlib server script (VXM_FTP_SERVER_SCRIPT), run with
// Debian's /usr/bin/python3 on 127.0.0.1 at a free port. The login's home is `root` + "home/".
// It ends with the run (its input closes).
struct RunServer {
  explicit RunServer(Scenario&) {}
  ~RunServer() { Stop(); }

  void Start(const std::string& root, const std::string& user, const std::string& password,
             int throttle) {
    Stop();
    QStringList args{
        VXM_FTP_SERVER_SCRIPT,        "--root",     QString::fromStdString(root),    "--user",
        QString::fromStdString(user), "--password", QString::fromStdString(password)};
    if (throttle) args << "--throttle" << QString::number(throttle);
    process.start("/usr/bin/python3", args);
    QElapsedTimer t;
    t.start();
    while (!process.canReadLine() && process.state() != QProcess::NotRunning && t.elapsed() < 20000)
      process.waitForReadyRead(100);
    const QByteArray line = process.readLine().trimmed();
    port = line.startsWith("PORT ") ? line.mid(5).toInt() : 0;
    if (port <= 0) throw StepError("the FTP server did not start");
  }
  void Stop() {
    port = 0;
    if (process.state() == QProcess::NotRunning) return;
    process.closeWriteChannel();
    if (!process.waitForFinished(3000)) process.kill();
    process.waitForFinished(3000);
  }
  std::string Authority() const { return "127.0.0.1:" + platform::FormatInt(port); }

  QProcess process;
  int port = 0;
};

// Lets the event loop run until `done` or 20 seconds have passed. Timers are left out: the
// palette's would show or hide it at moments that differ from run to run (`tick` runs it).
bool RunUntil(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > 20000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers, 10);
  }
  return true;
}

std::string Option(const std::vector<Token>& a, size_t from, const std::string& key,
                   const std::string& otherwise) {
  for (size_t i = from; i + 1 < a.size(); i += 2)
    if (a[i].text == key) return a[i + 1].text;
  return otherwise;
}

}  // namespace

void RegisterFtpDeliverySteps() {
  // ftp-server [user U] [password P] [rate BYTES]: an FTP server for the run, the login's home
  // $TMP/ftp/home (a second one takes the first one's place)
  Scenario::AddStep("ftp-server", [](Scenario& s, const std::vector<Token>& a) {
    ProgramServices(s);
    const int rate = std::atoi(Option(a, 0, "rate", "0").c_str());
    s.State<RunServer>().Start(s.TempDir() + "/ftp", Option(a, 0, "user", "editor"),
                               Option(a, 0, "password", "secret"), rate);
    // The delivery's temporary folder and the server's port differ from run to run.
    s.AddReplacement(ftp::TemporaryFolder(), "$DELIVERY/");
    s.AddReplacement(s.State<RunServer>().Authority(), "$SERVER");
    s.Log(std::string("ftp server started, home $TMP/ftp/home") +
          (rate ? ", uploads throttled" : ""));
  });
  // ftp-favourite NAME [default] [path P] [login L] [password P]: a favourite that leads to the
  // run's server, added to the favourites file (or replacing the one of that name); `default`
  // makes it the default favourite
  Scenario::AddStep("ftp-favourite", [](Scenario& s, const std::vector<Token>& a) {
    if (a.empty()) throw StepError("usage: ftp-favourite NAME [default] [path P] ...");
    const RunServer& server = s.State<RunServer>();
    if (!server.port) throw StepError("no FTP server runs: ftp-server first");
    const bool isDefault = a.size() > 1 && a[1].text == "default" && !a[1].quoted;
    const size_t from = isDefault ? 2 : 1;
    ftp::FavouritesFile file = ftp::ReadFavouritesFile().value_or(ftp::FavouritesFile{});
    const ftp::Favourite f{a[0].text, server.Authority(), Option(a, from, "path", ""),
                           Option(a, from, "login", "editor"),
                           Option(a, from, "password", "secret")};
    std::erase_if(file.favourites,
                  [&](const ftp::Favourite& o) { return platform::StrEq(o.name, f.name); });
    file.favourites.push_back(f);
    if (isDefault) file.defaultName = f.name;
    std::string error;
    if (!ftp::WriteFavouritesFile(file, &error)) throw StepError(error);
  });
  // ftp-wait sending|end: lets the event loop run until the delivery has sent its first bytes,
  // or until it has ended, its clean-up included
  Scenario::AddStep("ftp-wait", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("usage: ftp-wait sending|end");
    std::function<bool()> done;
    if (a[0].text == "end") {
      done = [] { return !ftp::Delivering(); };
    } else if (a[0].text == "sending") {
      // A progress line past its first bytes, in whichever window shows it.
      done = [] {
        for (const platform::StaticText* label :
             {ExistingQuickFtpWindow() ? ExistingQuickFtpWindow()->statuslabel : nullptr,
              ExistingSaveWindow() ? ExistingSaveWindow()->statuslabel : nullptr}) {
          const std::string text = label ? label->Text() : "";
          if (text.rfind("Sending ", 0) == 0 && text.find(": 0 bytes") == std::string::npos)
            return true;
        }
        return false;
      };
    } else {
      throw StepError("usage: ftp-wait sending|end");
    }
    if (!RunUntil(done)) throw StepError("the delivery did not get there in 20 seconds");
    s.Log(a[0].text == "end" ? "ftp: delivery ended" : "ftp: sending");
  });
  // ftp-status: the FTP Status window as the user sees it
  Scenario::AddStep("ftp-status", [](Scenario& s, const std::vector<Token>&) {
    ProgramServices(s);
    const class quickftpwindow* w = ExistingQuickFtpWindow();
    if (!w) {
      s.Log("quickftpwindow: none");
      return;
    }
    s.Log(std::string("quickftpwindow (") + (w->Visible() ? "shown" : "hidden") + "): title " +
          Quoted(w->Title()) + ", status " + Quoted(w->statuslabel->Text()));
  });
}

}  // namespace harness
