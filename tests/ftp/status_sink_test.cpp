// The status sink: the byte counts of its progress line, and what a session's success leads to
// by the delivery's counters, its cancel and the active window.
#include "ftp/status_sink.h"

#include <QLabel>
#include <fstream>
#include <stdexcept>

#include "ftp/delivery_fixture.h"
#include "platform/process.h"
#include "platform/qt_access.h"

namespace {

TEST(FormatBytes, AtItsBoundaries) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 bytes"},
      {1024, "1024 bytes"},
      {1025, "1 KB"},
      {1535, "1 KB"},
      {1536, "2 KB"},
      {1048576, "1024 KB"},
      {1048577, "1.0 MB"},
      {1101005, "1.1 MB"},  // just above 1.05 MB
      {5000000000, "4768.4 MB"},
      {INT64_MAX, "8796093022208.0 MB"},
  };
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(FTPStatusClass::FormatBytes(bytes), text) << bytes;
}

class SinkTest : public DeliveryTest {
 protected:
  // A delivery at the given counters, its session about to report success: the upload session,
  // or the clean-up session after a cancel. Both windows show a status line.
  platform::FTPStatusClass& Delivery(int total, int current, bool cancelled, bool quick) {
    TheApp().enablequicksave = quick ? 1 : 0;
    const std::string folder = ftp::TemporaryFolder();
    ftp::Delivery& d = ftp::CurrentDelivery();
    d = {};
    d.server = "127.0.0.1:9";  // nothing listens: a second upload started here fails later
    d.files = {folder + "promo.tga"};
    if (total == 2) d.files.push_back(folder + "promo_alpha.tga");
    for (const std::string& f : d.files) std::ofstream(f) << "pixels";
    d.quick = quick;
    FTPGlobals::FTPTotalFiles = total;
    FTPGlobals::FTPCurrentFile = current;
    FTPGlobals::MYFTPCancelled = cancelled;
    auto& session = cancelled ? FTPGlobals::DeleteSession : FTPGlobals::FTPSession;
    session = std::make_unique<platform::FTPSessionClass>();
    session->SetStatusReporting(true);
    d.phase = cancelled ? ftp::DeliveryPhase::CleaningUp : ftp::DeliveryPhase::Uploading;
    quickftpwindow().Show();
    quickftpwindow().statuslabel->SetText("before");
    class savewindow& w = savewindow();
    w.Show();
    w.statuslabel->SetText("before");
    w.saveprodfilebutton->SetEnabled(false);
    rt_.processes.SwitchTo("vxmp");
    rt_.processes.broughtForward.clear();
    return *session->Sink();
  }
};

TEST_F(SinkTest, SuccessByCountersCancelAndWindow) {
  struct Case {
    int total, current;
    bool cancelled, quick;
    // What follows: the alpha file's upload, the temporary files deleted (the delivery ended),
    // the FTP Status window shown, the save window shown, the host brought forward, and the
    // status lines of the two windows (nullptr: not checked).
    bool alphaSent, ended, statusShown, saveShown, hostForward;
    const char *quickLine, *saveLine;
  };
  const char* done = platform::kFtpTransferComplete;
  const Case cases[] = {
      // The only file, or the alpha file, stored: done.
      {1, 1, false, true, false, true, false, true, false, "", "before"},
      {2, 2, false, true, false, true, false, true, false, "", "before"},
      {1, 1, false, false, false, true, true, false, true, "before", ""},
      {2, 2, false, false, false, true, true, false, true, "before", ""},
      // The production file of a pair stored: the alpha file follows, whose session writes its
      // first step (not checked) into the active window.
      {2, 1, false, true, true, false, true, true, false, nullptr, "before"},
      {2, 1, false, false, true, false, true, true, false, "before", nullptr},
      // A clean-up after a cancel during the last file: its message, and the save window stays.
      {1, 1, true, true, false, true, false, true, false, "", "before"},
      {2, 2, true, false, false, true, true, true, false, "before", done},
      // A clean-up after a cancel during the first file of a pair: the FTP Status window goes,
      // whichever window is active.
      {2, 1, true, true, false, true, false, true, false, "", "before"},
      {2, 1, true, false, false, true, false, true, false, "", "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.total << " files, at " << c.current << (c.cancelled ? ", cancelled" : "")
                 << (c.quick ? ", quick mode" : ", save mode"));
    platform::FTPStatusClass& sink = Delivery(c.total, c.current, c.cancelled, c.quick);
    const platform::FTPSessionClass* before = FTPGlobals::FTPSession.get();
    const std::vector<std::string> files = ftp::CurrentDelivery().files;
    sink.Successful_FTP(done);

    EXPECT_EQ(FTPGlobals::FTPSession.get() != before, c.alphaSent);
    EXPECT_EQ(FTPGlobals::FTPCurrentFile, c.alphaSent ? 2 : c.current);
    EXPECT_EQ(!ftp::Delivering(), c.ended);
    for (const std::string& f : files) EXPECT_EQ(!platform::FileExists(f), c.ended) << f;
    EXPECT_EQ(quickftpwindow().Visible(), c.statusShown);
    if (c.quickLine) {
      EXPECT_EQ(quickftpwindow().statuslabel->Text(), c.quickLine);
    }
    EXPECT_EQ(savewindow().Visible(), c.saveShown);
    if (c.saveLine) {
      EXPECT_EQ(savewindow().statuslabel->Text(), c.saveLine);
    }
    EXPECT_EQ(!rt_.processes.broughtForward.empty(), c.hostForward);
    ftp::ReleaseAll();
  }
}

TEST_F(SinkTest, AnErrorEndsTheDeliveryInTheActiveWindow) {
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "quick mode" : "save mode");
    platform::FTPStatusClass& sink = Delivery(2, 1, false, quick);
    const std::vector<std::string> files = ftp::CurrentDelivery().files;
    sink.Error_FTP("530 Login incorrect.");
    EXPECT_FALSE(ftp::Delivering());
    for (const std::string& f : files) EXPECT_FALSE(platform::FileExists(f)) << f;
    // The FTP Status window stays up with the error; the save window is ready for another try.
    EXPECT_TRUE(quickftpwindow().Visible());
    EXPECT_EQ(quickftpwindow().statuslabel->Text(), quick ? "530 Login incorrect." : "before");
    if (quick) {
      EXPECT_FALSE(quickftpwindow().ChasingArrows1->Visible());
    }  // nothing turns on
    EXPECT_EQ(savewindow().statuslabel->Text(), quick ? "before" : "530 Login incorrect.");
    EXPECT_EQ(savewindow().saveprodfilebutton->Enabled(), !quick);
    EXPECT_EQ(FTPGlobals::FTPCurrentFile, 1);  // no second session
    ftp::ReleaseAll();
  }
}

// An error naming a long server is read whole in the FTP Status window: the line wraps (inside
// the server's name too) and the window grows to hold it, clear of its button.
TEST_F(SinkTest, TheStatusWindowShowsALongErrorWhole) {
  const std::string errors[] = {
      "Could not connect to the server ftp.long-broadcast-server-of-the-northern-region.example."
      "com:2121.",
      "The server has no room for the file.  The server said: Disk quota exceeded for user "
      "newsroom-north on volume /srv/ftp/incoming (limit 20 GB).",
  };
  for (const std::string& error : errors) {
    Delivery(1, 1, false, true).Error_FTP(error);
    class quickftpwindow& w = quickftpwindow();
    auto* label = qobject_cast<QLabel*>(platform::qt::WidgetOf(*w.statuslabel));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(w.statuslabel->Text(), error);
    EXPECT_LE(label->sizeHint().height(), label->height()) << error;
    EXPECT_LE(label->sizeHint().width(), label->width()) << error;
    EXPECT_LE(label->geometry().bottom(), w.Height()) << error;
    EXPECT_FALSE(platform::qt::WidgetOf(*w.BevelButton1)->geometry().intersects(label->geometry()));
    ftp::ReleaseAll();
  }
}

TEST_F(SinkTest, ReportsOfAnEndedOrReplacedSessionAreIgnored) {
  platform::FTPStatusClass& first = Delivery(2, 1, false, true);
  first.Successful_FTP(platform::kFtpTransferComplete);  // the alpha file's upload starts
  ASSERT_EQ(FTPGlobals::FTPCurrentFile, 2);
  quickftpwindow().statuslabel->SetText("alpha file");

  // The first session, ended and replaced, says more: nothing changes.
  first.Status_FTP("late step");
  first.Progress_FTP(100);
  first.Error_FTP("late error");
  first.Successful_FTP(platform::kFtpTransferComplete);
  EXPECT_EQ(quickftpwindow().statuslabel->Text(), "alpha file");
  EXPECT_TRUE(ftp::Delivering());

  // The alpha file's session ends once; a second final report of it is not taken.
  platform::FTPStatusClass& second = *FTPGlobals::FTPSession->Sink();
  second.Progress_FTP(2048);
  EXPECT_EQ(quickftpwindow().statuslabel->Text(), "Sending 2 of 2 files: 2 KB of 6 bytes");
  second.Error_FTP("426 Connection closed; transfer aborted.");
  EXPECT_FALSE(ftp::Delivering());
  quickftpwindow().statuslabel->SetText("after");
  second.Error_FTP("Session cancelled by user.");
  second.Status_FTP("late step");
  EXPECT_EQ(quickftpwindow().statuslabel->Text(), "after");
}

TEST_F(SinkTest, ReportsStayInTheWindowTheDeliveryStartedIn) {
  // Quick save turned off in the preferences meanwhile: the FTP Status window keeps the
  // delivery, and its end puts that window away.
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "quick mode" : "save mode");
    platform::FTPStatusClass& sink = Delivery(1, 1, false, quick);
    TheApp().enablequicksave = quick ? 0 : 1;
    sink.Status_FTP("Storing promo.tga");
    EXPECT_EQ(quickftpwindow().statuslabel->Text(), quick ? "Storing promo.tga" : "before");
    EXPECT_EQ(savewindow().statuslabel->Text(), quick ? "before" : "Storing promo.tga");
    sink.Successful_FTP(platform::kFtpTransferComplete);
    EXPECT_FALSE(ftp::Delivering());
    EXPECT_EQ(quickftpwindow().Visible(), !quick);
    EXPECT_EQ(savewindow().Visible(), quick);
    ftp::ReleaseAll();
  }
}

TEST_F(SinkTest, AWindowThatFailsStillEndsTheDelivery) {
  // Bringing the image host forward fails at the end of a delivery: the delivery has ended all
  // the same, so that the next save may start and "Cancel Transfer" deletes nothing delivered.
  struct FailingProcesses : platform::FakeProcesses {
    void BringToFront(int) override { throw std::runtime_error("no such process"); }
  } failing;
  platform::FTPStatusClass& sink = Delivery(1, 1, false, false);
  const std::vector<std::string> files = ftp::CurrentDelivery().files;
  platform::ProcessService* previous = platform::SetProcessService(&failing);
  EXPECT_THROW(sink.Successful_FTP(platform::kFtpTransferComplete), std::runtime_error);
  platform::SetProcessService(previous);
  EXPECT_FALSE(ftp::Delivering());
  EXPECT_FALSE(ftp::UploadRunning());
  for (const std::string& f : files) EXPECT_FALSE(platform::FileExists(f)) << f;
}

TEST_F(SinkTest, AClosedStatusWindowIsMadeAnew) {
  platform::FTPStatusClass& sink = Delivery(1, 1, false, true);
  // Once closed, the FTP Status window is made anew by the next report, titled afresh.
  quickftpwindow().SetTitle("News: ftp.example.com");
  quickftpwindow().Close();
  platform::DestroyClosedWindows();
  TheApp().enablequicksave = 1;
  sink.Status_FTP("Deleting");
  ASSERT_NE(ExistingQuickFtpWindow(), nullptr);
  EXPECT_EQ(quickftpwindow().Title(), "FTP Status");
  EXPECT_TRUE(quickftpwindow().Visible());
  // A server's words are shown as they are, never read as markup.
  sink.Error_FTP("550 <b>promo.tga</b>: Permission denied.");
  for (const platform::StaticText* line :
       {quickftpwindow().statuslabel, savewindow().statuslabel}) {
    const auto* label = qobject_cast<QLabel*>(platform::qt::WidgetOf(*line));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
  }
  EXPECT_EQ(quickftpwindow().statuslabel->Text(), "550 <b>promo.tga</b>: Permission denied.");
}

}  // namespace
