// A folder run against the real image host: real picture files of several sizes, shapes and
// types in, video frames out, read back by the host.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <vips/vips.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "host/decode_ahead.h"
#include "host/engine.h"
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

  // A photo with detail everywhere, in the colour's shades, written by the host as a JPEG.
  void DetailedPhoto(const std::string& rel, host::Pixel colour) {
    host::Document& d = host_.NewDocument(900, 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 900; ++x) {
        const int shade = (x * 7 + y * 13 + (x * y) % 31) % 96;
        d.layers[0].pixels.at(x, y) =
            host::Pixel{static_cast<uint8_t>(colour.r * 5 / 8 + shade),
                        static_cast<uint8_t>(colour.g * 5 / 8 + shade),
                        static_cast<uint8_t>(colour.b * 5 / 8 + shade), 255};
      }
    closewithsave({root_ + "/photos/" + rel});
  }
  // A picture file in one colour, written by the host as the type its name asks for.
  void Photo(const std::string& rel, int w, int h, host::Pixel colour) {
    host::Document& d = host_.NewDocument(w, h);
    d.layers[0].pixels = host::Raster(w, h, colour);
    closewithsave({root_ + "/photos/" + rel});
  }
  static bool Near(host::Pixel p, host::Pixel q) {
    return std::abs(p.r - q.r) < 12 && std::abs(p.g - q.g) < 12 && std::abs(p.b - q.b) < 12;
  }

  // The files of a folder, each with its bytes.
  static std::map<std::string, std::string> Contents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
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

// What happens in a folder, as the system tells it: a name made ("made .x"), and a name
// taken by a file renamed into place ("written a.jpg"), in order.
class FolderEvents {
 public:
  explicit FolderEvents(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~FolderEvents() { close(fd_); }
  std::vector<std::string> Take() {
    std::vector<std::string> events;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* p = buffer; p < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        events.push_back(std::string(e->mask & IN_MOVED_TO ? "written " : "made ") + e->name);
        p += sizeof(inotify_event) + e->len;
      }
    return events;
  }
  std::vector<std::string> Written() {
    std::vector<std::string> names;
    for (const std::string& e : Take())
      if (e.rfind("written ", 0) == 0) names.push_back(e.substr(8));
    return names;
  }

 private:
  int fd_;
};

// The photos after the one being written are converted on the host's threads meanwhile; what
// the run writes stays what it writes one photo at a time: the same files, byte for byte, in the
// same order, the same-named photo of a sub-folder replaced by the one converted after it.
TEST_F(PhotoVideoHostTest, ConvertingAheadWritesWhatOnePhotoAtATimeWrites) {
  const host::Pixel red{230, 40, 40, 255}, blue{40, 40, 230, 255}, grey{128, 128, 128, 255};
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) DetailedPhoto(name, grey);
  DetailedPhoto("trip/a.jpg", red);  // converted before the top folder's a.jpg, written last
  DetailedPhoto("trip/f.jpg", grey);
  fs::create_directories(root_ + "/photos/trip/deeper");
  DetailedPhoto("trip/deeper/g.jpg", blue);
  std::ofstream(root_ + "/photos/notes.txt") << "not a picture";
  ASSERT_GE(host::DecodeAhead::MachineDepth(), 2);
  host::engine::Get().Start();
  const int engineThreads = vips_concurrency_get();

  const p2v::Settings settings[] = {{"HD720", "square", "10", p2v::ColourOf(255, 0, 0), false},
                                    {"PAL", "non", "3", p2v::ColourOf(0, 90, 0), true}};
  for (const p2v::Settings& s : settings) {
    std::vector<std::string> written[2], messages[2];
    std::map<std::string, std::string> files[2];
    for (const int depth : {0, host::DecodeAhead::MachineDepth()}) {
      const std::string out = root_ + (depth ? "/ahead" : "/one-by-one");
      fs::create_directories(out);
      FolderEvents events(out);
      host_.SetReadAheadDepth(depth);
      EXPECT_TRUE(p2v::Run([&] { return s; }, {true, true, root_ + "/photos", out}));
      written[depth != 0] = events.Written();
      messages[depth != 0] = rt_.messages.Texts();
      rt_.messages.shown.clear();
      files[depth != 0] = Contents(out);
      EXPECT_TRUE(host_.Documents().empty());
      // Whatever was shared out while converting ahead, the engine's later work has every core.
      EXPECT_EQ(vips_concurrency_get(), engineThreads) << s.format << " at depth " << depth;
      fs::remove_all(out);
    }
    EXPECT_EQ(written[0], (std::vector<std::string>{"f.jpg", "g.jpg", "a.jpg", "e.jpg", "d.jpg",
                                                    "c.jpg", "b.jpg", "a.jpg"}))
        << s.format;
    EXPECT_EQ(written[1], written[0]) << s.format;
    EXPECT_EQ(messages[1], messages[0]) << s.format;
    EXPECT_EQ(files[1].size(), 7u) << s.format;
    EXPECT_TRUE(files[1] == files[0]) << s.format;  // byte for byte
  }
}

// A photo the engine would first shrink by whole blocks of pixels to fit its frame (a side
// coming to a quarter or less) is only decoded ahead, and the engine keeps its threads for its
// conversion when it opens: on a thread of its own the engine evaluates that shrink many times
// over, and a D1 run converting ahead took two and a half times as long as one photo after
// another. A photo just above a quarter is still converted ahead.
TEST_F(PhotoVideoHostTest, PhotosShrunkToAQuarterOrLessAreOnlyDecodedAhead) {
  host::engine::Get().Start();
  const int engineThreads = vips_concurrency_get();
  const p2v::Settings d1{"D1", "non", "0", 0, false};
  // D1 is 486 rows high: a square photo of 4 x 486 rows comes to a quarter.
  const struct {
    int side;
    bool converted;
  } cases[] = {{1943, true}, {1944, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    const std::string name = std::to_string(c.side) + ".jpg", path = root_ + "/photos/" + name;
    Photo(name, c.side, c.side, host::Pixel{90, 140, 200, 255});
    host::DecodeAhead ahead(2);
    ahead.Expect({platform::ComingFile(
        path, {scripts::RunOf(scripts::FindByName("photovideo")->number, scripts::Kind::Procedure,
                              p2v::ConversionParams(d1)),
               scripts::RunOf(scripts::FindByName("closewithsave")->number,
                              scripts::Kind::Procedure, {root_ + "/frames/" + name})})});
    EXPECT_EQ(vips_concurrency_get() == engineThreads, !c.converted);
    const std::optional<host::Ahead> taken = ahead.Take(path);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->picture.pixels.width(), c.side);
    EXPECT_EQ(taken->frame.has_value(), c.converted);
    EXPECT_EQ(vips_concurrency_get(), engineThreads);
  }
}

// What was made ahead stands in for a script only when that script comes next, with the same
// parameters, on the photo just opened: otherwise the scripts do their own work.
TEST_F(PhotoVideoHostTest, WorkAheadIsUsedOnlyForTheScriptsItWasMadeFor) {
  DetailedPhoto("a.jpg", host::Pixel{200, 120, 40, 255});
  const std::string photo = root_ + "/photos/a.jpg", out = root_ + "/frames/";
  const p2v::Settings hd{"HD720", "square", "10", 0, false}, pal{"PAL", "non", "30", 255, false};
  auto told = [&](const p2v::Settings& s, const std::string& target) {
    return platform::ComingFile(
        photo, {scripts::RunOf(scripts::FindByName("photovideo")->number, scripts::Kind::Procedure,
                               p2v::ConversionParams(s)),
                scripts::RunOf(scripts::FindByName("closewithsave")->number,
                               scripts::Kind::Procedure, {target})});
  };
  auto convert = [&](const p2v::Settings& s, const std::string& target, bool blur) {
    opendoc({photo});
    if (blur) ::blur({"3"});
    photovideo(p2v::ConversionParams(s));
    closewithsave({target});
    ASSERT_TRUE(host_.Documents().empty());
  };
  struct Case {
    const char* what;
    p2v::Settings said, done;
    const char* saidName;
    const char* doneName;
    bool blur;  // a script comes between the opening and the conversion
  };
  const Case cases[] = {
      {"as said", hd, hd, "x.jpg", "x.jpg", false},
      {"another conversion", hd, pal, "x.jpg", "x.jpg", false},
      {"another file type", hd, hd, "x.jpg", "x.png", false},
      {"another script first", hd, hd, "x.jpg", "x.jpg", true},
  };
  for (const Case& c : cases) {
    host_.SetReadAheadDepth(0);
    convert(c.done, out + "alone-" + c.doneName, c.blur);
    host_.SetReadAheadDepth(2);
    host_.ReadAhead({told(c.said, out + c.saidName)});
    convert(c.done, out + c.doneName, c.blur);
    host_.ReadAhead({});
    const auto files = Contents(root_ + "/frames");
    ASSERT_EQ(files.size(), 2u) << c.what;
    EXPECT_TRUE(files.at(c.doneName) == files.at(std::string("alone-") + c.doneName)) << c.what;
    fs::remove_all(root_ + "/frames");
    fs::create_directories(root_ + "/frames");
  }
}

// Esc seen before an item ends the run there: the photos converted ahead for the items after it
// are let go, and nothing of theirs reaches the destination, not even a temporary file.
TEST_F(PhotoVideoHostTest, EscWritesNothingPastTheItemWhereItWasSeen) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg", "g.jpg"})
    DetailedPhoto(name, host::Pixel{90, 160, 200, 255});
  int saved = 0;
  const int observer = platform::AddScriptObserver([&](const platform::ScriptRecord& r) {
    if (r.run.number == scripts::FindByName("closewithsave")->number && ++saved == 2)
      rt_.keyboard.Press({platform::key::kEscape});
  });
  FolderEvents events(root_ + "/frames");
  p2v::Settings settings{"HD1080", "square", "20", 0, false};
  EXPECT_TRUE(
      p2v::Run([&] { return settings; }, {true, false, root_ + "/photos", root_ + "/frames"}));
  platform::RemoveScriptObserver(observer);
  const std::vector<std::string> seen = events.Take();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1], "written g.jpg");
  EXPECT_EQ(seen[3], "written f.jpg");
  EXPECT_EQ(Contents(root_ + "/frames").size(), 2u);
  EXPECT_TRUE(host_.Documents().empty());
  EXPECT_TRUE(rt_.messages.Texts().empty());
}

}  // namespace
