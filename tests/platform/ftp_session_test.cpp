#include "platform/ftp_session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "platform/runtime.h"
#include "platform/test_services.h"
#include "support/ftp_server.h"

namespace {

using platform::FTPSessionClass;
namespace fs = std::filesystem;

struct Report {
  const FTPSessionClass* session;
  std::string kind;  // "status", "response", "progress", "error", "successful"
  std::string text;
  int64_t bytes = 0;
  bool onLoopThread = true;
};

// Every sink records into the test's list, with the session it reports for.
class RecordingSink : public platform::FTPStatusClass {
 public:
  RecordingSink(std::vector<Report>& log, std::function<void(const Report&)>& hook)
      : log_(log), hook_(hook) {}
  void Error_FTP(const std::string& m) override { Add("error", m); }
  void Progress_FTP(int64_t bytes) override { Add("progress", "", bytes); }
  void Successful_FTP(const std::string& m) override { Add("successful", m); }
  void Response_FTP(const std::string& t) override { Add("response", t); }
  void Status_FTP(const std::string& m) override { Add("status", m); }

 private:
  void Add(const std::string& kind, const std::string& text, int64_t bytes = 0) {
    static const std::thread::id loop = std::this_thread::get_id();
    log_.push_back({session, kind, text, bytes, std::this_thread::get_id() == loop});
    if (hook_) hook_(log_.back());
  }
  std::vector<Report>& log_;
  std::function<void(const Report&)>& hook_;
};

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FtpSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new LocalFtpServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(server_->Running());
    platform::SetFTPStatusFactory(
        [this](FTPSessionClass&) { return std::make_unique<RecordingSink>(log_, hook_); });
  }
  void TearDown() override { platform::SetFTPStatusFactory(nullptr); }

  // A session set up as the program sets one up, to `server` (the shared one by default).
  std::unique_ptr<FTPSessionClass> Session(const std::string& folder,
                                           LocalFtpServer* server = nullptr) {
    auto s = std::make_unique<FTPSessionClass>();
    // Reports are told apart by their session's address, which a session made after another
    // went may take over: the earlier one's reports are not this one's.
    std::erase_if(log_, [&](const Report& r) { return r.session == s.get(); });
    s->SetLoginInfo((server ? server : server_)->Authority(), LocalFtpServer::kUser,
                    LocalFtpServer::kPassword);
    s->SetServerDirectoryPathName(folder);
    s->SetStatusReporting(true);
    s->PassiveMode = true;
    return s;
  }
  std::string LocalFile(const std::string& name, const std::string& bytes) {
    const std::string path = local_.path().toStdString() + "/" + name;
    WriteFile(path, bytes);
    return path;
  }

  std::vector<Report> Of(const FTPSessionClass* s, const std::string& kind = "") const {
    std::vector<Report> out;
    for (const Report& r : log_)
      if (r.session == s && (kind.empty() || r.kind == kind)) out.push_back(r);
    return out;
  }
  std::vector<Report> Finals(const FTPSessionClass* s) const {
    std::vector<Report> out;
    for (const Report& r : Of(s))
      if (r.kind == "error" || r.kind == "successful") out.push_back(r);
    return out;
  }
  // Runs the event loop until the session's final report (at most `ms`).
  bool WaitForFinal(const FTPSessionClass* s, int ms = 10000) {
    return QTest::qWaitFor([&] { return !Finals(s).empty(); }, ms);
  }
  void ExpectOneFinal(const FTPSessionClass* s, const std::string& kind, const std::string& text) {
    const auto finals = Finals(s);
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(finals[0].kind, kind);
    EXPECT_NE(finals[0].text.find(text), std::string::npos) << finals[0].text;
    EXPECT_EQ(Of(s).back().kind, kind);  // nothing follows it
  }

  static LocalFtpServer* server_;
  std::vector<Report> log_;
  std::function<void(const Report&)> hook_;
  QTemporaryDir local_;
};
LocalFtpServer* FtpSessionTest::server_ = nullptr;

TEST_F(FtpSessionTest, UploadArrivesWholeWithReportsOnTheLoopAndNoPassword) {
  const std::string bytes = RandomBytes(3 * 1024 * 1024 + 17, 1);
  auto s = Session("");
  s->SetLocalFolderItem(LocalFile("frame.psd", bytes));
  s->StartPutFile();
  // Only the first step report runs inside the call; the rest wait for the loop.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].kind, "status");
  EXPECT_TRUE(s->Running());
  ASSERT_TRUE(WaitForFinal(s.get()));
  ExpectOneFinal(s.get(), "successful", platform::kFtpTransferComplete);
  EXPECT_EQ(Finals(s.get())[0].text, "File Transfer Complete.");
  EXPECT_FALSE(s->Running());
  EXPECT_TRUE(ReadFile(server_->Home() + "frame.psd") == bytes);

  const auto progress = Of(s.get(), "progress");
  ASSERT_FALSE(progress.empty());
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].bytes, progress[i - 1].bytes);
  EXPECT_EQ(progress.back().bytes, static_cast<int64_t>(bytes.size()));

  std::vector<std::string> responses;
  for (const Report& r : Of(s.get(), "response")) responses.push_back(r.text);
  EXPECT_NE(std::find(responses.begin(), responses.end(), "PASS ****"), responses.end());
  // Stored under its part name, which takes the file's own name once the file is whole; the
  // user sees only the file's own name.
  const std::string part = s->PartName();
  EXPECT_EQ(part.rfind("frame.psd.", 0), 0u) << part;
  for (const char* command : {"STOR ", "RNFR "})
    EXPECT_NE(std::find(responses.begin(), responses.end(), command + part), responses.end());
  EXPECT_NE(std::find(responses.begin(), responses.end(), "RNTO frame.psd"), responses.end());
  EXPECT_FALSE(fs::exists(server_->Home() + part));
  bool sawName = false;
  for (const Report& r : Of(s.get(), "status")) {
    sawName |= r.text == "Sending frame.psd";
    EXPECT_EQ(r.text.find(part), std::string::npos) << r.text;
  }
  EXPECT_TRUE(sawName);
  for (const Report& r : log_) {
    EXPECT_TRUE(r.onLoopThread) << r.kind << " " << r.text;
    EXPECT_EQ(r.text.find(LocalFtpServer::kPassword), std::string::npos) << r.text;
  }
}

TEST_F(FtpSessionTest, FoldersModesAndNamesAddressTheRightFile) {
  struct Case {
    std::string folder;
    bool passive;
    std::string name;
    std::string landsAt;  // below the server's root
  };
  const std::vector<Case> cases = {
      {"", true, "plain.tga", "home/plain.tga"},
      {"jobs/today", true, "a.tif", "home/jobs/today/a.tif"},
      {"/jobs", true, "b.tif", "jobs/b.tif"},  // absolute: from the server's root
      {"/jobs/", false, "c.tif", "jobs/c.tif"},
      {"/", true, "d.tif", "d.tif"},
      {"jobs", false, "with space #1 ?50%.pct", "home/jobs/with space #1 ?50%.pct"},
      {"/jobs", true, "Ünïcødé naïve.psd", "jobs/Ünïcødé naïve.psd"},
      // "." and ".." reach the server as typed, which resolves them from where it stands.
      {"../jobs", true, "e.tif", "jobs/e.tif"},
      {"/a/../jobs", true, "f.tif", "jobs/f.tif"},
      {"./jobs/today/..", true, "g.tif", "home/jobs/g.tif"},
      {"/jobs/./", true, "h.tif", "jobs/h.tif"},
  };
  fs::create_directories(server_->Home() + "jobs/today");
  fs::create_directories(server_->Root() + "jobs");
  unsigned seed = 10;
  for (const Case& c : cases) {  // one session after another
    log_.clear();                // the next session may take the address of the last
    const std::string bytes = RandomBytes(70000, ++seed);
    auto s = Session(c.folder);
    s->PassiveMode = c.passive;
    s->SetLocalFolderItem(LocalFile(c.name, bytes));
    s->StartPutFile();
    ASSERT_TRUE(WaitForFinal(s.get())) << c.name;
    ExpectOneFinal(s.get(), "successful", platform::kFtpTransferComplete);
    EXPECT_TRUE(ReadFile(server_->Root() + c.landsAt) == bytes) << c.folder << " " << c.name;
    bool sawMode = false;
    for (const Report& r : Of(s.get(), "response"))
      sawMode |= r.text.rfind(c.passive ? "EPSV" : "EPRT", 0) == 0;
    EXPECT_TRUE(sawMode) << (c.passive ? "passive" : "active");
  }
}

TEST_F(FtpSessionTest, ANameAtTheServersLimitHasAPartNameWithinItToo) {
  // 250 bytes, the part's mark would cut a two-byte letter in half.
  std::string name;
  while (name.size() < 246) name += "\xC3\xA9";  // é
  name += ".tga";
  ASSERT_EQ(name.size(), 250u);
  const std::string bytes = RandomBytes(50000, 7);
  auto s = Session("");
  s->SetLocalFolderItem(LocalFile(name, bytes));
  const std::string part = s->PartName();
  EXPECT_LE(part.size(), 255u);
  EXPECT_EQ(QString::fromUtf8(part.c_str()).toUtf8().toStdString(), part);  // whole letters
  EXPECT_EQ(part.rfind(name.substr(0, 200), 0), 0u);
  s->StartPutFile();
  ASSERT_TRUE(WaitForFinal(s.get()));
  ExpectOneFinal(s.get(), "successful", platform::kFtpTransferComplete);
  EXPECT_TRUE(ReadFile(server_->Home() + name) == bytes);
}

TEST_F(FtpSessionTest, DeleteRemovesEveryListedNameAndReportsOneMissing) {
  const std::string folder = server_->Home() + "del/";
  for (const char* n : {"one.psd", "two #2.psd", "keep.psd"}) WriteFile(folder + n, "x");

  auto s = Session("del");
  s->AddFileName("one.psd");
  s->AddFileName("two #2.psd");
  s->StartDeleteFile();
  ASSERT_EQ(Of(s.get()).size(), 1u);
  EXPECT_EQ(Of(s.get())[0].kind, "status");
  ASSERT_TRUE(WaitForFinal(s.get()));
  ExpectOneFinal(s.get(), "successful", "File has been deleted.");
  EXPECT_FALSE(fs::exists(folder + "one.psd"));
  EXPECT_FALSE(fs::exists(folder + "two #2.psd"));
  EXPECT_TRUE(fs::exists(folder + "keep.psd"));

  // A name that is not there fails the session, but the others are still deleted.
  WriteFile(folder + "three.psd", "x");
  auto t = Session("del");
  t->AddFileName("missing.psd");
  t->AddFileName("three.psd");
  t->StartDeleteFile();
  ASSERT_TRUE(WaitForFinal(t.get()));
  ExpectOneFinal(t.get(), "error", "missing.psd");
  EXPECT_FALSE(fs::exists(folder + "three.psd"));

  // A name cannot smuggle in a command of its own.
  auto u = Session("del");
  u->AddFileName("x\r\nDELE keep.psd");
  u->StartDeleteFile();
  ASSERT_TRUE(WaitForFinal(u.get()));
  ExpectOneFinal(u.get(), "error", "cannot be used");
  EXPECT_TRUE(fs::exists(folder + "keep.psd"));
}

TEST_F(FtpSessionTest, FailuresEndInOnePlainError) {
  QTcpServer silent;  // takes connections and never says a word
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const std::string closedAddress = "127.0.0.1:" + std::to_string(closed.serverPort());
  closed.close();

  struct Case {
    std::string what, server, password, folder, file;
    std::string error;
  };
  const std::string present = LocalFile("here.psd", "data");
  const std::vector<Case> cases = {
      {"wrong password", server_->Authority(), "not it", "", present, "refused the login"},
      {"missing local file", server_->Authority(), LocalFtpServer::kPassword, "",
       local_.path().toStdString() + "/gone.psd", "\"gone.psd\" to send was not found"},
      {"missing folder", server_->Authority(), LocalFtpServer::kPassword, "no/such", present,
       "folder could not be opened"},
      {"nobody listening", closedAddress, LocalFtpServer::kPassword, "", present,
       "Could not connect to the server " + closedAddress + "."},  // named with its port
      {"silent server", "127.0.0.1:" + std::to_string(silent.serverPort()),
       LocalFtpServer::kPassword, "", present, "did not answer within 1 second."},
      {"not an address", "example.com/evil@x", LocalFtpServer::kPassword, "", present,
       "is not valid"},
  };
  std::vector<std::unique_ptr<FTPSessionClass>> sessions;  // kept, so that each has its address
  for (const Case& c : cases) {
    FTPSessionClass& s = *sessions.emplace_back(std::make_unique<FTPSessionClass>());
    s.SetLoginInfo(c.server, LocalFtpServer::kUser, c.password);
    s.SetServerDirectoryPathName(c.folder);
    s.SetLocalFolderItem(c.file);
    s.SetStatusReporting(true);
    s.TimeoutSeconds = 1;
    s.StartPutFile();
    ASSERT_TRUE(WaitForFinal(&s)) << c.what;
    SCOPED_TRACE(c.what);
    ExpectOneFinal(&s, "error", c.error);
    for (const Report& r : Of(&s)) EXPECT_EQ(r.text.find(c.password), std::string::npos);
    EXPECT_FALSE(s.Running());
  }
}

TEST_F(FtpSessionTest, ARefusedRenameQuotesItsOwnReplyAndLeavesNoPart) {
  // The server knows no EPSV (curl falls back to PASV) and lets nothing be renamed: the upload
  // is whole under its part name when it fails, and the error quotes the refused rename.
  LocalFtpServer strict({.noEpsv = true, .noRename = true});
  ASSERT_TRUE(strict.Running());
  WriteFile(strict.Home() + "r.psd", "earlier");
  auto s = Session("", &strict);
  s->SetLocalFolderItem(LocalFile("r.psd", RandomBytes(200000, 3)));
  s->StartPutFile();
  ASSERT_TRUE(WaitForFinal(s.get()));
  ExpectOneFinal(s.get(), "error",
                 "The file \"r.psd\" was sent whole, but the server did not let it take its "
                 "name.  The server said: Not enough privileges.");
  EXPECT_EQ(Finals(s.get())[0].text.find("EPSV"), std::string::npos);
  EXPECT_EQ(ReadFile(strict.Home() + "r.psd"), "earlier");
  EXPECT_TRUE(s->WaitForWork(10000));  // the part goes behind the error
  EXPECT_FALSE(s->CleaningUp());
  EXPECT_FALSE(fs::exists(strict.Home() + s->PartName()));
}

TEST_F(FtpSessionTest, APartTheServerWillNeitherRenameNorDeleteIsNamed) {
  // The new file stays on the server under its part name: the message says where.
  LocalFtpServer strict({.noRename = true, .noDele = true});
  ASSERT_TRUE(strict.Running());
  auto s = Session("", &strict);
  s->SetLocalFolderItem(LocalFile("msg.tga", RandomBytes(100000, 12)));
  s->StartPutFile();
  ASSERT_TRUE(WaitForFinal(s.get()));
  ExpectOneFinal(s.get(), "error",
                 "The file \"msg.tga\" was sent whole, but the server did not let it take its "
                 "name.  The new file could not be removed either, and is on the server as \"" +
                     s->PartName() + "\".  The server said: Not enough privileges.");
  EXPECT_TRUE(fs::exists(strict.Home() + s->PartName()));
}

TEST_F(FtpSessionTest, AServerThatWillNotRenameOntoANameGetsTheEarlierFileDeletedFirst) {
  const std::string bytes = RandomBytes(200000, 4);
  // r.psd sent again to `server`, which has an earlier one.
  const auto redeliver = [&](LocalFtpServer& server) {
    EXPECT_TRUE(server.Running());
    WriteFile(server.Home() + "r.psd", "earlier");
    auto s = Session("", &server);
    s->SetLocalFolderItem(LocalFile("r.psd", bytes));
    s->StartPutFile();
    EXPECT_TRUE(WaitForFinal(s.get()));
    return s;
  };
  {
    LocalFtpServer strict({.noReplace = true});
    auto s = redeliver(strict);
    ExpectOneFinal(s.get(), "successful", platform::kFtpTransferComplete);
    EXPECT_TRUE(ReadFile(strict.Home() + "r.psd") == bytes);
    EXPECT_FALSE(fs::exists(strict.Home() + s->PartName()));
    // The part took the name only once the earlier file had gone.
    std::vector<std::string> commands;
    for (const Report& r : Of(s.get(), "response"))
      if (r.text.rfind("DELE ", 0) == 0 || r.text.rfind("RN", 0) == 0) commands.push_back(r.text);
    const std::string part = s->PartName();
    EXPECT_EQ(commands, (std::vector<std::string>{"RNFR " + part, "RNTO r.psd", "DELE r.psd",
                                                  "RNFR " + part, "RNTO r.psd"}));
  }
  // Refused again once the earlier file has gone: the new file is kept under its part name,
  // which the message gives.
  LocalFtpServer stricter({.noRnto = true});
  auto s = redeliver(stricter);
  ExpectOneFinal(
      s.get(), "error",
      "The file \"r.psd\" was sent whole, but the server did not let it take its name.  "
      "The earlier file of that name was deleted, and the new one is on the server as \"" +
          s->PartName() +
          "\".  The server said: Cannot create a file when that file already exists.");
  EXPECT_FALSE(fs::exists(stricter.Home() + "r.psd"));
  EXPECT_TRUE(ReadFile(stricter.Home() + s->PartName()) == bytes);
}

TEST_F(FtpSessionTest, RefusalsQuoteTheServersOwnWords) {
  // Each refusal says what it means for the user, then what the server said.
  struct Case {
    std::string what;
    LocalFtpServer::Options server;
    std::string password, error;
  };
  const std::string said = "  The server said: ";
  const std::vector<Case> cases = {
      {"wrong password",
       {},
       "not it",
       "The server refused the login name or password." + said + "Authentication failed."},
      {"encryption demanded",
       {.refuseLogin = "530 Non-anonymous sessions must use encryption."},
       LocalFtpServer::kPassword,
       "The server refused the login: it takes only encrypted connections, and this program "
       "sends plain FTP." +
           said + "Non-anonymous sessions must use encryption."},
      {"too many connections",
       {.refuseConnect = "421 There are too many connections from your internet address."},
       LocalFtpServer::kPassword,
       "The server closed the connection." + said +
           "There are too many connections from your internet address."},
      {"rename and delete refused",
       {.noReplace = true, .protect = "r.psd"},
       LocalFtpServer::kPassword,
       "The file \"r.psd\" was sent whole, but the server did not let it take its name or delete "
       "the earlier file of that name, so the new file was removed from the server." +
           said + "Permission denied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocalFtpServer server(c.server);
    ASSERT_TRUE(server.Running());
    WriteFile(server.Home() + "r.psd", "earlier");
    auto s = Session("", &server);
    s->SetLoginInfo(server.Authority(), LocalFtpServer::kUser, c.password);
    s->SetLocalFolderItem(LocalFile("r.psd", RandomBytes(100000, 9)));
    s->StartPutFile();
    ASSERT_TRUE(WaitForFinal(s.get()));
    ExpectOneFinal(s.get(), "error", c.error);
    EXPECT_EQ(Finals(s.get())[0].text, c.error);
    EXPECT_TRUE(s->WaitForWork(10000));
    EXPECT_EQ(ReadFile(server.Home() + "r.psd"), "earlier");
    EXPECT_FALSE(fs::exists(server.Home() + s->PartName()));
  }
}

TEST_F(FtpSessionTest, AServerOutOfRoomIsQuotedNotTakenForALostConnection) {
  // The server stops the upload mid-file, closing the data connection, and says why on the
  // control connection.
  const std::string bytes = RandomBytes(8 * 1024 * 1024, 6);
  const std::string file = LocalFile("q.psd", bytes);
  for (const std::string reply : {"552 Disk quota exceeded.", "452 Insufficient storage space.",
                                  "426 Disk quota exceeded."}) {
    SCOPED_TRACE(reply);
    LocalFtpServer full({.refuseAfter = 1024 * 1024, .refuseReply = reply});
    ASSERT_TRUE(full.Running());
    auto s = Session("", &full);
    s->SetLocalFolderItem(file);
    s->StartPutFile();
    ASSERT_TRUE(WaitForFinal(s.get()));
    ExpectOneFinal(s.get(), "error",
                   "The server has no room for the file.  The server said: " + reply.substr(4));
    EXPECT_EQ(Finals(s.get())[0].text.find("The server has"), 0u);
  }
}

TEST_F(FtpSessionTest, PassiveReplyNamingAnotherAddressIsNotFollowed) {
  LocalFtpServer liar({.noEpsv = true, .masquerade = "10.255.255.1"});
  ASSERT_TRUE(liar.Running());
  auto s = Session("", &liar);
  s->TimeoutSeconds = 3;
  s->SetLocalFolderItem(LocalFile("p.psd", "passive bytes"));
  s->StartPutFile();
  ASSERT_TRUE(WaitForFinal(s.get()));
  ExpectOneFinal(s.get(), "successful", platform::kFtpTransferComplete);
  EXPECT_EQ(ReadFile(liar.Home() + "p.psd"), "passive bytes");
}

TEST_F(FtpSessionTest, ASlowServerTakesTheWholeFileWhileItsTailStillLeaves) {
  // The socket's buffers hold far more than the server reads within the time-out: the data
  // still leaving is progress, and no silence, until the server has taken it all.
  LocalFtpServer slow({.throttle = 512 * 1024});
  ASSERT_TRUE(slow.Running());
  const std::string bytes = RandomBytes(2 * 1024 * 1024, 8);
  auto s = Session("", &slow);
  s->TimeoutSeconds = 2;
  s->SetLocalFolderItem(LocalFile("tail.psd", bytes));
  // The progress shows what has left, which the server's reading holds back: never much more
  // than the server can have read by then (its own buffers allowed for).
  QElapsedTimer clock;
  std::vector<std::pair<int64_t, int64_t>> progress;  // milliseconds, bytes
  hook_ = [&](const Report& r) {
    if (r.kind == "progress") progress.emplace_back(clock.elapsed(), r.bytes);
  };
  clock.start();
  s->StartPutFile();
  ASSERT_TRUE(WaitForFinal(s.get(), 30000));
  ExpectOneFinal(s.get(), "successful", platform::kFtpTransferComplete);
  EXPECT_TRUE(ReadFile(slow.Home() + "tail.psd") == bytes);
  ASSERT_GT(progress.size(), 2u);
  EXPECT_EQ(progress.back().second, static_cast<int64_t>(bytes.size()));
  for (const auto& [ms, sent] : progress)
    EXPECT_LE(sent, ms * 512 + 1024 * 1024) << sent << " bytes after " << ms << " ms";
}

// Uploads to a slow server until some bytes are sent.
class SlowServerTest : public FtpSessionTest {
 protected:
  static constexpr int kSize = 24 * 1024 * 1024;
  void SetUp() override {
    FtpSessionTest::SetUp();
    ASSERT_TRUE(slow_.Running());
    session_ = Session("", &slow_);
    session_->SetLocalFolderItem(LocalFile("big.psd", RandomBytes(kSize, 5)));
    session_->StartPutFile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Of(session_.get(), "progress").empty(); }, 10000));
  }
  static LocalFtpServer::Options Slow() {
    LocalFtpServer::Options options;
    options.throttle = 256 * 1024;
    return options;
  }
  LocalFtpServer slow_{Slow()};
  std::unique_ptr<FTPSessionClass> session_;
};

TEST_F(SlowServerTest, CancelReportsItsReasonOnceAndNothingAfter) {
  const size_t before = Of(session_.get()).size();
  session_->EndFTPSession(platform::kFtpCancelledByUser);
  ASSERT_EQ(Of(session_.get()).size(), before + 1);  // at once, inside the call
  EXPECT_FALSE(session_->Running());
  QTest::qWait(400);
  ExpectOneFinal(session_.get(), "error", "Session cancelled by user.");
  // The server keeps what it had received under the part name, for the clean-up to delete;
  // the file's own name was never touched.
  QTest::qWait(200);
  EXPECT_TRUE(session_->PartMayBeOnServer());
  EXPECT_LT(fs::file_size(slow_.Home() + session_->PartName()), static_cast<uintmax_t>(kSize));
  EXPECT_FALSE(fs::exists(slow_.Home() + "big.psd"));

  // Each further end reports its reason again; a completion text counts as success.
  session_->EndFTPSession(platform::kFtpTransferComplete);
  EXPECT_EQ(Of(session_.get()).back().kind, "successful");
  EXPECT_EQ(Finals(session_.get()).size(), 2u);
}

TEST_F(SlowServerTest, ServerGoneMidTransferIsAnError) {
  slow_.Kill();
  ASSERT_TRUE(WaitForFinal(session_.get()));
  ExpectOneFinal(session_.get(), "error", "connection to the server was lost");
}

TEST_F(SlowServerTest, DestroyedSessionReportsNothing) {
  const FTPSessionClass* gone = session_.get();
  const size_t before = Of(gone).size();
  session_.reset();
  QTest::qWait(500);
  EXPECT_EQ(Of(gone).size(), before);
}

TEST_F(FtpSessionTest, ReportsWaitForANestedLoopAndSurviveTheirOwnHandlers) {
  platform::FakeRuntime rt;
  auto s = Session("");
  s->SetLocalFolderItem(LocalFile("n.psd", "nested"));
  {
    platform::ModalScope modal;
    s->StartPutFile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(server_->Home() + "n.psd"); }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(Of(s.get()).size(), 1u);  // the caller's first step only
  }
  // A handler that fails is shown, and the session goes on; the final report may replace its
  // own session, as the upload chain does.
  hook_ = [&](const Report& r) {
    if (r.kind == "status" && r.text == "Logged in.") throw std::runtime_error("Sink failed.");
    if (r.kind == "successful") s.reset();
  };
  const FTPSessionClass* raw = s.get();
  ASSERT_TRUE(WaitForFinal(raw));
  EXPECT_EQ(s, nullptr);
  ExpectOneFinal(raw, "successful", platform::kFtpTransferComplete);
  EXPECT_EQ(rt.messages.Texts(), std::vector<std::string>{"Sink failed."});

  // A session ended while all its reports, its final one too, still wait: none of them comes.
  hook_ = nullptr;
  auto e = Session("");
  e->SetLocalFolderItem(LocalFile("e.psd", "ended"));
  {
    platform::ModalScope modal;
    e->StartPutFile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(server_->Home() + "e.psd"); }, 5000));
    QTest::qWait(200);
    e->EndFTPSession(platform::kFtpCancelledByUser);
  }
  QTest::qWait(200);
  ASSERT_EQ(Of(e.get()).size(), 2u);
  EXPECT_EQ(Of(e.get())[0].kind, "status");
  ExpectOneFinal(e.get(), "error", platform::kFtpCancelledByUser);
}

// A name lookup that hangs (a dead name server) must not hold a cancel: the test runs itself
// again in a private mount namespace whose /etc/resolv.conf names a server of its own, which
// takes the queries and never answers. Skipped where such a namespace cannot be made.
TEST(FtpSessionLookup, ACancelDoesNotWaitForAHangingNameLookup) {
  const char* address = std::getenv("VXM_SILENT_NAME_SERVER");
  if (!address) {
    if (geteuid() != 0 || !fs::exists("/usr/bin/unshare"))
      GTEST_SKIP() << "a private mount namespace needs root and unshare";
    QTemporaryDir dir;
    std::mt19937 gen(std::random_device{}());
    const std::string server =
        "127.77." + std::to_string(gen() % 250 + 1) + "." + std::to_string(gen() % 250 + 1);
    const std::string resolv = dir.path().toStdString() + "/resolv.conf";
    WriteFile(resolv, "nameserver " + server + "\noptions timeout:1 attempts:2\n");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VXM_SILENT_NAME_SERVER", QString::fromStdString(server));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("/usr/bin/unshare",
                {"-m", "--propagation", "private", "/bin/sh", "-c",
                 "mount --bind \"$1\" /etc/resolv.conf || exit 77; exec \"$0\" "
                 "--gtest_filter=FtpSessionLookup.*",
                 QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                 QString::fromStdString(resolv)});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    if (child.exitCode() == 77 || output.contains("cannot change root filesystem") ||
        output.contains("unshare failed"))
      GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    return;
  }

  QUdpSocket nameServer;
  ASSERT_TRUE(nameServer.bind(QHostAddress(QString::fromLatin1(address)), 53));
  std::vector<Report> log;
  std::function<void(const Report&)> hook;
  platform::SetFTPStatusFactory(
      [&](FTPSessionClass&) { return std::make_unique<RecordingSink>(log, hook); });
  auto session = std::make_unique<FTPSessionClass>();
  session->SetLoginInfo("ftp.newsroom.test", "editor", "secret");
  session->SetLocalFolderItem("/dev/null");
  session->StartPutFile();
  ASSERT_TRUE(QTest::qWaitFor([&] { return nameServer.hasPendingDatagrams(); }, 5000));
  QTest::qWait(100);  // both questions of the first try (IPv4 and IPv6)
  while (nameServer.hasPendingDatagrams()) nameServer.receiveDatagram();

  // The lookup asks again after a second unless the cancel has left it behind at once.
  session->EndFTPSession(platform::kFtpCancelledByUser);
  EXPECT_FALSE(nameServer.hasPendingDatagrams() || nameServer.waitForReadyRead(0));
  // The lookup's end, later, changes nothing.
  QTest::qWait(2500);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].text, platform::kFtpCancelledByUser);
  session.reset();
  platform::SetFTPStatusFactory(nullptr);
}

}  // namespace
