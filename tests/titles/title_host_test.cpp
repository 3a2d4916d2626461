// A build against the real image host: a template with two text layers, three rows, and the
// files it writes read back as another program would.
#include <gtest/gtest.h>

#include "host/image_host.h"
#include "host/readback.h"
#include "platform/script_runtime.h"
#include "titles/launcher.h"
#include "titles/pkwaitwindow.h"
#include "titles/title_fixture.h"

namespace {

class TitleHostTest : public testing_titles::TitleTest {
 protected:
  void SetUp() override {
    TitleTest::SetUp();
    previous_ = platform::SetScriptEngine(&host_);
    host_.SetLogSink([](const std::string&) {});
  }
  void TearDown() override {
    TitleTest::TearDown();
    platform::SetScriptEngine(previous_);
  }
  // The template: a dark background, a title and a subtitle layer, saved in the folder.
  void MakeTemplate() {
    host::Document& d = host_.NewDocument(720, 540);
    for (host::Pixel& p : d.layers[0].pixels.pixels()) p = host::Pixel{20, 30, 60, 255};
    for (auto [name, size, y] : {std::tuple{"Title", 48.0, 300}, {"Subtitle", 28.0, 360}}) {
      host::Layer l;
      l.name = name;
      l.text = host::TextStyle{"", "DejaVu-Sans", size, {255, 255, 255, 255}, 60, y};
      l.pixels = host::Raster(720, 540);
      d.layers.push_back(std::move(l));
    }
    d.name = "Promo.psd";
    d.path = Folder() + d.name;
  }
  // Counts the pixels that differ between two pictures, and those that are not background in
  // a band of rows.
  static int Differing(const host::Raster& a, const host::Raster& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels().size(); ++i) n += !(a.pixels()[i] == b.pixels()[i]);
    return n;
  }
  static int Ink(const host::Raster& r, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < r.width(); ++x) n += r.at(x, y).r > 128;
    return n;
  }

  host::ImageHost host_;
  platform::ScriptEngine* previous_ = nullptr;
};

TEST_F(TitleHostTest, ThreeRowsGiveThreeFilesWhoseTextsFollowTheRows) {
  MakeTemplate();
  auto* palette = &platform::MakeWindow<platform::Window>("mainwindow");
  titles::Plinthwick(*palette);
  class plinthwickwindow* w = ExistingPlinthwickWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->layerbuttons[0]->ListCount(), 2);
  w->layerbuttons[0]->ChooseRow(w->layerbuttons[0]->List(0) == "Title" ? 0 : 1);
  w->layerbuttons[1]->ChooseRow(w->layerbuttons[1]->List(0) == "Subtitle" ? 0 : 1);
  w->AppendRows({{"Evening News", "with Ann Lee", "", "", ""},
                 {"Weather", "Sunny spells", "", "", ""},
                 {"Evening News", "with Ann Lee", "", "", ""}});
  w->pkfiletype->SetListIndex(0);    // Targa
  w->pkfileformat->SetListIndex(4);  // No Resizing
  w->sequencenames->SetValue(true);
  TheApp().alphapref = 1;
  w->pksavealpha->SetValue(true);
  w->PushButton1->Push();
  w->Timer1.Event_Action();
  EXPECT_TRUE(rt_.messages.Texts().empty());
  EXPECT_FALSE(pkwaitwindow().Visible());

  std::vector<readback::Picture> files;
  for (const char* name : {"Promo-000.tga", "Promo-001.tga", "Promo-002.tga"}) {
    files.push_back(readback::Read(Folder() + name));
    EXPECT_EQ(files.back().format, "TGA") << name;
    EXPECT_EQ(files.back().width, 720);
    EXPECT_EQ(files.back().height, 540);
    EXPECT_EQ(files.back().channels, 4);
    EXPECT_GT(Ink(files.back().pixels, 250, 310), 500) << name;  // the title is drawn
    EXPECT_GT(Ink(files.back().pixels, 330, 370), 200) << name;  // so is the subtitle
  }
  EXPECT_EQ(Differing(files[0].pixels, files[2].pixels), 0);
  EXPECT_GT(Differing(files[0].pixels, files[1].pixels), 1000);
}

}  // namespace
