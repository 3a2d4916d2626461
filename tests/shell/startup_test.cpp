/*
 * Runs shell::Event_Open and the process-switching calls against the test runtime, then reads back
 * the messages, beeps and front process it recorded. ShellTest has already prepared start-up, so a
 * test changes one input, such as the answer to script 177 or the list of process creators, and
 * triggers the step under test. Tests that loop over cases share one fixture, so they reset the
 * recorded state themselves at the top of each round.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/file_types.h"
#include "app/vxm_module.h"
#include "shell/app_events.h"
#include "shell/startup.h"
#include "shell_fixture.h"

namespace {

using Texts = std::vector<std::string>;

TEST_F(ShellTest, StartUpMessagesFollowTheImageHostsAnswer) {
  const std::string plugin = shell::ScriptingPluginMessage();
  const std::string version = shell::VersionMessage();
  struct Case {
    std::string answer;
    Texts messages;
  };
  // Texts compares in order, so the plugin message must come before the version message. An answer
  // such as "7.0.1" or "" gives the version message alone; only "error", in either case, gives
  // both.
  const std::vector<Case> cases = {
      {"error", {plugin, version}},  // "error" reads as version 0 as well
      {"ERROR", {plugin, version}}, {"8.0", {}},     {"8.0.1", {}},     {"10.0.2", {}}, {"8", {}},
      {"7.0.1", {version}},         {"", {version}}, {"CS", {version}},
  };
  for (const Case& c : cases) {
    engine_.answers[177] = c.answer;
    rt_.messages.shown.clear();
    rt_.processes.front = 0;  // this program, just started
    rt_.processes.broughtForward.clear();
    std::string frontDuringMessages;
    // Samples the front process while each message is up, which the final state can't show. The
    // callback refers to this round's string, so it has to be set again before each Event_Open.
    rt_.messages.onShow = [&](const platform::MessageBoxRequest&) {
      frontDuringMessages += rt_.processes.Front() + " ";
    };

    shell::Event_Open();

    EXPECT_EQ(rt_.messages.Texts(), c.messages) << "answer \"" << c.answer << "\"";
    // Start-up goes on after the messages and ends with the image host in front.
    EXPECT_EQ(rt_.processes.broughtForward, std::vector<int>{1}) << c.answer;
    EXPECT_EQ(rt_.processes.Front(), "8BIM") << c.answer;
    // With no messages the string stays empty and this passes; with "7.0.1" it holds one sample,
    // which must not be the image host.
    EXPECT_EQ(frontDuringMessages.find("8BIM"), std::string::npos) << c.answer;
  }
}

TEST_F(ShellTest, AnImageHostThatCannotBeReachedCountsAsNoScripting) {
  platform::SetScriptEngine(nullptr);  // every script run fails
  shell::Event_Open();
  EXPECT_EQ(rt_.messages.Texts(),
            (Texts{shell::ScriptingPluginMessage(), shell::VersionMessage()}));
  EXPECT_EQ(rt_.processes.Front(), "8BIM");
}

TEST_F(ShellTest, VersionMessageNamesTheWebSiteOrOurWebSite) {
  EXPECT_EQ(shell::VersionMessage(),
            "This version of Vexmoor PRO only works with Photoshop 8 (CS) and above.  Please check "
            "our web site for a version that works with Photoshop 7.0.1.");
  // SetUp cleared WebSite, which is why the first check sees the "our web site" wording.
  Build().WebSite = "www.vexmoor.test";
  EXPECT_NE(shell::VersionMessage().find("Please check www.vexmoor.test for a version"),
            std::string::npos);
}

TEST_F(ShellTest, TheSaveFolderStartsAsTheDefaultSaveFolder) {
  for (const std::string folder : {"", "/srv/graphics/out/"}) {
    // The stale value proves that an empty default folder is copied too, rather than skipped.
    VXMModule::docloc = "left over";
    TheApp().defaultsavedir = folder;
    shell::Event_Open();
    EXPECT_EQ(VXMModule::docloc, folder);
  }
}

TEST_F(ShellTest, LeavingTheProgramPullsItBackOnlyWhileTheTitleWindowIsOpen) {
  // Without pkopen, switching away does nothing.
  rt_.processes.SwitchTo("vxmp");
  rt_.processes.SwitchTo("8BIM");
  EXPECT_EQ(rt_.system.beeps, 0);
  EXPECT_EQ(rt_.processes.Front(), "8BIM");

  // With it, every switch away beeps once and brings this program back.
  TheApp().pkopen = true;
  // The image host is in front by now, so this program must come forward first for the next switch
  // to count as leaving it.
  rt_.processes.SwitchTo("vxmp");
  rt_.processes.SwitchTo("8BIM");
  EXPECT_EQ(rt_.system.beeps, 1);
  EXPECT_EQ(rt_.processes.Front(), "vxmp");
  // No switch back is needed here, as the pull-back already left this program in front. Beeps add
  // up, hence 2.
  rt_.processes.SwitchTo("");  // another program altogether
  EXPECT_EQ(rt_.system.beeps, 2);
  EXPECT_EQ(rt_.processes.Front(), "vxmp");
}

TEST_F(ShellTest, SwitchingWalksEveryProcessWithTheCode) {
  struct Case {
    std::vector<std::string> creators;
    bool host;  // SetPSFront, else SetVXMFront
    std::vector<int> broughtForward;
    std::string front;
  };
  // The numbers are positions in creators, in the order they were brought forward. Codes match
  // without regard to case: "8BIM" at 0 and "8bim" at 2 both move, and the last one moved ends in
  // front.
  const std::vector<Case> cases = {
      {{"vxmp", "8BIM"}, true, {1}, "8BIM"},
      {{"vxmp"}, true, {}, "vxmp"},                      // the image host is not running
      {{"8BIM", "vxmp", "8bim"}, true, {0, 2}, "8bim"},  // both, the later one last
      {{"vxmp", "8BIM", "VXMP"}, false, {0, 2}, "VXMP"},
  };
  for (const Case& c : cases) {
    rt_.processes.creators = c.creators;
    // Starts with no process in front, so the front checked below can only come from the call.
    rt_.processes.front = -1;
    rt_.processes.broughtForward.clear();
    if (c.host)
      VXMModule::SetPSFront();
    else
      VXMModule::SetVXMFront();
    EXPECT_EQ(rt_.processes.broughtForward, c.broughtForward) << c.creators.size();
    if (!c.broughtForward.empty()) {
      EXPECT_EQ(rt_.processes.Front(), c.front);
    }
  }
}

TEST_F(ShellTest, TheDocumentTypeIsRegisteredOnceBeforeAnyWindow) {
  shell::_InitFileTypes();  // start-up ran it already
  int found = 0;
  for (const platform::FileType& t : platform::RegisteredFileTypes()) {
    if (t.Name != "Vexmoor Document") continue;
    ++found;
    EXPECT_EQ(t.Extensions, ".vxm");
    EXPECT_EQ(t.MacType, "vxmp");
    EXPECT_EQ(t.MacCreator, "vxmp");
  }
  // Exactly one rules out both a missing registration and a duplicate from the second call.
  EXPECT_EQ(found, 1);
}

}  // namespace
