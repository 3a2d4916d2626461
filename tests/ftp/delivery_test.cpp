// FTP delivery against a real server on this machine: quick save and the save window send the
// production files, a cancel cleans up, errors end the delivery, and one delivery runs at a time.
#include <sys/stat.h>

#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ftp/delivery_fixture.h"
#include "harness/file_info.h"
#include "save/ftp_delivery.h"
#include "save/production_files.h"
#include "save/quick_save.h"
#include "support/ftp_server.h"

namespace {

class ServerTest : public DeliveryTest {
 protected:
  // Starts the server (again), reading uploads at `throttle` bytes a second when not 0, and
  // makes its login the default favourite "Newsroom".
  void Serve(int throttle = 0, const std::string& password = LocalFtpServer::kPassword) {
    LocalFtpServer::Options options;
    options.throttle = throttle;
    Serve(options, password);
  }
  void Serve(const LocalFtpServer::Options& options,
             const std::string& password = LocalFtpServer::kPassword) {
    server_.reset();
    server_.emplace(options);
    ASSERT_TRUE(server_->Running());
    Favourite("Newsroom", server_->Authority(), LocalFtpServer::kUser, password);
  }
  // An earlier delivery of promo.tga on the server, whose bytes must outlive what follows.
  std::string EarlierDelivery() {
    std::string bytes;
    for (unsigned i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7919u % 251u);
    std::ofstream(Home() + "promo.tga", std::ios::binary) << bytes;
    return bytes;
  }
  std::string Home() const { return server_->Home(); }
  // The files in the login's folder, by name.
  std::vector<std::string> OnServer() const {
    std::vector<std::string> names;
    for (const QString& n : QDir(QString::fromStdString(Home())).entryList(QDir::Files, QDir::Name))
      names.push_back(n.toStdString());
    return names;
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Lets the event loop run until the active status line shows bytes of the file `n` going out.
  static bool WaitForBytesOf(int n) {
    return QTest::qWaitFor(
        [n] {
          const std::string line = quickftpwindow().statuslabel->Text();
          return FTPGlobals::FTPCurrentFile == n && line.rfind("Sending ", 0) == 0 &&
                 line.find(": 0 bytes") == std::string::npos;
        },
        20000);
  }

  std::optional<LocalFtpServer> server_;
};

TEST_F(ServerTest, QuickSaveSendsOneFileFromAPrivateFolderAndLeavesNothingBehind) {
  Serve();
  Document(320, 240, false);
  QuickToFtp(false);
  // A file left in the temporary folder under the same name must not be what goes out.
  const std::string folder = ftp::TemporaryFolder();
  std::ofstream(folder + "promo.tga") << "stale";

  save::QuickSave(VXMModule::docname);
  EXPECT_EQ(quickftpwindow().Title(), "Newsroom: " + server_->Authority());
  EXPECT_TRUE(quickftpwindow().Visible());
  EXPECT_EQ(FTPGlobals::FTPTotalFiles, 1);
  ASSERT_TRUE(WaitForEnd());

  EXPECT_EQ(OnServer(), (std::vector<std::string>{"promo.tga"}));
  const auto info = harness::InspectImageFile(Home() + "promo.tga");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->type + " " + std::to_string(info->width) + "x" + std::to_string(info->height),
            "Targa 320x240");
  EXPECT_FALSE(quickftpwindow().Visible());
  EXPECT_EQ(quickftpwindow().statuslabel->Text(), "");
  EXPECT_TRUE(Messages().empty());
  // The folder is the user's alone, empty once the delivery has ended, and gone at quit.
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(QDir(QString::fromStdString(folder)).isEmpty());
  shell::ReleaseAll();
  EXPECT_FALSE(platform::FileExists(folder));
  shell::PrepareStart();
}

TEST_F(ServerTest, APairGoesMainFileFirstToTheServerTheDeliveryStartedWith) {
  Serve(32 * 1024);
  Document(200, 150, true);
  class savewindow& w = savewindow();
  w.ShowForNewSave();
  w.TabPanel1->SetValue(1);
  w.prodfiletype->SetListIndex(0);
  w.prodfileformat->SetListIndex(4);
  w.savealpha->SetValue(true);
  w.SeparateFiles->SetValue(true);
  ftp::LoadFavourite("newsroom");
  ftp::SaveFTP(w);
  EXPECT_FALSE(w.saveprodfilebutton->Enabled());
  EXPECT_TRUE(w.ChasingArrows1->Visible());
  EXPECT_EQ(FTPGlobals::FTPTotalFiles, 2);
  // Meanwhile another favourite is loaded (the window activated): the delivery keeps its own.
  FTPGlobals::FTPServer = "127.0.0.1:9";

  // The main file came first, and waits whole under its part name while the alpha file goes
  // (the server reads slowly: both parts are listed for seconds before either takes its name).
  std::vector<std::string> listed;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        listed = OnServer();
        return FTPGlobals::FTPCurrentFile == 2 && listed.size() == 2 &&
               listed[1].rfind("promo_alpha.tga.", 0) == 0;
      },
      20000));
  for (const auto& [part, name] :
       {std::pair{listed[0], "promo.tga."}, {listed[1], "promo_alpha.tga."}}) {
    EXPECT_EQ(part.rfind(name, 0), 0u) << part;
    EXPECT_TRUE(part.ends_with(".part")) << part;
  }
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(OnServer(), (std::vector<std::string>{"promo.tga", "promo_alpha.tga"}));
  for (const char* name : {"promo.tga", "promo_alpha.tga"}) {
    const auto info = harness::InspectImageFile(Home() + name);
    ASSERT_TRUE(info) << name;
    EXPECT_EQ(info->width, 200) << name;
  }
  // Done in save mode: the window goes and the image host comes forward.
  EXPECT_FALSE(w.Visible());
  EXPECT_TRUE(w.saveprodfilebutton->Enabled());
  EXPECT_FALSE(w.ChasingArrows1->Visible());
  EXPECT_EQ(rt_.processes.Front(), "8BIM");
}

TEST_F(ServerTest, ACancelDeletesOnlyWhatTheDeliveryStarted) {
  // Throttled, so that the cancel comes in the middle of a file.
  Serve(64 * 1024);
  std::ofstream(Home() + "promo_alpha.tga") << "another delivery's";
  std::ofstream(Home() + "schedule.txt") << "not ours";
  Document(400, 300, false);
  QuickToFtp(false);
  save::QuickSave(VXMModule::docname);
  ASSERT_TRUE(WaitForBytesOf(1));
  const std::string tempfile = VXMModule::tempfile;

  quickftpwindow().BevelButton1->Push();
  EXPECT_FALSE(platform::FileExists(tempfile));
  ASSERT_TRUE(WaitForEnd());
  // The clean-up deleted the one name this delivery began, nothing else.
  EXPECT_EQ(OnServer(), (std::vector<std::string>{"promo_alpha.tga", "schedule.txt"}));
  // Its reports brought up a fresh status window, which went away when it had finished.
  ASSERT_NE(ExistingQuickFtpWindow(), nullptr);
  EXPECT_EQ(quickftpwindow().Title(), "FTP Status");
  EXPECT_FALSE(quickftpwindow().Visible());

  // With no upload running the button only closes the window: no clean-up starts.
  const platform::FTPSessionClass* cleanUp = FTPGlobals::DeleteSession.get();
  quickftpwindow().Show();
  quickftpwindow().BevelButton1->Push();
  EXPECT_EQ(FTPGlobals::DeleteSession.get(), cleanUp);
  EXPECT_FALSE(ftp::Delivering());
}

TEST_F(ServerTest, ACancelDuringTheAlphaFileDeletesTheMainFileToo) {
  Serve(32 * 1024);
  Document(200, 150, true);
  QuickToFtp(true);
  save::QuickSave(VXMModule::docname);
  // The alpha file's upload has started the moment the counter moves on.
  ASSERT_TRUE(QTest::qWaitFor([] { return FTPGlobals::FTPCurrentFile == 2; }, 20000));
  ASSERT_TRUE(ftp::UploadRunning());
  quickftpwindow().BevelButton1->Push();
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(OnServer(), std::vector<std::string>{});
}

// Whether the active status line reads `text`.
bool StatusReads(const std::string& text) {
  return quickftpwindow().statuslabel->Text() == text;
}

TEST_F(ServerTest, ACancelOrQuitWhileTheEarlierFileIsReplacedLeavesTheNewFileInPlace) {
  // The server will not rename onto a name that exists, and takes its time over the delete of
  // the earlier file: a cancel or a quit then must not leave the name empty.
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "cancel");
    Serve({.noReplace = true, .slowDele = 3});
    EarlierDelivery();
    Document(640, 480, false);
    QuickToFtp(false);
    save::QuickSave(VXMModule::docname);
    bool sent = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          sent |= quickftpwindow().statuslabel->Text().rfind("Sending 1 of 1", 0) == 0;
          return StatusReads("Replacing the earlier promo.tga...") ||
                 (sent && StatusReads("Logged in."));
        },
        20000));
    EXPECT_EQ(quickftpwindow().statuslabel->Text(), "Replacing the earlier promo.tga...");
    if (quit) {
      // Nothing to ask: the file is whole, and the program lets go once it has its name.
      EXPECT_TRUE(shell::ConfirmQuit());
      shell::ReleaseAll();
      shell::PrepareStart();
    } else {
      quickftpwindow().BevelButton1->Push();
      ASSERT_TRUE(WaitForEnd());
    }
    EXPECT_EQ(OnServer(), std::vector<std::string>{"promo.tga"});
    const auto info = harness::InspectImageFile(Home() + "promo.tga");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type + " " + std::to_string(info->width), "Targa 640");
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(ServerTest, ARedeliveredPairTakesItsNamesTogetherOrNotAtAll) {
  // An earlier pair on the server; a new one sent over it. Whatever happens, the server ends
  // with the earlier pair or the new one, whole: never one of each, nor one alone.
  enum class Stop { None, DuringMain, DuringAlpha, WhileReplacing };
  struct Case {
    const char* what;
    LocalFtpServer::Options server;
    Stop stop;
    bool newPair;
    std::string statusLine;  // the FTP Status window's last words, when it shows an error
  };
  const Case cases[] = {
      {"delivered", {}, Stop::None, true, {}},
      {"cancelled during the production file", {.throttle = 256 * 1024}, Stop::DuringMain, false},
      {"cancelled during the alpha file", {.throttle = 256 * 1024}, Stop::DuringAlpha, false},
      {"the alpha file refused",
       {.refuseStore = "_alpha"},
       Stop::None,
       false,
       "The server has no room for the file.  The server said: Disk quota exceeded."},
      {"cancelled while the earlier files are replaced",
       {.noReplace = true, .slowDele = 2},
       Stop::WhileReplacing,
       true},
      // The earlier alpha file is another user's: it can be neither replaced, renamed nor
      // deleted. The earlier production file takes its name back.
      {"the earlier alpha file protected",
       {.protect = "promo_alpha.tga"},
       Stop::None,
       false,
       "The file \"promo_alpha.tga\" was sent whole, but the server did not let it take its "
       "name, so neither \"promo.tga\" nor \"promo_alpha.tga\" was changed and the new files "
       "were removed from the server.  The server said: Permission denied."},
      {"the earlier production file protected",
       {.protect = "promo.tga"},
       Stop::None,
       false,
       "The earlier file \"promo.tga\" could not be kept aside while the new files took their "
       "names, so neither \"promo.tga\" nor \"promo_alpha.tga\" was changed and the new files "
       "were removed from the server."},
      {"the earlier alpha file protected, no rename onto a name",
       {.noReplace = true, .protect = "promo_alpha.tga"},
       Stop::None,
       false,
       "The file \"promo_alpha.tga\" was sent whole, but the server did not let it take its "
       "name, so neither \"promo.tga\" nor \"promo_alpha.tga\" was changed and the new files "
       "were removed from the server.  The server said: Permission denied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve(c.server);
    const std::string earlier = EarlierDelivery();
    std::ofstream(Home() + "promo_alpha.tga", std::ios::binary) << "earlier alpha";
    Document(640, 480, true);
    QuickToFtp(true);
    save::QuickSave(VXMModule::docname);
    if (c.stop == Stop::DuringMain) {
      ASSERT_TRUE(WaitForBytesOf(1));
    }
    if (c.stop == Stop::DuringAlpha) {
      ASSERT_TRUE(QTest::qWaitFor(
          [] { return FTPGlobals::FTPCurrentFile == 2 && ftp::UploadRunning(); }, 20000));
    }
    if (c.stop == Stop::WhileReplacing) {
      ASSERT_TRUE(QTest::qWaitFor(
          [] { return StatusReads("Replacing the earlier promo_alpha.tga..."); }, 20000));
    }
    if (c.stop != Stop::None) quickftpwindow().BevelButton1->Push();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(OnServer(), (std::vector<std::string>{"promo.tga", "promo_alpha.tga"}));
    if (c.newPair) {
      for (const char* name : {"promo.tga", "promo_alpha.tga"}) {
        const auto info = harness::InspectImageFile(Home() + name);
        ASSERT_TRUE(info) << name;
        EXPECT_EQ(info->width, 640) << name;
      }
    } else {
      EXPECT_TRUE(Read(Home() + "promo.tga") == earlier);
      EXPECT_EQ(Read(Home() + "promo_alpha.tga"), "earlier alpha");
    }
    if (!c.statusLine.empty()) {
      EXPECT_EQ(quickftpwindow().statuslabel->Text(), c.statusLine);
    }
    if (ExistingQuickFtpWindow()) quickftpwindow().Close();
    platform::DestroyClosedWindows();
  }
}

TEST_F(ServerTest, AWrongPasswordEndsTheDeliveryWithTheServersWords) {
  Serve(0, "not the password");
  Document(64, 48, false);
  QuickToFtp(false);
  save::QuickSave(VXMModule::docname);
  const std::string tempfile = VXMModule::tempfile;
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(OnServer().empty());
  EXPECT_FALSE(platform::FileExists(tempfile));
  // The window stays up with the error until the user puts it away; no clean-up follows.
  EXPECT_TRUE(quickftpwindow().Visible());
  const std::string line = quickftpwindow().statuslabel->Text();
  EXPECT_FALSE(line.empty());
  EXPECT_EQ(line.find("not the password"), std::string::npos) << line;
  quickftpwindow().BevelButton1->Push();
  platform::DestroyClosedWindows();
  EXPECT_EQ(ExistingQuickFtpWindow(), nullptr);
  EXPECT_EQ(FTPGlobals::DeleteSession, nullptr);
}

TEST_F(ServerTest, OneDeliveryAtATime) {
  Serve(32 * 1024);
  Document(400, 300, false);
  QuickToFtp(false);
  save::QuickSave(VXMModule::docname);
  ASSERT_TRUE(WaitForBytesOf(1));
  const platform::FTPSessionClass* running = FTPGlobals::FTPSession.get();

  // Quick save again, and the save window's Save: both refused, the upload untouched.
  save::QuickSave(VXMModule::docname);
  TheApp().enablequicksave = 0;
  class savewindow& w = savewindow();
  w.ShowForNewSave();
  w.TabPanel1->SetValue(1);
  w.SaveFTP();
  // Nor does a favourite chosen meanwhile move the delivery's globals.
  const std::string server = FTPGlobals::FTPServer;
  save::Ftp().loadFavourite("Newsroom");
  EXPECT_EQ(FTPGlobals::FTPServer, server);
  EXPECT_EQ(Messages(), (std::vector<std::string>{save::kDeliveryRunningMessage,
                                                  save::kDeliveryRunningMessage}));
  EXPECT_EQ(FTPGlobals::FTPSession.get(), running);
  EXPECT_TRUE(ftp::UploadRunning());

  // Once it has ended, cancelled here, the next one may start.
  ftp::CancelTransfer(w);
  ASSERT_TRUE(WaitForEnd());
  TheApp().enablequicksave = 1;
  Serve();
  save::QuickSave(VXMModule::docname);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(OnServer(), (std::vector<std::string>{"promo.tga"}));
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(ServerTest, AnEarlierDeliveryOutlivesEveryUploadThatDoesNotFinish) {
  // A 2.4 MB production file over an earlier promo.tga: whatever stops it, the earlier file
  // stays whole, and no part of the new one is left under any name.
  struct Case {
    const char* what;
    LocalFtpServer::Options server;
    bool cancel;
    // The FTP Status window's last words; none: closed by the cancel.
    std::string statusLine;
  };
  const std::string lost = "The connection to the server was lost.";
  const Case cases[] = {
      {"cancelled", {.throttle = 256 * 1024}, true, {}},
      {"connection dropped", {.dropAfter = 1024 * 1024}, false, {lost}},
      {"over quota",
       {.refuseAfter = 1024 * 1024},
       false,
       {"The server has no room for the file.  The server said: Disk quota exceeded."}},
      {"rename refused",
       {.noRename = true},
       false,
       {"The file \"promo.tga\" was sent whole, but the server did not let it take its name. "
        " The server said: Not enough privileges."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve(c.server);
    const std::string earlier = EarlierDelivery();
    Document(1024, 768, false);
    QuickToFtp(false);
    save::QuickSave(VXMModule::docname);
    if (c.cancel) {
      ASSERT_TRUE(WaitForBytesOf(1));
      quickftpwindow().BevelButton1->Push();
    }
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(OnServer(), std::vector<std::string>{"promo.tga"});
    EXPECT_TRUE(Read(Home() + "promo.tga") == earlier);
    const std::string line = quickftpwindow().statuslabel->Text();
    if (!c.statusLine.empty()) {
      EXPECT_EQ(line, c.statusLine);
    }
    quickftpwindow().Close();
    platform::DestroyClosedWindows();
  }
}

TEST_F(ServerTest, AnErrorShowsAtOnceWhileItsPartIsDeletedBehindIt) {
  // The server drops the upload, and takes its time over the clean-up's DELE.
  Serve({.dropAfter = 1024 * 1024, .slowDele = 3});
  Document(1024, 768, false);
  QuickToFtp(false);
  save::QuickSave(VXMModule::docname);
  const std::string part = FTPGlobals::FTPSession->PartName();
  ASSERT_TRUE(QTest::qWaitFor([] { return !ftp::Delivering(); }, 20000));
  EXPECT_EQ(quickftpwindow().statuslabel->Text(), "The connection to the server was lost.");
  EXPECT_EQ(OnServer(), std::vector<std::string>{part});  // not yet deleted
  // Quitting gives the clean-up its seconds: once the program has let go, the part is gone.
  shell::ReleaseAll();
  EXPECT_EQ(OnServer(), std::vector<std::string>{});
  shell::PrepareStart();
}

TEST_F(ServerTest, QuittingDuringADeliveryAsksAndLeavesNoPart) {
  Serve(256 * 1024);
  const std::string earlier = EarlierDelivery();
  Document(1024, 768, false);
  QuickToFtp(false);
  save::QuickSave(VXMModule::docname);
  ASSERT_TRUE(WaitForBytesOf(1));

  // Going on sending keeps the program and the upload.
  rt_.messages.answers.push_back("Go On Sending");
  EXPECT_FALSE(shell::ConfirmQuit());
  EXPECT_EQ(Messages(), std::vector<std::string>{ftp::kQuitDuringDeliveryMessage});
  EXPECT_TRUE(ftp::UploadRunning());

  // Cancelling quits: by the time the program has let go of everything, the part is gone.
  rt_.messages.answers.push_back("Cancel and Quit");
  EXPECT_TRUE(shell::ConfirmQuit());
  EXPECT_FALSE(ftp::UploadRunning());
  shell::ReleaseAll();
  EXPECT_EQ(OnServer(), std::vector<std::string>{"promo.tga"});
  EXPECT_TRUE(Read(Home() + "promo.tga") == earlier);
  shell::PrepareStart();
  // With nothing being sent there is nothing to ask.
  EXPECT_TRUE(shell::ConfirmQuit());
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(ServerTest, ACancelWhileConnectingEndsTheDeliveryAtOnce) {
  QTcpServer silent;  // takes the connection and never says a word
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  Favourite("Newsroom", "127.0.0.1:" + std::to_string(silent.serverPort()), "editor", "secret");
  Document(320, 240, false);
  QuickToFtp(false);
  save::QuickSave(VXMModule::docname);
  ASSERT_TRUE(ftp::UploadRunning());
  QTest::qWait(200);

  // The quit question says what a quit would do now: nothing has been sent.
  rt_.messages.answers.push_back("Go On Sending");
  EXPECT_FALSE(shell::ConfirmQuit());
  EXPECT_EQ(Messages(), std::vector<std::string>{ftp::kQuitBeforeSendingMessage});
  rt_.messages.shown.clear();

  quickftpwindow().BevelButton1->Push();
  // Nothing reached the server, so there is nothing to clean up: the delivery is over.
  EXPECT_FALSE(ftp::Delivering());
  EXPECT_EQ(FTPGlobals::DeleteSession, nullptr);
  platform::DestroyClosedWindows();
  EXPECT_EQ(ExistingQuickFtpWindow(), nullptr);

  // The next delivery may start at once, and the cancelled one is never heard of again.
  Serve();
  save::QuickSave(VXMModule::docname);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(OnServer(), std::vector<std::string>{"promo.tga"});
  QTest::qWait(300);
  EXPECT_EQ(quickftpwindow().statuslabel->Text(), "");
  EXPECT_FALSE(quickftpwindow().Visible());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ServerTest, ANameLeadingOutOfTheTemporaryFolderIsRefused) {
  Serve();
  Document(64, 48, false);
  TheApp().enablequicksave = 0;
  // A file beside the temporary folder, where "../x/victim" would have led.
  const std::string folder = ftp::TemporaryFolder();
  const std::string outside = folder + "../" + "x-" + std::to_string(getpid());
  QDir().mkpath(QString::fromStdString(outside));
  std::ofstream(outside + "/victim.tga") << "someone else's";
  class savewindow& w = savewindow();
  w.ShowForNewSave();
  w.TabPanel1->SetValue(1);
  w.prodfiletype->SetListIndex(0);
  ftp::LoadFavourite("Newsroom");
  const std::string leading = "../x-" + std::to_string(getpid()) + "/victim";
  for (const std::string& name :
       {leading, std::string("a/b"), std::string(".."), std::string("promo\n")}) {
    SCOPED_TRACE(name);
    w.prodfilename->SetText(name);
    ftp::SaveFTP(w);
    EXPECT_EQ(Messages().back(), save::kBadNameMessage);
    EXPECT_FALSE(ftp::Delivering());
    EXPECT_TRUE(w.saveprodfilebutton->Enabled());
  }
  EXPECT_EQ(Messages().size(), 4u);
  EXPECT_EQ(Read(outside + "/victim.tga"), "someone else's");
  EXPECT_TRUE(OnServer().empty());
  QDir(QString::fromStdString(outside)).removeRecursively();
}

TEST_F(ServerTest, ANameTooLongIsSaidOfTheFileAsTyped) {
  // The production file's name, or the alpha file's, beyond the 255 bytes a file name may
  // have: the message names that file, not the temporary folder, and nothing is sent.
  Serve();
  Document(64, 48, true);
  QuickToFtp(true);
  const std::string alone(252, 'n'), paired(250, 'p');
  const struct {
    std::string name;
    bool separateFiles;
    std::string file;
  } cases[] = {{alone + "x", false, alone + "x.tga"}, {paired, true, paired + "_alpha.tga"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    rt_.messages.shown.clear();
    TheApp().defaultsepfiles = c.separateFiles ? 1 : 0;
    VXMModule::docname = c.name + ".psd";
    save::QuickSave(VXMModule::docname);
    EXPECT_EQ(Messages(), std::vector<std::string>{"\"" + c.file +
                                                   "\" could not be written: its name is too "
                                                   "long for the disk."});
    EXPECT_FALSE(ftp::Delivering());
  }
  EXPECT_TRUE(OnServer().empty());
}

TEST_F(DeliveryTest, ATemporaryFolderLeftByAKilledRunGoesAtTheNextStart) {
  // Folders as runs leave them, each with a production file: one whose run was killed, one
  // of a run still going, and one with no mark (an older version's, or one being made).
  namespace fs = std::filesystem;
  const auto folder = [](bool marked) {
    std::string path = fs::temp_directory_path().string() + "/vexmoor-delivery-XXXXXX";
    EXPECT_NE(mkdtemp(path.data()), nullptr);
    std::ofstream(path + "/promo.tga") << "production file";
    if (marked) std::ofstream(path + "/.in-use");
    return path;
  };
  const std::string killed = folder(true), running = folder(true), unmarked = folder(false);
  // The runs hold their marks locked, as a run does while it lasts.
  const auto run = [](const std::string& dir) {
    auto p = std::make_unique<QProcess>();
    p->start("/bin/sh", {"-c", "exec 9<\"$0\" && flock 9 && exec sleep 60",
                         QString::fromStdString(dir + "/.in-use")});
    EXPECT_TRUE(p->waitForStarted());
    return p;
  };
  auto killedRun = run(killed), runningRun = run(running);
  const auto held = [](const std::string& dir) {
    QProcess probe;
    probe.start("flock", {"-n", QString::fromStdString(dir + "/.in-use"), "true"});
    return probe.waitForFinished() && probe.exitCode() != 0;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return held(killed) && held(running); }, 5000));
  killedRun->kill();  // kill -9
  killedRun->waitForFinished();
  const std::string mine = ftp::TemporaryFolder();

  ftp::RemoveLeftTemporaryFolders();
  EXPECT_FALSE(fs::exists(killed));
  for (const std::string& kept : {running, unmarked, mine}) EXPECT_TRUE(fs::exists(kept)) << kept;
  runningRun->kill();
  runningRun->waitForFinished();
  fs::remove_all(running);
  fs::remove_all(unmarked);
}

TEST_F(DeliveryTest, NothingIsSentWithoutTheDefaultFavouriteOrAWrittenFile) {
  Document(320, 240, false);
  QuickToFtp(false);
  // No favourites file; then one whose default is not among its favourites.
  save::QuickSave(VXMModule::docname);
  ftp::FavouritesFile file;
  file.defaultName = "Gone";
  file.favourites.push_back({"Newsroom", "127.0.0.1:9", "", "editor", "secret"});
  ASSERT_TRUE(ftp::WriteFavouritesFile(file, nullptr));
  save::QuickSave(VXMModule::docname);
  EXPECT_EQ(Messages(), (std::vector<std::string>{save::kNoDefaultFavouriteMessage,
                                                  save::kNoDefaultFavouriteMessage}));
  EXPECT_EQ(FTPGlobals::FTPSession, nullptr);
  EXPECT_EQ(ExistingQuickFtpWindow(), nullptr);

  // The export refuses the size: its message, no upload, the status window put away, and the
  // stale file of that name gone.
  Favourite("Newsroom", "127.0.0.1:9", "editor", "secret");
  TheApp().savefileformat = 0;  // NTSC D1: 320 x 240 does not fit
  std::ofstream(ftp::TemporaryFolder() + "promo.tga") << "stale";
  save::QuickSave(VXMModule::docname);
  EXPECT_EQ(Messages().size(), 3u);
  EXPECT_EQ(FTPGlobals::FTPSession, nullptr);
  EXPECT_FALSE(ftp::Delivering());
  EXPECT_FALSE(quickftpwindow().Visible());
  EXPECT_FALSE(platform::FileExists(ftp::TemporaryFolder() + "promo.tga"));
}

}  // namespace
