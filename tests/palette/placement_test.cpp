#include <gtest/gtest.h>

#include "palette/placement.h"
#include "palette/shortcuts.h"
#include "platform/test_services.h"

namespace {

using palette::PlaceFromStored;
using palette::Position;
using Screens = std::vector<platform::ScreenInfo>;

const Screens kOne{{0, 0, 1024, 768}};
const Screens kTwo{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};

TEST(PlacementTest, StoredPositionsOpenOnAScreen) {
  struct Case {
    std::string stored;
    Screens screens;
    int width, height;
    Position at;
  };
  const std::vector<Case> cases = {
      {"", kOne, 220, 239, {200, 200}},
      {"12,34", kOne, 220, 239, {12, 34}},
      // One screen: a left or top at or beyond its edge is pulled back by the window's size.
      {"5000,4000", kOne, 220, 239, {804, 529}},
      {"1024,768", kOne, 220, 239, {804, 529}},
      {"1023,767", kOne, 220, 239, {1023, 767}},
      {"1500,40", {{0, 0, 1440, 900}}, 57, 145, {1383, 40}},
      // Partly off the screen stays where it is.
      {"-30,10", kOne, 220, 239, {-30, 10}},
      {"-20,10", kOne, 57, 145, {-20, 10}},
      // Two screens: a position on either is kept as it is.
      {"1500,40", kTwo, 220, 239, {1500, 40}},
      {"-219,10", kTwo, 220, 239, {-219, 10}},
      // On no screen at all, with any number of screens: 200,200.
      {"5000,4000", kTwo, 220, 239, {200, 200}},
      {"-5000,10", kOne, 220, 239, {200, 200}},
      {"-220,10", kTwo, 220, 239, {200, 200}},
      {"10,-239", kOne, 220, 239, {200, 200}},
      {"12,34", {}, 220, 239, {200, 200}},
      // Fields read as decimal numbers, cut to whole numbers; no number reads as 0.
      {"12.9,-7.9", kOne, 220, 239, {12, -7}},
      {"abc,40", kOne, 220, 239, {0, 40}},
      {"300", kOne, 220, 239, {300, 0}},
      {" 300 , 40,9", kOne, 220, 239, {300, 40}},
      {"99999999999999999999,1", kTwo, 220, 239, {200, 200}},
  };
  for (const Case& c : cases) {
    platform::FakeRuntime rt;
    rt.screens.screens = c.screens;
    const Position at = PlaceFromStored(c.stored, c.width, c.height);
    EXPECT_EQ(at.left, c.at.left) << '"' << c.stored << "\" on " << c.screens.size();
    EXPECT_EQ(at.top, c.at.top) << '"' << c.stored << "\" on " << c.screens.size();
  }
}

TEST(InfoListTest, TextForEachSetting) {
  const std::string off =
      "The keyboard shortcuts are turned off.\rTo enable keyboard shortcuts, click on Prefs > "
      "Advanced.";
  EXPECT_EQ(palette::ShortcutListText(0, 0), off);
  EXPECT_EQ(palette::ShortcutListText(0, 9), off);  // off whatever the modifier
  EXPECT_EQ(palette::ShortcutListText(1, 3), std::nullopt);
  EXPECT_EQ(palette::ShortcutListText(1, -1), std::nullopt);

  // Each modifier with the key a Linux keyboard has for it.
  const std::string command =
      "New Image:  command (Ctrl)-N\rCreate Alpha:  command (Ctrl)-A\rDelete Alpha:  command "
      "(Ctrl)-D\rSave:  command (Ctrl)-S\rPlinthwick:  command (Ctrl)-T\r"
      "-----------------------\rPrepare Video Still:  command (Ctrl)-V\rPrepare Graphic:  "
      "command (Ctrl)-R\rZorvane:  command (Ctrl)-G\rPhoto-Video:  command (Ctrl)-, "
      "(comma)\rFilter:  command (Ctrl)-F\rNTSC Colors:  command (Ctrl)-C\rDe-interlace Odd:  "
      "command (Ctrl)-O\rDe-interlace Even:  command (Ctrl)-E\rLetter Box:  command "
      "(Ctrl)-X\rBlur:  command (Ctrl)-B";
  EXPECT_EQ(palette::ShortcutListText(1, 0), command);
  // Any value but 0 lists them, although only 1 turns them on.
  EXPECT_EQ(palette::ShortcutListText(2, 0), command);
  struct Case {
    int32_t modkey;
    std::string prefix;
  };
  const std::string commandPrefix = "command (Ctrl)-";
  for (const Case& c : std::vector<Case>{{1, "control (Super)-"}, {2, "control (Super)+shift-"}}) {
    std::string expected = command;
    for (size_t p; (p = expected.find(commandPrefix)) != std::string::npos;)
      expected.replace(p, commandPrefix.size(), c.prefix);
    EXPECT_EQ(palette::ShortcutListText(1, c.modkey), expected) << c.modkey;
  }
  EXPECT_NE(
      palette::ShortcutListText(1, 2)->find("\rPhoto-Video:  control (Super)+shift-, (comma)\r"),
      std::string::npos);
}

}  // namespace
