#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <fstream>
#include <functional>

#include "host/host_window.h"
#include "host_fixture.h"
#include "platform/runtime.h"
#include "platform/test_services.h"
#include "scripts/bridge.h"

namespace {

class HostWindowTest : public HostTest {
 protected:
  platform::FakeRuntime rt_;

  // The layer list as a person reads it, top first: name, kind, shown, and "*" for the active
  // layer; a group's layers indented under it.
  static std::vector<std::string> LayerList(const host::HostWindow& window) {
    auto* tree = window.Widget()->findChild<QTreeWidget*>(QStringLiteral("layerList"));
    std::vector<std::string> rows;
    std::function<void(QTreeWidgetItem*, const std::string&)> walk = [&](QTreeWidgetItem* item,
                                                                         const std::string& in) {
      std::string row = in + item->text(0).toStdString() + " (" + item->text(1).toStdString() + ")";
      if (item->flags() & Qt::ItemIsUserCheckable)
        row += item->checkState(0) == Qt::Checked ? "" : " hidden";
      if (item->font(0).bold()) row += " *";
      rows.push_back(row);
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), in + "  ");
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), "");
    return rows;
  }

  host::NewTextLayer Text(const std::string& name, const std::string& text) {
    host::NewTextLayer r = host::DefaultTextLayer(*host_.Front());
    r.name = name;
    r.text = text;
    return r;
  }
};

using Rows = std::vector<std::string>;

TEST_F(HostWindowTest, NewTextLayerGoesOnTopOfTheFrontDocument) {
  host::HostWindow window(host_);
  host_.NewDocument(720, 486, 0.9);
  host::NewTextLayer request;
  request.name = "Name";
  request.text = "Jo Bloggs";
  request.size = 40;
  request.color = {255, 255, 0, 255};
  request.x = 60;
  request.y = 400;
  ASSERT_TRUE(window.AddTextLayer(request));
  const host::Document& doc = *host_.Front();
  ASSERT_EQ(doc.layers.size(), 2u);
  const host::Layer& layer = doc.layers.back();
  EXPECT_EQ(layer.name, "Name");
  ASSERT_TRUE(layer.isText());
  EXPECT_EQ(layer.text->text, "Jo Bloggs");
  EXPECT_EQ(layer.text->size, 40);
  EXPECT_EQ(layer.text->color, (host::Pixel{255, 255, 0, 255}));
  EXPECT_EQ(layer.text->x, 60);
  EXPECT_EQ(layer.text->y, 400);
  EXPECT_EQ(layer.pixels.width(), 720);
  EXPECT_EQ(doc.activeLayer, 1);
  EXPECT_TRUE(doc.modified);
}

// The text a new text layer offers stands out from the picture.
TEST_F(HostWindowTest, NewTextIsBlackOnALightPictureAndWhiteOnADarkOne) {
  host::Document light = host::MakeDocument(40, 30);
  EXPECT_EQ(host::DefaultTextLayer(light).color, (host::Pixel{0, 0, 0, 255}));
  host::Document dark = host::MakeDocument(40, 30);
  dark.layers[0].pixels.Fill(host::Pixel{20, 30, 90, 255});
  EXPECT_EQ(host::DefaultTextLayer(dark).color, (host::Pixel{255, 255, 255, 255}));
  // Transparent reads as the white it is shown over.
  host::Document clear = host::MakeDocument(40, 30);
  clear.layers[0].pixels.Fill(host::Pixel{0, 0, 0, 0});
  EXPECT_EQ(host::DefaultTextLayer(clear).color, (host::Pixel{0, 0, 0, 255}));
}

// A title template built in the layer list: two named text layers, edited, reordered, hidden
// and tidied up; the names given are the names the program's scripts find.
TEST_F(HostWindowTest, LayerListBuildsATitleTemplate) {
  host::HostWindow window(host_);
  host::Document& doc = host_.NewDocument(720, 486, 0.9);
  ASSERT_TRUE(window.AddTextLayer(Text("Name", "Jane Doe")));
  ASSERT_TRUE(window.AddTextLayer(Text("Title", "Reporter")));
  EXPECT_EQ(LayerList(window), (Rows{"Title (text) *", "Name (text)", "Background (picture)"}));

  window.SelectLayer(1);
  window.RenameLayer(1, "Lower third name");
  window.MoveLayer(1, 1);  // above "Title"
  EXPECT_EQ(LayerList(window),
            (Rows{"Lower third name (text) *", "Title (text)", "Background (picture)"}));
  window.SetLayerVisible(1, false);
  EXPECT_EQ(LayerList(window),
            (Rows{"Lower third name (text) *", "Title (text) hidden", "Background (picture)"}));

  host::NewTextLayer style = Text("Lower third name", "John Smith");
  style.size = 50;
  style.color = {255, 200, 0, 255};
  ASSERT_TRUE(window.EditTextLayer(2, style));
  EXPECT_EQ(doc.layers[2].text->text, "John Smith");
  EXPECT_EQ(doc.layers[2].text->color, (host::Pixel{255, 200, 0, 255}));
  int yellow = 0;
  for (const host::Pixel& p : doc.layers[2].pixels.pixels()) yellow += p.a > 200 && p.r > 200;
  EXPECT_GT(yellow, 50);
  // The program fills the layer by the name the user gave it.
  sndtxttolyr({"lower third NAME", "Ann Other"});
  EXPECT_EQ(doc.layers[2].text->text, "Ann Other");

  // Deleting asks first; the last layer is never deleted.
  rt_.messages.answers = {"Cancel", "Delete"};
  window.DeleteLayer(1);
  EXPECT_EQ(doc.layers.size(), 3u);
  window.DeleteLayer(1);
  EXPECT_EQ(LayerList(window), (Rows{"Lower third name (text) *", "Background (picture)"}));
  EXPECT_EQ(rt_.messages.Texts(), (std::vector<std::string>{"Delete the layer \"Title\"?",
                                                            "Delete the layer \"Title\"?"}));
  rt_.messages.answers = {"Delete"};
  window.DeleteLayer(1);
  window.DeleteLayer(0);
  EXPECT_EQ(doc.layers.size(), 1u);

  // Layer sets show as groups.
  doc.layers.push_back(Named("Logo", host::Raster(720, 486)));
  doc.layers.back().layerSet = "Bug";
  host_.NotifyChanged();
  EXPECT_EQ(LayerList(window), (Rows{"Bug (group)", "  Logo (picture)", "Background (picture) *"}));
}

// Quitting with unsaved work asks once per changed document, front first; Cancel, or a save
// that does not happen, stops the quit.
TEST_F(HostWindowTest, QuitAsksAboutEveryChangedDocument) {
  host::HostWindow window(host_);
  platform::SetQuitConfirmation([&window] { return window.ConfirmQuit(); });
  host::Document& a = host_.NewDocument(40, 30);
  a.modified = true;
  host_.NewDocument(40, 30);  // unchanged: not asked about
  host::Document& c = host_.NewDocument(40, 30);
  c.modified = true;
  auto asked = [](const host::Document* d) {
    return "Save the changes to the document \"" + d->name + "\" before quitting?";
  };
  const struct {
    std::vector<std::string> answers;  // message boxes, then file dialogs
    std::vector<std::string> files;
    bool quits;
    size_t asked;
  } cases[] = {
      {{"Cancel"}, {}, false, 1},
      {{"Don't Save", "Cancel"}, {}, false, 2},
      {{"Save"}, {""}, false, 1},  // Save As... cancelled
      {{"Save", "Don't Save"}, {TempPath("c.psd")}, true, 2},
  };
  const host::Document* saved = nullptr;
  for (const auto& k : cases) {
    // The front document first, then the other changed one, each brought forward in turn.
    const host::Document* front = host_.Front();
    const std::string first = asked(front), second = asked(front == &a ? &c : &a);
    rt_.messages.shown.clear();
    rt_.messages.answers = {k.answers.begin(), k.answers.end()};
    rt_.files.answers = {k.files.begin(), k.files.end()};
    saved = front;
    // A quit that goes on ends the test program's event loops: only one that stops is asked
    // of the runtime itself.
    if (k.quits) {
      EXPECT_TRUE(window.ConfirmQuit());
    } else {
      platform::Quit();
      EXPECT_FALSE(platform::Quitting()) << k.answers.front();
    }
    ASSERT_EQ(rt_.messages.shown.size(), k.asked) << k.answers.front();
    EXPECT_EQ(rt_.messages.shown[0].text, first);
    EXPECT_EQ(rt_.messages.shown[0].buttons,
              (std::vector<std::string>{"Save", "Don't Save", "Cancel"}));
    EXPECT_EQ(rt_.messages.shown[0].process, "8BIM");
    if (k.asked > 1) {
      EXPECT_EQ(rt_.messages.shown[1].text, second);
    }
  }
  // The saved one is saved whole, under the name given, and counts as unchanged.
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(TempPath("c.psd"))));
  EXPECT_EQ(saved->name, "c.psd");
  EXPECT_FALSE(saved->modified);
  EXPECT_TRUE((saved == &a ? c : a).modified);
  platform::SetQuitConfirmation({});
}

// The window's close box quits the program as File > Quit does, so it asks the same question
// about a changed document; Cancel keeps the program, the window and the document.
TEST_F(HostWindowTest, TheCloseBoxAsksAsQuitDoes) {
  host::HostWindow window(host_);
  window.SetQuitHandler([] { platform::Quit(); });  // wired as the program wires them
  platform::SetQuitConfirmation([&window] { return window.ConfirmQuit(); });
  struct Unwire {
    ~Unwire() { platform::SetQuitConfirmation({}); }
  } unwire;
  window.BringForward();
  host::Document& d = host_.NewDocument(40, 30);
  d.modified = true;
  QWidget* main = window.Widget();
  QAction* quit = nullptr;
  for (QAction* a : main->findChildren<QAction*>())
    if (a->text() == QStringLiteral("Quit")) quit = a;
  ASSERT_NE(quit, nullptr);
  const struct {
    const char* way;
    std::function<void()> ask;
  } ways[] = {
      {"close box", [main] { main->close(); }},
      {"File > Quit", [quit] { quit->trigger(); }},
  };
  for (const auto& w : ways) {
    rt_.messages.shown.clear();
    rt_.messages.answers = {"Cancel"};
    w.ask();
    ASSERT_EQ(rt_.messages.shown.size(), 1u) << w.way;
    EXPECT_EQ(rt_.messages.shown[0].text,
              "Save the changes to the document \"" + d.name + "\" before quitting?");
    EXPECT_EQ(rt_.messages.shown[0].buttons,
              (std::vector<std::string>{"Save", "Don't Save", "Cancel"}));
    EXPECT_FALSE(platform::Quitting()) << w.way;
    EXPECT_TRUE(main->isVisible()) << w.way;
    ASSERT_EQ(host_.Documents().size(), 1u);
    EXPECT_TRUE(d.modified);
  }
}

// File > Close asks about unsaved changes; a document saved as the host's own file is saved
// there again without a dialog.
TEST_F(HostWindowTest, CloseAsksBeforeChangesAreLost) {
  host::HostWindow window(host_);
  host::Document& d = host_.NewDocument(40, 30);
  window.CloseCommand();  // unchanged: closes at once
  EXPECT_TRUE(host_.Documents().empty());
  EXPECT_TRUE(rt_.messages.shown.empty());

  host::Document& e = host_.NewDocument(40, 30);
  ASSERT_TRUE(window.AddTextLayer(Text("Name", "Jane")));
  const auto* main = static_cast<QMainWindow*>(window.Widget());
  EXPECT_EQ(main->windowTitle(), QStringLiteral("Untitled-2[*] — Image Host"));
  EXPECT_TRUE(main->isWindowModified());
  rt_.messages.answers = {"Cancel"};
  window.CloseCommand();
  EXPECT_EQ(host_.Front(), &e);
  rt_.files.answers = {TempPath("template.psd")};
  ASSERT_TRUE(window.SaveAsCommand());
  EXPECT_FALSE(main->isWindowModified());
  EXPECT_EQ(main->windowTitle(), QStringLiteral("template.psd[*] — Image Host"));
  window.RenameLayer(1, "Title");
  rt_.messages.answers = {"Save"};
  window.CloseCommand();  // saved again in its own file, no dialog
  EXPECT_TRUE(host_.Documents().empty());
  EXPECT_EQ(rt_.files.asked.size(), 1u);
  host::Document* back = host_.Open(TempPath("template.psd"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->layers[1].name, "Title");
  EXPECT_FALSE(back->modified);
  (void)d;
}

// Save As with a name that holds quotes writes a file of exactly that name, through the
// desktop's own save dialog.
TEST_F(HostWindowTest, SaveAsKeepsANameWithQuotesWhole) {
  host::HostWindow window(host_);
  host::Document& d = host_.NewDocument(40, 30);
  const std::string name = "my title '\xC3\xA9' \"quoted\" & more";
  d.name = name;
  platform::FileDialogService* fake = platform::SetFileDialogService(nullptr);
  QString offered;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    offered = edit->text();
    dialog->setDirectory(tmp_.path());
    edit->setText(offered);  // the user takes the name offered
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const bool saved = window.SaveAsCommand();
  platform::SetFileDialogService(fake);
  EXPECT_EQ(offered.toStdString(), name + ".psd");
  ASSERT_TRUE(saved);
  EXPECT_EQ(d.name, name + ".psd");
  EXPECT_EQ(d.path, TempPath(name + ".psd"));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(TempPath(name + ".psd"))));
}

// Save As writes the host's PSD, so the file it writes is named as one: any other extension
// typed gets ".psd" after it, and a file already under that name is replaced only when the user
// says so.
TEST_F(HostWindowTest, SaveAsNamesWhatItWritesAPsd) {
  host::HostWindow window(host_);
  host::Document& d = host_.NewDocument(40, 30);
  const auto isPsd = [](const std::string& path) {
    std::string head(4, '\0');
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    return head == "8BPS";
  };
  struct Case {
    std::string typed, written;
  };
  for (const Case& c : {Case{"m.png", "m.png.psd"}, Case{"plain", "plain.psd"},
                        Case{"Title.PSD", "Title.PSD"}, Case{"a.psd.jpg", "a.psd.jpg.psd"}}) {
    rt_.files.answers = {TempPath(c.typed)};
    ASSERT_TRUE(window.SaveAsCommand()) << c.typed;
    EXPECT_EQ(d.path, TempPath(c.written));
    EXPECT_EQ(d.name, c.written);
    EXPECT_TRUE(isPsd(TempPath(c.written))) << c.written;
    if (c.typed != c.written) {
      EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(TempPath(c.typed))));
    }
  }
  EXPECT_TRUE(rt_.messages.shown.empty());

  // "m.png.psd" is there now: the user is asked before it is replaced.
  std::FILE* f = std::fopen(TempPath("m.png.psd").c_str(), "wb");
  std::fputs("mine", f);
  std::fclose(f);
  rt_.files.answers = {TempPath("m.png")};
  rt_.messages.answers = {"Cancel"};
  EXPECT_FALSE(window.SaveAsCommand());
  ASSERT_EQ(rt_.messages.shown.size(), 1u);
  EXPECT_EQ(rt_.messages.shown[0].text,
            "\"m.png.psd\" already exists.  Do you want to replace it?");
  EXPECT_EQ(rt_.messages.shown[0].buttons, (std::vector<std::string>{"Replace", "Cancel"}));
  EXPECT_EQ(rt_.messages.shown[0].process, "8BIM");
  EXPECT_FALSE(isPsd(TempPath("m.png.psd")));
  rt_.files.answers = {TempPath("m.png")};
  rt_.messages.answers = {"Replace"};
  EXPECT_TRUE(window.SaveAsCommand());
  EXPECT_TRUE(isPsd(TempPath("m.png.psd")));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(TempPath("m.png"))));
}

// Through the desktop's own save dialog, typing the name of a file that is there ("m2.png")
// asks nothing about it, since "m2.png.psd" is what is written: the one question, where there
// is one, names that file. A name that is too long once ".psd" is added says so.
TEST_F(HostWindowTest, SaveAsAsksOnceAboutTheFileItWrites) {
  host::HostWindow window(host_);
  host_.NewDocument(40, 30);
  std::ofstream(TempPath("m2.png")) << "a picture of the user's";
  platform::FileDialogService* fake = platform::SetFileDialogService(nullptr);
  std::vector<std::string> dialogAsked;  // what the save dialog itself asked
  const auto typeAndSave = [&](const std::string& typed) {
    QTimer::singleShot(0, [&, typed] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      // As the user picks the file in the list, or types its name.
      dialog->selectFile(QString::fromStdString(TempPath(typed)));
      // A question of the dialog's own comes up inside accept(): noted, and answered Yes.
      QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          dialogAsked.push_back(box->text().toStdString());
          box->button(QMessageBox::Yes)->click();
        }
      });
      QMetaObject::invokeMethod(dialog, "accept");
    });
    return window.SaveAsCommand();
  };
  EXPECT_TRUE(typeAndSave("m2.png"));
  EXPECT_TRUE(dialogAsked.empty()) << dialogAsked.front();
  EXPECT_TRUE(rt_.messages.shown.empty());
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(TempPath("m2.png.psd"))));
  // Now that "m2.png.psd" is there: one question, about it.
  rt_.messages.answers = {"Cancel"};
  EXPECT_FALSE(typeAndSave("m2.png"));
  platform::SetFileDialogService(fake);
  EXPECT_TRUE(dialogAsked.empty()) << dialogAsked.front();
  ASSERT_EQ(rt_.messages.Texts(),
            std::vector<std::string>{"\"m2.png.psd\" already exists.  Do you want to replace it?"});
  std::ifstream kept(TempPath("m2.png"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "a picture of the user's");

  // 255 bytes is the longest name; with ".psd" it is 259.
  rt_.messages.shown.clear();
  const std::string longest(255, 'n');
  rt_.files.answers = {TempPath(longest)};
  EXPECT_FALSE(window.SaveAsCommand());
  EXPECT_EQ(rt_.messages.Texts(),
            std::vector<std::string>{"The name is too long once \".psd\" is added: \"" + longest +
                                     ".psd\" has 259 bytes, and a file name may have at most "
                                     "255.  Please choose a shorter name."});
}

// Save As, also when quitting asks for it, proposes the document's own folder; a new document
// the folder last saved into.
TEST_F(HostWindowTest, SaveAsStartsInTheDocumentsFolder) {
  host::HostWindow window(host_);
  ASSERT_TRUE(QDir(tmp_.path()).mkpath("photos"));
  const std::string photos = TempPath("photos/");
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(Qt::blue);
  ASSERT_TRUE(img.save(QString::fromStdString(photos + "beach.jpg")));
  host::Document* beach = host_.Open(photos + "beach.jpg");
  ASSERT_NE(beach, nullptr);
  beach->modified = true;

  rt_.messages.answers = {"Save"};
  EXPECT_FALSE(window.ConfirmQuit());  // Save As... cancelled
  ASSERT_EQ(rt_.files.asked.size(), 1u);
  EXPECT_EQ(rt_.files.asked[0].folder, photos);
  EXPECT_EQ(rt_.files.asked[0].defaultName, "beach.psd");

  rt_.files.answers = {TempPath("beach.psd")};
  ASSERT_TRUE(window.SaveAsCommand());
  EXPECT_EQ(rt_.files.asked[1].folder, photos);
  host_.NewDocument(40, 30);
  window.SaveAsCommand();
  EXPECT_EQ(rt_.files.asked[2].folder, TempPath(""));

  // The desktop's own dialog opens there.
  host_.BringToFront(beach);
  beach->path = photos + "beach.jpg";
  platform::FileDialogService* fake = platform::SetFileDialogService(nullptr);
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = dialog->directory().absolutePath();
    dialog->reject();
  });
  window.SaveAsCommand();
  platform::SetFileDialogService(fake);
  EXPECT_EQ(shown.toStdString() + "/", photos);
}

TEST_F(HostWindowTest, CommandsUseTheHostsDialogsAndSayWhatFailed) {
  host::HostWindow window(host_);
  // No document: nothing to put a layer on.
  EXPECT_FALSE(window.AddTextLayer({}));
  ASSERT_EQ(rt_.messages.shown.size(), 1u);
  EXPECT_EQ(rt_.messages.shown[0].text, "There is no document open.");
  EXPECT_EQ(rt_.messages.shown[0].process, "8BIM");

  // Open... with a file that is no picture.
  const std::string bad = TempPath("notes.png");
  FILE* f = std::fopen(bad.c_str(), "w");
  std::fputs("not a picture", f);
  std::fclose(f);
  rt_.files.answers = {bad};
  window.OpenCommand();
  EXPECT_EQ(host_.Front(), nullptr);
  ASSERT_EQ(rt_.messages.shown.size(), 2u);
  EXPECT_EQ(rt_.messages.shown[1].text, "\"" + bad + "\" is not a picture the host can read.");

  // Open... with a picture.
  const std::string good = TempPath("still.png");
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(QString::fromStdString(good)));
  rt_.files.answers = {good};
  window.OpenCommand();
  ASSERT_NE(host_.Front(), nullptr);
  EXPECT_EQ(host_.Front()->width, 64);
  EXPECT_EQ(rt_.files.asked.back().process, "8BIM");

  // Save As... into a folder that does not exist: the host's error text, the document unsaved.
  rt_.files.answers = {TempPath("missing/still.psd")};
  window.SaveAsCommand();
  EXPECT_EQ(rt_.files.asked.back().defaultName, "still.psd");
  ASSERT_EQ(rt_.messages.shown.size(), 3u);
  EXPECT_FALSE(rt_.messages.shown[2].text.empty());
  EXPECT_EQ(host_.Front()->path, good);

  // A cancelled dialog does nothing; Close closes the front document.
  window.SaveAsCommand();
  EXPECT_EQ(rt_.messages.shown.size(), 3u);
  window.CloseCommand();
  EXPECT_EQ(host_.Front(), nullptr);
}

// After New Image the photo opened before is behind it; the Window menu brings it forward, and
// the palette's tools (scripts on the front document) then work on it.
TEST_F(HostWindowTest, TheWindowMenuBringsADocumentBehindToTheFront) {
  host::HostWindow window(host_);
  const std::string photo = TempPath("photo & more.png");
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(QString::fromStdString(photo)));
  host::Document* opened = host_.Open(photo);
  ASSERT_NE(opened, nullptr);
  host::Document& made = host_.NewDocument(720, 486, 0.9);
  auto* menu = window.Widget()->findChild<QMenu*>(QStringLiteral("windowMenu"));
  ASSERT_NE(menu, nullptr);
  // The entries as the user sees them when the menu opens: name, and "*" for the ticked one.
  auto entries = [menu] {
    emit menu->aboutToShow();
    std::vector<std::string> rows;
    for (QAction* a : menu->actions())
      rows.push_back(a->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString() +
                     (a->isChecked() ? " *" : ""));
    return rows;
  };
  EXPECT_EQ(entries(), (Rows{"photo & more.png", "Untitled-1 *"}));

  menu->actions().front()->trigger();
  EXPECT_EQ(host_.Front(), opened);
  EXPECT_EQ(window.Widget()->windowTitle(), QStringLiteral("photo & more.png[*] — Image Host"));
  // The order stays the order of opening; the tick follows the front.
  EXPECT_EQ(entries(), (Rows{"photo & more.png *", "Untitled-1"}));

  mkalpha({});
  EXPECT_TRUE(opened->alpha.has_value());
  EXPECT_FALSE(made.alpha.has_value());

  rt_.messages.answers = {"Don't Save"};  // the alpha channel changed it
  window.CloseCommand();
  EXPECT_EQ(entries(), Rows{"Untitled-1 *"});
  window.CloseCommand();
  const std::vector<std::string> none = entries();
  ASSERT_EQ(none.size(), 1u);
  EXPECT_FALSE(menu->actions().front()->isEnabled());
}

// Documents of one name are told apart by their folder, and one file opened twice by a number;
// unsaved changes are marked as in the title bar.
TEST(WindowMenuEntriesTest, SameNamesAreToldApartAndUnsavedChangesMarked) {
  auto doc = [](const std::string& name, const std::string& path, bool modified) {
    auto d = std::make_unique<host::Document>();
    d->name = name;
    d->path = path;
    d->modified = modified;
    return d;
  };
  std::vector<std::unique_ptr<host::Document>> owned;
  owned.push_back(doc("stripes.png", "/srv/shows/a/stripes.png", false));
  owned.push_back(doc("Untitled-1", "", true));
  owned.push_back(doc("stripes.png", "/srv/shows/b/stripes.png", true));
  owned.push_back(doc("logo.png", "/srv/shows/a/logo.png", true));
  owned.push_back(doc("stripes.png", "/srv/shows/a/stripes.png", false));
  owned.push_back(doc("Untitled-1", "", false));
  std::vector<host::Document*> docs;
  for (const auto& d : owned) docs.push_back(d.get());
  EXPECT_EQ(host::WindowMenuEntries(docs),
            (Rows{"stripes.png — /srv/shows/a/", "Untitled-1*", "stripes.png* — /srv/shows/b/",
                  "logo.png*", "stripes.png — /srv/shows/a/ (2)", "Untitled-1 (2)"}));
}

TEST_F(HostWindowTest, ViewShowsTheDocumentAtItsPixelAspectWithItsGuides) {
  host::HostWindow window(host_);
  window.Widget()->resize(850, 440);
  host::Document& doc = host_.NewDocument(100, 100, 2.0);  // shown twice as wide as high
  doc.guides.push_back({true, 40, 40, 20, 20, 0, 0, 255, 100});
  host_.NotifyChanged();
  window.BringForward();
  const QImage shot = window.Widget()->findChild<QWidget*>("documentView")->grab().toImage();
  // Measure the white document across the middle row and down the left quarter's column.
  int left = -1, right = -1, top = -1, bottom = -1;
  const int midY = shot.height() / 2;
  for (int x = 0; x < shot.width(); ++x)
    if (shot.pixelColor(x, midY) == Qt::white) {
      if (left < 0) left = x;
      right = x;
    }
  ASSERT_GE(left, 0);
  const int colX = left + (right - left) / 8;
  for (int y = 0; y < shot.height(); ++y)
    if (shot.pixelColor(colX, y) == Qt::white) {
      if (top < 0) top = y;
      bottom = y;
    }
  const double shownWidth = right - left + 1, shownHeight = bottom - top + 1;
  EXPECT_NEAR(shownWidth / shownHeight, 2.0, 0.05);
  // The filled guide in the middle of the document.
  EXPECT_EQ(shot.pixelColor(left + static_cast<int>(shownWidth / 2),
                            top + static_cast<int>(shownHeight / 2)),
            QColor(0, 0, 255));
}

TEST_F(HostWindowTest, ThinGuidesStillShowWhenTheDocumentIsScaledDown) {
  host::HostWindow window(host_);
  window.Widget()->resize(750, 440);
  host::Document& doc = host_.NewDocument(1920, 1080);
  doc.guides.push_back({true, 0, 540, 1920, 1, 0, 0, 255, 100});  // one-pixel line across
  host_.NotifyChanged();
  window.BringForward();
  const QImage shot = window.Widget()->findChild<QWidget*>("documentView")->grab().toImage();
  // Down the middle column, the line must show as at least one blue screen pixel.
  int blue = 0;
  for (int y = 0; y < shot.height(); ++y)
    if (shot.pixelColor(shot.width() / 2, y) == QColor(0, 0, 255)) ++blue;
  EXPECT_GE(blue, 1);
}

}  // namespace
