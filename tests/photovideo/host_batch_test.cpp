// A folder run against the real image host: real picture files of several sizes, shapes and
// types in, video frames out, read back by the host.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/image_host.h"
#include "photovideo/runs.h"
#include "platform/script_runtime.h"
#include "platform/test_services.h"
#include "scripts/bridge.h"

namespace {

namespace fs = std::filesystem;

class PhotoVideoHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::SetScriptEngine(&host_);
    host_.SetLogSink([](const std::string&) {});
    root_ = tmp_.path().toStdString();
    fs::create_directories(root_ + "/photos/trip");
    fs::create_directories(root_ + "/frames");
  }
  void TearDown() override { platform::SetScriptEngine(previous_); }

  // A picture file in one colour, written by the host as the type its name asks for.
  void Photo(const std::string& rel, int w, int h, host::Pixel colour) {
    host::Document& d = host_.NewDocument(w, h);
    d.layers[0].pixels = host::Raster(w, h, colour);
    closewithsave({root_ + "/photos/" + rel});
  }
  static bool Near(host::Pixel p, host::Pixel q) {
    return std::abs(p.r - q.r) < 12 && std::abs(p.g - q.g) < 12 && std::abs(p.b - q.b) < 12;
  }

  platform::FakeRuntime rt_;
  host::ImageHost host_;
  QTemporaryDir tmp_;
  std::string root_;
  platform::ScriptEngine* previous_ = nullptr;
};

TEST_F(PhotoVideoHostTest, PhotosOfEveryShapeBecomeFramesWithTheirBorder) {
  const host::Pixel green{40, 200, 60, 255}, red{255, 0, 0, 255};
  Photo("wide.jpg", 900, 600, green);
  Photo("tall.png", 300, 800, green);
  Photo("square.tif", 500, 500, green);
  Photo("trip/panorama.jpg", 1200, 300, green);
  std::ofstream(root_ + "/photos/notes.txt") << "not a picture";
  std::ofstream(root_ + "/photos/.cache") << "invisible";
  host::Document& mine = host_.NewDocument(100, 100);  // the user's own work stays in front

  p2v::Settings settings{"HD720", "square", "10", p2v::ColourOf(255, 0, 0), false};
  EXPECT_TRUE(
      p2v::Run([&] { return settings; }, {true, true, root_ + "/photos", root_ + "/frames"}));

  EXPECT_EQ(rt_.messages.Texts(),
            std::vector<std::string>{std::string(p2v::kSkippedHeading) +
                                     "\rnotes.txt: it is not a picture the host can read."});
  ASSERT_EQ(host_.Documents().size(), 1u);
  EXPECT_EQ(host_.Front(), &mine);
  EXPECT_EQ(mine.width, 100);

  // Each frame: 1280 x 720, the border red, the picture fitted whole and centred inside it.
  struct Expect {
    const char* name;
    int pictureLeft;  // the first column of picture on the middle row
  };
  const Expect frames[] = {
      {"wide.jpg", 115},     // 1050 x 700 in the 1260 x 700 area
      {"tall.png", 509},     // 262 x 700
      {"square.tif", 290},   // 700 x 700
      {"panorama.jpg", 10},  // 1260 x 315
  };
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(root_ + "/frames"))
    written.push_back(e.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written,
            (std::vector<std::string>{"panorama.jpg", "square.tif", "tall.png", "wide.jpg"}));
  for (const Expect& f : frames) {
    host::Document* frame = host_.Open(root_ + "/frames/" + f.name);
    ASSERT_NE(frame, nullptr) << f.name;
    EXPECT_EQ(frame->width, 1280) << f.name;
    EXPECT_EQ(frame->height, 720) << f.name;
    const host::Raster& px = frame->layers[0].pixels;
    EXPECT_TRUE(Near(px.at(0, 0), red)) << f.name;
    EXPECT_TRUE(Near(px.at(640, 5), red)) << f.name;
    EXPECT_TRUE(Near(px.at(f.pictureLeft - 3, 360), red)) << f.name;
    EXPECT_TRUE(Near(px.at(f.pictureLeft + 3, 360), green)) << f.name;
    EXPECT_TRUE(Near(px.at(640, 360), green)) << f.name;
    host_.Close(frame);
  }
}

TEST_F(PhotoVideoHostTest, CreateAlphaSavesTheAlphaWhereTheTypeHoldsOne) {
  Photo("a.png", 400, 300, host::Pixel{0, 0, 255, 255});
  Photo("b.tga", 400, 300, host::Pixel{0, 0, 255, 255});
  p2v::Settings settings{"PAL", "non", "20", 0, true};
  EXPECT_TRUE(
      p2v::Run([&] { return settings; }, {true, false, root_ + "/photos", root_ + "/frames"}));
  EXPECT_TRUE(rt_.messages.Texts().empty());
  for (const char* name : {"a.png", "b.tga"}) {
    host::Document* frame = host_.Open(root_ + "/frames/" + name);
    ASSERT_NE(frame, nullptr) << name;
    EXPECT_EQ(frame->width, 720) << name;
    EXPECT_EQ(frame->height, 576) << name;
    // Read back as one layer, the file's alpha as the layer's transparency.
    const host::Raster& px = frame->layers[0].pixels;
    EXPECT_EQ(px.at(0, 0).a, 0) << name;        // the border
    EXPECT_EQ(px.at(360, 288).a, 255) << name;  // the picture
    host_.Close(frame);
  }
}

// Items the host cannot open or save: each is named with the host's own reason, on a line of its
// own, and nothing a failed item opened is left in the host, where a save at quit would put the
// converted frame over the original.
TEST_F(PhotoVideoHostTest, AFailedItemLeavesNothingOpenAndItsOriginalUntouched) {
  host::Document& layered = host_.NewDocument(800, 600);
  layered.layers.push_back(host::Layer{});
  layered.layers[1].name = "Art";
  layered.layers[1].pixels = host::Raster(800, 600, host::Pixel{200, 30, 30, 255});
  closewithsave({root_ + "/photos/keep.psd"});
  Photo("photo.jpg", 300, 200, host::Pixel{40, 200, 60, 255});
  Photo("damaged.png", 300, 200, host::Pixel{40, 200, 60, 255});
  fs::resize_file(root_ + "/photos/damaged.png", 100);
  std::ofstream(root_ + "/photos/notes.txt") << "not a picture";
  std::ofstream(root_ + "/photos/line\nbreak.txt") << "not a picture";
  fs::create_directory(root_ + "/frames/keep.psd");  // the output path is taken by a folder
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string original = bytes(root_ + "/photos/keep.psd");
  host::Document& mine = host_.NewDocument(100, 100);

  p2v::Settings settings{"D1", "non", "0", 0, false};
  EXPECT_TRUE(
      p2v::Run([&] { return settings; }, {true, false, root_ + "/photos", root_ + "/frames"}));

  ASSERT_EQ(host_.Documents().size(), 1u);
  EXPECT_EQ(host_.Front(), &mine);
  EXPECT_EQ(bytes(root_ + "/photos/keep.psd"), original);
  EXPECT_TRUE(fs::is_directory(root_ + "/frames/keep.psd"));
  EXPECT_TRUE(fs::is_regular_file(root_ + "/frames/photo.jpg"));
  EXPECT_EQ(rt_.messages.Texts(),
            std::vector<std::string>{std::string(p2v::kSkippedHeading) +
                                     "\rnotes.txt: it is not a picture the host can read."
                                     "\rline\\nbreak.txt: it is not a picture the host can read."
                                     "\rkeep.psd: \"" +
                                     root_ +
                                     "/frames/keep.psd\" is a folder, not a file."
                                     "\rdamaged.png: it is damaged or incomplete."});
}

}  // namespace
