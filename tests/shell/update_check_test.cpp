/*
 * Checks the update check from start-up to the notice, using a local HTTP server as the update
 * server. Event_Open starts the request, the event loop delivers the answer into webversion, and a
 * plain version text that differs from the running one shows the notice. Build settings and server
 * pages must therefore be in place before start-up is run. The last test covers the download
 * address alone, without a server.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "app/app.h"
#include "palette/mainwindow.h"
#include "platform/http.h"
#include "platform/qt_access.h"
#include "platform/window.h"
#include "shell/update_check.h"
#include "shell/webmessage_window.h"
#include "shell_fixture.h"
#include "support/local_http_server.h"

namespace {

// Looks through the existing windows and requires visibility, so a notice that was merely hidden
// doesn't count.
bool NoticeShows() {
  for (platform::Window* w : platform::AllWindows())
    if (w->ClassName() == "webmessagewindow" && w->Visible()) return true;
  return false;
}

class UpdateCheckTest : public ShellTest {
 protected:
  void SetUp() override {
    // Must run first: it saves the build settings and clears UpdateServer, so an address set
    // earlier would be lost.
    ShellTest::SetUp();
    ASSERT_TRUE(server_.Listening());
    Build().UpdateServer = server_.Authority();
    Build().ShortVersion = "2.0";
  }
  // Start-up, then the event loop until the answer has been handled.
  void StartAndWait() {
    // Requests pile up across rounds, so only growth past this count shows a new one. The socket
    // must also be idle, because the server records a request before the client has handled the
    // answer.
    const size_t before = server_.requests.size();
    shell::Event_Open();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server_.requests.size() > before && !mainwindow().TCPSocket1->Busy(); },
        5000));
  }
  LocalHttpServer server_;
};

TEST_F(UpdateCheckTest, NoticeShowsOnlyForAnotherPlainVersion) {
  struct Case {
    int status;
    std::string page;
    bool notice;
    std::string webversion;  // afterwards
  };
  // A successful answer is kept in webversion exactly as received, even when it shows no notice;
  // an error status leaves it empty. "2.1b-rc_2" has 9 characters and passes, while 10 digits are
  // refused.
  const std::vector<Case> cases = {
      {200, "2.1", true, "2.1"},
      {200, "1.9", true, "1.9"},  // an older number counts too
      {200, "2.1b-rc_2", true, "2.1b-rc_2"},
      {200, "2.0", false, "2.0"},  // the running version
      {404, "2.1", false, ""},     // an error page is not the version page
      {500, "2.1", false, ""},
      {200, "2.1/../x", false, "2.1/../x"},  // not a plain version text
      {200, "2.0\n", false, "2.0\n"},
      {200, "<b>2</b>", false, "<b>2</b>"},
      {200, "", false, ""},
      {200, "1234567890", false, "1234567890"},  // 10 characters: too long for a version
  };
  for (const Case& c : cases) {
    server_.pages["/mac2x.html"] = {c.status, c.page};
    // Clears the last round's version and windows, so that a 404 after a shown notice can't pass
    // or fail on leftovers.
    TheApp().webversion.clear();
    platform::CloseAllWindows();
    StartAndWait();
    EXPECT_EQ(server_.requests.back(), "GET /mac2x.html HTTP/1.1") << c.page;
    EXPECT_EQ(NoticeShows(), c.notice) << c.status << " \"" << c.page << "\"";
    EXPECT_EQ(TheApp().webversion, c.webversion) << c.status << " \"" << c.page << "\"";
  }
}

TEST_F(UpdateCheckTest, NoRequestFromAPreReleaseOrWithoutAServer) {
  Build().NonReleaseVersion = 1;
  shell::Event_Open();
  EXPECT_FALSE(mainwindow().TCPSocket1->Busy());

  Build().NonReleaseVersion = 0;
  Build().UpdateServer.clear();
  EXPECT_EQ(UpdatePageAddress(), "");
  shell::Event_Open();
  EXPECT_FALSE(mainwindow().TCPSocket1->Busy());

  // Lets the event loop run, so a request queued by either start would reach the server before the
  // count is checked.
  QTest::qWait(50);
  EXPECT_TRUE(server_.requests.empty());
}

TEST_F(UpdateCheckTest, AnUnreachableServerShowsNothing) {
  Build().UpdateServer = "127.0.0.1:1";  // nothing listens there
  shell::Event_Open();
  // StartAndWait won't do here: no request reaches server_, so its count would never grow.
  ASSERT_TRUE(QTest::qWaitFor([] { return !mainwindow().TCPSocket1->Busy(); }, 5000));
  EXPECT_FALSE(NoticeShows());
  EXPECT_EQ(TheApp().webversion, "");
  EXPECT_TRUE(rt_.messages.shown.empty());
}

TEST_F(UpdateCheckTest, NoticeShowsBothVersionsAndDownloadOpensTheNewOne) {
  server_.pages["/mac2x.html"] = {200, "2.1"};
  StartAndWait();
  ASSERT_TRUE(NoticeShows());
  // The word class is needed because a function of the same name hides the type.
  class webmessagewindow& notice = webmessagewindow();
  EXPECT_EQ(notice.webversiontext->Text(), "Version you are running:  2.0\rUpdated Version:  2.1");

  // Return presses Download, the default button.
  QTest::keyClick(platform::qt::WidgetOf(notice), Qt::Key_Return);
  EXPECT_FALSE(notice.Visible());
  // The address takes the fetched 2.1, not the running 2.0.
  EXPECT_EQ(rt_.system.addresses,
            std::vector<std::string>{"http://" + server_.Authority() + "/download/VXMPro2.1.dmg"});

  // Later only hides the notice; the same window comes back.
  notice.Show();
  notice.PushButton2->Push();
  EXPECT_FALSE(notice.Visible());
  EXPECT_EQ(&webmessagewindow(), &notice);
  // Still one address, so Later opened nothing.
  EXPECT_EQ(rt_.system.addresses.size(), 1u);
}

TEST(UpdateAddresses, DownloadAddressOnlyForAPlainVersion) {
  // Without the fixture, this test has to save and restore the shared build settings itself.
  const BuildInfo saved = Build();
  Build().UpdateServer = "updates.example.test:8080";
  EXPECT_EQ(DownloadAddress("2.1"), "http://updates.example.test:8080/download/VXMPro2.1.dmg");
  EXPECT_EQ(DownloadAddress("2.1 x"), "");
  EXPECT_EQ(DownloadAddress("../2"), "");
  EXPECT_EQ(DownloadAddress(""), "");
  // With no server even a plain version gives no address.
  Build().UpdateServer.clear();
  EXPECT_EQ(DownloadAddress("2.1"), "");
  Build() = saved;
}

}  // namespace
