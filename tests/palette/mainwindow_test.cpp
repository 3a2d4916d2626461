#include <gtest/gtest.h>

#include "platform/qt_access.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "palette/shortcuts.h"
#include "palette_fixture.h"
#include "shell/about_window.h"

namespace {

using testing_palette::Log;
using testing_palette::PaletteTest;
using testing_palette::TitleWindow;

TEST_F(PaletteTest, OneInstanceWithTheControlsOtherPartsFindByName) {
  class mainwindow& p = Palette();
  EXPECT_EQ(&mainwindow(), &p);
  EXPECT_EQ(ExistingMainWindow(), &p);
  EXPECT_FALSE(p.Visible());  // the timer shows it once the host is in front
  EXPECT_EQ(p.Title(), "Vexmoor PRO");
  EXPECT_EQ(p.Width(), 220);
  EXPECT_EQ(p.Height(), 239);
  EXPECT_EQ(p.Process(), "");  // neither process: showing or clicking it switches nothing
  EXPECT_EQ(p.FloaterProcess(), "8BIM");
  for (const char* name : {"newimagepop", "vidstillformat", "filtermenu", "blurpixelspop"})
    EXPECT_NE(p.Find<platform::PopupMenu>(name), nullptr) << name;
  for (const char* name :
       {"hdsgreg", "hdsgsd", "standardalpha", "inversealpha", "vidstillprepared", "vidstillraw"})
    EXPECT_NE(p.Find<platform::RadioButton>(name), nullptr) << name;
  EXPECT_NE(p.Find<platform::StaticText>("shortcutstext"), nullptr);
  EXPECT_EQ(p.newimagepop->ListCount(), 19);
  EXPECT_EQ(p.newimagepop->List(1), std::string(21, '-'));
  EXPECT_EQ(p.shortcutstext->Text(), palette::InitialShortcutsText());
  // Nothing lies on the "Mini" tab.
  for (const auto& c : p.Controls()) EXPECT_NE(c->Page(), 4) << c->Name();
  EXPECT_EQ(p.Timer1->Mode(), 2);
  EXPECT_EQ(p.Timer1->Period(), 2);
}

TEST_F(PaletteTest, OpeningRestoresTheStoredChoices) {
  struct Case {
    const char* what;
    int32_t NewFile, VideoStill, Filter, blurpref, alphapref, grabpref, hdsgpref;
    int newRow, stillRow, filterRow, blurRow;
    const char* alphaOn;  // the radio button on in each pair
    const char* grabOn;
    const char* hdOn;
    const char* label;  // pixelmsgtext, pixelmsgtext2
    const char* label2;
  };
  const std::vector<Case> cases = {
      {"no preferences", 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, "standardalpha", "vidstillprepared",
       "hdsgreg", "Square", "Square"},
      {"all stored", 14, 17, 3, 5, 2, 2, 2, 14, 17, 2, 4, "inversealpha", "vidstillraw", "hdsgsd",
       "Non-Square", "Non-Square"},
      {"any other pair value", 8, 12, 5, 1, 7, 1, -3, 8, 12, 4, 0, "inversealpha",
       "vidstillprepared", "hdsgsd", "Square", "Non-Square"},
      // A heading, separator or blank row moves on to the first format of its block.
      {"heading rows", 1, 10, 1, 2, 1, 0, 1, 2, 12, 0, 1, "standardalpha", "vidstillprepared",
       "hdsgreg", "Square", "Non-Square"},
      // A stored row that the popup does not have leaves it on its design row.
      {"rows out of range", -1, 19, 6, 9, 0, 0, 0, 2, 2, 0, 0, "standardalpha", "vidstillprepared",
       "hdsgreg", "Square", "Square"},
      {"negative rows", -7, -1, -2, -1, 0, 0, 0, 2, 2, 0, 0, "standardalpha", "vidstillprepared",
       "hdsgreg", "Square", "Square"},
  };
  for (const Case& c : cases) {
    ResetApp();
    App& a = TheApp();
    a.NewFile = c.NewFile, a.VideoStill = c.VideoStill, a.Filter = c.Filter;
    a.blurpref = c.blurpref, a.alphapref = c.alphapref, a.grabpref = c.grabpref;
    a.hdsgpref = c.hdsgpref;
    class mainwindow& p = Palette();
    EXPECT_EQ(p.newimagepop->ListIndex(), c.newRow) << c.what;
    EXPECT_EQ(p.vidstillformat->ListIndex(), c.stillRow) << c.what;
    EXPECT_EQ(p.filtermenu->ListIndex(), c.filterRow) << c.what;
    EXPECT_EQ(p.blurpixelspop->ListIndex(), c.blurRow) << c.what;
    for (const char* radio : {c.alphaOn, c.grabOn, c.hdOn})
      EXPECT_TRUE(p.Find<platform::RadioButton>(radio)->Value()) << c.what << " " << radio;
    EXPECT_EQ(p.pixelmsgtext->Text(), c.label) << c.what;
    EXPECT_EQ(p.pixelmsgtext2->Text(), c.label2) << c.what;
    // The restored controls store their choice again; a pair's odd value reads as its row.
    EXPECT_EQ(a.alphapref, std::string(c.alphaOn) == "standardalpha" ? 1 : 2) << c.what;
    EXPECT_EQ(a.hdsgpref, std::string(c.hdOn) == "hdsgreg" ? 1 : 2) << c.what;
    p.Close();
    platform::DestroyClosedWindows();
  }
}

TEST_F(PaletteTest, ClosingStoresThePosition) {
  TheApp().windowposition = "5000,4000";
  class mainwindow& p = Palette();
  EXPECT_EQ(p.Left(), 804);  // the one screen of 1024 x 768
  EXPECT_EQ(p.Top(), 529);
  p.SetLeft(12);
  p.SetTop(34);
  std::string position;
  ASSERT_TRUE(PalettePosition(position));
  EXPECT_EQ(position, "12,34");
  p.Close();
  EXPECT_EQ(TheApp().windowposition, "12,34");
  EXPECT_FALSE(PalettePosition(position));  // quitting makes no new palette
}

TEST_F(PaletteTest, TheFrontProcessAndMiniviewDecideWhichPaletteShows) {
  struct Case {
    const char* front;
    int32_t miniview;
    bool paletteBefore, miniBefore;
    bool palette, mini;
  };
  const std::vector<Case> cases = {
      {"8BIM", 0, false, true, true, false},
      {"8BIM", 1, true, false, false, true},
      {"8bim", 0, false, false, true, false},  // letter case ignored
      {"vxmp", 0, true, false, false, false},
      {"", 1, false, true, false, false},
      // A value no control writes touches neither.
      {"8BIM", 2, true, true, true, true},
      {"8BIM", 2, false, false, false, false},
  };
  class mainwindow& p = Palette();
  rt_.processes.creators = {"vxmp", "8BIM", "8bim"};
  for (const Case& c : cases) {
    p.SetVisible(c.paletteBefore);
    miniwindow().SetVisible(c.miniBefore);
    rt_.processes.SwitchTo(c.front);
    if (std::string(c.front) == "8bim") rt_.processes.front = 2;
    TheApp().miniview = c.miniview;
    Tick();
    EXPECT_EQ(p.Visible(), c.palette) << c.front << " " << c.miniview << " " << c.paletteBefore;
    EXPECT_EQ(miniwindow().Visible(), c.mini) << c.front << " " << c.miniview;
  }
}

TEST_F(PaletteTest, MiniTabAsksForTheMiniPaletteAndKeepsTheTabThatShowed) {
  class mainwindow& p = Palette();
  p.TabPanel1->SetValue(2);  // "Prefs"
  p.TabPanel1->SetValue(4);  // "Mini"
  EXPECT_EQ(TheApp().miniview, 1);
  EXPECT_EQ(p.TabPanel1->Value(), 2);
  EXPECT_EQ(p.currenttab, 2);
  EXPECT_FALSE(miniwindow().Visible());  // nothing changes before the next tick
  Tick();
  EXPECT_TRUE(miniwindow().Visible());
  EXPECT_FALSE(p.Visible());
  // A click on the mini palette's header brings the full palette back at the next tick.
  EXPECT_FALSE(miniwindow().Canvas1->Event_MouseDown(3, 4));
  Tick();
  EXPECT_TRUE(p.Visible());
  EXPECT_FALSE(miniwindow().Visible());
  EXPECT_EQ(p.TabPanel1->Value(), 2);
}

TEST_F(PaletteTest, InfoTabRewritesTheListEachTimeItIsPicked) {
  class mainwindow& p = Palette();
  TheApp().shortcutkeys = 1;
  p.TabPanel1->SetValue(3);
  EXPECT_EQ(p.shortcutstext->Text(), palette::ShortcutListText(1, 0));
  EXPECT_EQ(p.currenttab, 3);
  TheApp().modkey = 2;  // changed meanwhile: shows at the next pick only
  EXPECT_EQ(p.shortcutstext->Text(), palette::ShortcutListText(1, 0));
  p.TabPanel1->SetValue(0);
  p.TabPanel1->SetValue(3);
  EXPECT_EQ(p.shortcutstext->Text(), palette::ShortcutListText(1, 2));
  TheApp().modkey = 5;  // no list for it: the label keeps its text
  p.TabPanel1->SetValue(1);
  p.TabPanel1->SetValue(3);
  EXPECT_EQ(p.shortcutstext->Text(), palette::ShortcutListText(1, 2));
}

// Every line of the list, with each modifier's longest texts, lies whole inside its box: as
// many rows as the label's height holds, none wider than the label, and About beside the list.
TEST_F(PaletteTest, InfoTabShowsEveryLineOfTheList) {
  class mainwindow& p = Palette();
  TheApp().shortcutkeys = 1;
  auto* label = qobject_cast<QLabel*>(platform::qt::WidgetOf(*p.shortcutstext));
  auto* box = qobject_cast<QGroupBox*>(platform::qt::WidgetOf(*p.shortcutsbox));
  ASSERT_TRUE(label && box);
  const QRect inside = box->contentsRect().translated(box->pos());
  for (int32_t modkey : {0, 1, 2}) {
    TheApp().modkey = modkey;
    p.TabPanel1->SetValue(0);
    p.TabPanel1->SetValue(3);
    const QStringList lines = label->text().split(u'\n');
    ASSERT_EQ(lines.size(), 16) << modkey;
    const QFontMetrics metrics(label->font());
    EXPECT_LE(lines.size() * metrics.lineSpacing(), label->height()) << modkey;
    for (const QString& line : lines)
      EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
    EXPECT_TRUE(inside.contains(label->geometry()))
        << modkey << " box " << inside.top() << ".." << inside.bottom() << " label "
        << label->geometry().top() << ".." << label->geometry().bottom();
    EXPECT_TRUE(QRect(0, 0, p.Width(), p.Height()).contains(label->geometry()));
    EXPECT_FALSE(platform::qt::WidgetOf(*p.BevelButton1)->geometry().intersects(label->geometry()));
    EXPECT_TRUE(p.BevelButton1->Shows());
  }
}

TEST_F(PaletteTest, PreferenceControlsStoreTheirSettings) {
  class mainwindow& p = Palette();
  App& a = TheApp();
  p.filtermenu->SetListIndex(3);
  EXPECT_EQ(a.Filter, 4);  // "Letter Box"
  p.blurpixelspop->SetListIndex(2);
  EXPECT_EQ(a.blurpref, 3);
  // Each pair excludes within its own group only.
  p.inversealpha->SetValue(true);
  p.vidstillraw->SetValue(true);
  p.hdsgsd->SetValue(true);
  EXPECT_EQ(a.alphapref, 2);
  EXPECT_EQ(a.grabpref, 2);
  EXPECT_EQ(a.hdsgpref, 2);
  p.standardalpha->SetValue(true);
  EXPECT_FALSE(p.inversealpha->Value());
  EXPECT_TRUE(p.vidstillraw->Value());
  EXPECT_TRUE(p.hdsgsd->Value());
  EXPECT_EQ(a.alphapref, 1);
  // The format popups: the code, then the label.
  p.vidstillformat->SetListIndex(17);
  EXPECT_EQ(a.VideoStill, 17);
  EXPECT_EQ(p.pixelmsgtext2->Text(), "Non-Square");
  EXPECT_EQ(p.pixelmsgtext->Text(), "Square");
  p.newimagepop->SetListIndex(9);  // the blank row
  EXPECT_EQ(p.newimagepop->ListIndex(), 12);
  EXPECT_EQ(a.NewFile, 12);
  EXPECT_EQ(p.pixelmsgtext->Text(), "Non-Square");
}

// Each action as the user starts it: the scripts it runs with the palette's colour and the
// mini-palette button held at that moment, and the state after it.
TEST_F(PaletteTest, ActionsShowTheBusyColourWhileTheHostWorks) {
  struct Case {
    const char* button;
    std::function<void(class mainwindow&)> prepare;
    Log log;
  };
  const std::vector<Case> cases = {
      {"createalpha", nullptr, {"mkalpha [busy] <alphabutton>"}},
      {"createalpha",
       [](class mainwindow& p) { p.inversealpha->SetValue(true); },
       {"mkialpha [busy] <alphabutton>"}},
      {"deletealpha", nullptr, {"dltalpha [busy]"}},
      {"applyfilterbutton", nullptr, {"ntsccolors [busy]"}},
      {"applyfilterbutton",
       [](class mainwindow& p) {
         p.filtermenu->SetListIndex(4);
         p.blurpixelspop->SetListIndex(2);
       },
       {"blur [busy] 3"}},
      {"applyfilterbutton",
       [](class mainwindow& p) { p.filtermenu->SetListIndex(3); },
       {"letterbox [busy]"}},
      {"newimage", nullptr, {"d1spsg [busy] 0,0,0,0,0,0,0,0,0,0,0,0,0,0 <newbutton>"}},
      {"videostill", nullptr, {"cntlyrs [busy]"}},
      {"prepgraphicbutton", nullptr, {"cntlyrs [busy]"}},
  };
  for (const Case& c : cases) {
    class mainwindow& p = Palette();
    if (c.prepare) c.prepare(p);
    TakeLog();
    p.Find<platform::PushButton>(c.button)->Push();
    EXPECT_EQ(TakeLog(), c.log) << c.button;
    EXPECT_EQ(recorder_.Colour(), " [grey]") << c.button;
    for (const platform::BevelButton* b :
         {miniwindow().newbutton, miniwindow().alphabutton, miniwindow().savebutton})
      EXPECT_FALSE(b->Value()) << c.button << " " << b->Name();
    p.Close();
    platform::DestroyClosedWindows();
  }
}

TEST_F(PaletteTest, AScriptErrorIsToldAndLeavesThePaletteGrey) {
  class mainwindow& p = Palette();
  p.Show();
  struct Case {
    const char* script;
    std::function<void()> start;
  };
  const std::vector<Case> cases = {
      {"mkalpha", [&] { p.createalpha->Push(); }},
      {"dltalpha", [&] { p.deletealpha->Push(); }},
      {"ntsccolors", [&] { p.applyfilterbutton->Push(); }},
      {"d1spsg", [&] { p.newimage->Push(); }},
      {"mkalpha", [&] { miniwindow().alphabutton->Push(); }},
      {"deinterlaceodd",
       [&] {
         rt_.keyboard.Press({platform::key::kCommand, platform::key::kO});
         Tick();
         rt_.keyboard.ReleaseAll();
       }},
  };
  TheApp().shortcutkeys = 1;
  recorder_.failing = "";
  for (const Case& c : cases) {
    recorder_.failing = c.script;
    rt_.messages.shown.clear();
    c.start();
    EXPECT_EQ(rt_.messages.Texts(), Log{"The disk is full."}) << c.script;
    EXPECT_EQ(recorder_.Colour(), " [grey]") << c.script;
    EXPECT_FALSE(miniwindow().alphabutton->Value()) << c.script;
    EXPECT_FALSE(miniwindow().newbutton->Value()) << c.script;
    EXPECT_EQ(rt_.processes.Front(), "8BIM") << c.script;
    EXPECT_FALSE(p.Performing()) << c.script;
  }
  // What the screen shows once the loop has turned: grey, the top strip included.
  QCoreApplication::processEvents();
  const QImage shown = platform::qt::ContentOf(p)->grab().toImage();
  EXPECT_EQ(shown.pixelColor(1, 1), QColor(203, 203, 203));
}

TEST_F(PaletteTest, ProductionAsksForADocumentAndPlinthwickSetsPkopenOnlyForAShownWindow) {
  class mainwindow& p = Palette();
  int saves = 0, titles = 0;
  bool showTitles = false;
  TitleWindow* title = nullptr;
  // Unwired, the buttons do nothing at all.
  p.saveprodfilebutton->Push();
  p.PushButton1->Push();
  EXPECT_EQ(TakeLog(), Log{});
  EXPECT_FALSE(TheApp().pkopen);

  palette::Entries().saveProductionFile = [&](class mainwindow&) { ++saves; };
  palette::Entries().plinthwick = [&](class mainwindow&) {
    ++titles;
    if (showTitles) {
      title = &platform::MakeWindow<TitleWindow>();
      title->Show();
    }
  };
  recorder_.answers["chkopndoc"] = "0";
  p.saveprodfilebutton->Push();
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(TakeLog(), Log{"chkopndoc [grey]"});  // and no busy colour either
  recorder_.answers["chkopndoc"] = "1";
  p.saveprodfilebutton->Push();
  EXPECT_EQ(saves, 1);

  p.PushButton1->Push();  // refused: no window
  EXPECT_EQ(titles, 1);
  EXPECT_FALSE(TheApp().pkopen);
  showTitles = true;
  p.PushButton1->Push();
  EXPECT_TRUE(TheApp().pkopen);
  // The T shortcut leaves pkopen alone, shown window or not.
  TheApp().pkopen = false;
  TheApp().shortcutkeys = 1;
  rt_.keyboard.Press({platform::key::kCommand, platform::key::kT});
  Tick();
  EXPECT_EQ(titles, 3);
  EXPECT_FALSE(TheApp().pkopen);
}

TEST_F(PaletteTest, ZorvaneAboutAdvancedAndPhotoVideoBringThisProgramForward) {
  class mainwindow& p = Palette();
  p.Show();
  Log order;
  auto note = [&](const char* what) { return [&order, what] { order.push_back(what); }; };
  // Unwired, Zorvane, Advanced and Photo-Video do nothing.
  p.PushButton2->Push();
  p.BevelButton2->Push();
  p.PushButton3->Push();
  EXPECT_EQ(TakeLog(), Log{});
  EXPECT_FALSE(TheApp().pkopen);

  palette::Entries().showCaptureWindow = note("capture window");
  palette::Entries().showAdvancedPreferences = note("advanced window");
  palette::Entries().showPhotoVideoWindow = note("photo-video window");
  palette::Entries().photoVideoQuickRun = note("quick run");

  p.PushButton2->Push();
  EXPECT_TRUE(TheApp().pkopen);
  EXPECT_EQ(TakeLog(), Log{"front vxmp"});
  EXPECT_EQ(order, Log{"capture window"});

  rt_.processes.SwitchTo("8BIM");
  TakeLog();
  p.BevelButton1->Push();  // About: this program first, then the window
  EXPECT_EQ(TakeLog(), Log{"front vxmp"});
  EXPECT_TRUE(aboutwindow().Visible());
  rt_.processes.SwitchTo("8BIM");
  TakeLog();
  p.BevelButton2->Push();  // Advanced: the window first, then this program
  EXPECT_EQ(order.back(), "advanced window");
  EXPECT_EQ(TakeLog(), Log{"front vxmp"});

  // Photo-Video with Option: the window for a folder; this program in front, the palette away.
  // Shift held as well, as window managers leave that click alone, changes nothing.
  rt_.processes.SwitchTo("8BIM");
  TakeLog();
  rt_.keyboard.Press({platform::key::kShift, platform::key::kOption});
  p.PushButton3->Push();
  rt_.keyboard.ReleaseAll();
  EXPECT_EQ(order.back(), "photo-video window");
  EXPECT_EQ(TakeLog(), Log{"front vxmp"});
  EXPECT_FALSE(p.Visible());

  // Without Option and without a document: the message, then the host again.
  rt_.processes.SwitchTo("8BIM");
  p.Show();
  TakeLog();
  recorder_.answers["chkopndoc"] = "0";
  rt_.messages.onShow = [&](const platform::MessageBoxRequest& r) { recorder_.Message(r.text); };
  p.PushButton3->Push();
  EXPECT_EQ(TakeLog(), (Log{"chkopndoc [grey]", "front vxmp",
                            "message [grey] There are no open documents.  If you wish to batch "
                            "process a folder, hold down the option key and click this button "
                            "again.",
                            "front 8BIM"}));
  EXPECT_FALSE(p.Visible());
  Tick();
  EXPECT_TRUE(p.Visible());
  recorder_.answers["chkopndoc"] = "1";
  p.PushButton3->Push();
  EXPECT_EQ(order.back(), "quick run");
}

}  // namespace
