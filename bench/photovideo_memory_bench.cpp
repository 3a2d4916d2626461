// Photo-Video's memory in one session, in this process, as the program's own folder runs drive
// the image host:
//
//  - five folder runs of 200 HD photos (1920 x 1080) one after another: the resident memory
//    before the first and after each; after the first (which starts the engine and loads its
//    libraries) the runs should leave it where it was;
//  - a folder of four 16384 x 16384 JPEGs of a few MB each, converted with the photos strictly
//    one after another (nothing read ahead) and as a user's run converts them (reading ahead):
//    the peak resident memory of each, which should differ by no more than the read-ahead
//    budget.
//
// Memory is the process's own count (/proc/self/status: VmRSS, and VmHWM reset before each
// folder of large pictures).
//
//   photovideo_memory_bench [PHOTOS] [RUNS]
#include <stdlib.h>
// Before Qt, which makes a keyword of `signals`, a name in GLib's headers.
#include <vips/vips8>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/decode_ahead.h"
#include "host/image_host.h"
#include "photovideo/runs.h"
#include "platform/script_runtime.h"
#include "platform/test_services.h"

namespace {

namespace fs = std::filesystem;

// A count of /proc/self/status in MB ("VmRSS:", "VmHWM:").
double StatusMb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == key) {
      long kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
  return 0;
}

// Starts the peak (VmHWM) again from the memory in use now.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Copies the photo under `count` names into the folder.
void Copies(const std::string& photo, const std::string& folder, int count) {
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/photo-%03d.jpg", i);
    fs::copy_file(photo, folder + name);
  }
}

// A 16384 x 16384 colour JPEG of a few MB: two gradients, a little noise.
void WriteLargePhoto(const std::string& path) {
  const int n = 16384;
  const vips::VImage xy = vips::VImage::xyz(n, n);
  const vips::VImage x = xy[0] * (255.0 / n), y = xy[1] * (255.0 / n);
  const vips::VImage noise =
      vips::VImage::gaussnoise(n, n, vips::VImage::option()->set("sigma", 1.0)->set("mean", 0.0));
  (vips::VImage::bandjoin({x, y, (x + y) * 0.5}) + noise)
      .cast(VIPS_FORMAT_UCHAR)
      .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
      .jpegsave(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int photos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  std::string tmpl = (fs::temp_directory_path() / "vexmoor-p2v-memory-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = tmpl, hd = dir + "/hd", large = dir + "/16k", out = dir + "/frames";
  fs::create_directories(out);

  std::printf("making %d photos of 1920 x 1080...\n", photos);
  if (std::system(("/usr/bin/convert -size 1920x1080 plasma:fractal -blur 0x1 -quality 92 '" + dir +
                   "/hd.jpg'")
                      .c_str()) != 0) {
    std::fprintf(stderr, "convert failed\n");
    return 1;
  }
  Copies(dir + "/hd.jpg", hd, photos);

  // The program's folder run: HD1080, square pixels, a dark blue border.
  platform::FakeRuntime desktop;  // message boxes answered, no keys down
  host::ImageHost host;
  host.SetLogSink([](const std::string&) {});
  platform::ScriptEngine* previous = platform::SetScriptEngine(&host);
  const p2v::Settings settings{"HD1080", "square", "20", p2v::ColourOf(16, 32, 96), false};
  const int readAhead = host.ReadAheadDepth();
  auto run = [&](const std::string& folder, int files) {
    fs::remove_all(out);
    fs::create_directories(out);
    const bool ran = p2v::Run([&] { return settings; }, {true, false, folder, out});
    size_t written = 0;
    for (const auto& e : fs::directory_iterator(out)) written += e.is_regular_file();
    if (!ran || !desktop.messages.Texts().empty() || written != size_t(files) ||
        !host.Documents().empty()) {
      std::fprintf(stderr, "the folder run did not convert every photo\n");
      std::exit(1);
    }
  };

  const double before = StatusMb("VmRSS:");
  std::vector<double> after;
  std::printf("\n%d folder runs of %d photos of 1920 x 1080, up to %d read ahead:\n", runs, photos,
              readAhead);
  std::printf("  before the first:  %7.1f MB\n", before);
  for (int r = 0; r < runs; ++r) {
    run(hd, photos);
    after.push_back(StatusMb("VmRSS:"));
    std::printf("  after run %d:       %7.1f MB\n", r + 1, after.back());
    std::fflush(stdout);
  }
  const auto [least, most] = std::minmax_element(after.begin() + 1, after.end());
  std::printf(
      "  the first run took %.1f MB (the engine started); the runs after it %+.1f MB "
      "in all,\n  %.1f MB between the least and the most after a run\n",
      after.front() - before, after.back() - after.front(), *most - *least);

  std::printf("\nmaking 4 JPEGs of 16384 x 16384...\n");
  std::fflush(stdout);
  fs::create_directories(large);
  WriteLargePhoto(dir + "/16k.jpg");
  Copies(dir + "/16k.jpg", large, 4);
  std::printf("  %.1f MB each\n", fs::file_size(dir + "/16k.jpg") / 1048576.0);
  const double pictureMb = 16384.0 * 16384 * 4 / 1048576;
  double peak[2] = {};
  for (const int depth : {0, readAhead}) {
    host.SetReadAheadDepth(depth);
    const double start = StatusMb("VmRSS:");
    ResetPeak();
    run(large, 4);
    const double top = StatusMb("VmHWM:") - start;
    peak[depth != 0] = top;
    std::printf("  %-36s peak %7.1f MB above its start, %.2f pictures; after it %+.1f MB\n",
                depth ? "reading ahead:" : "one photo after another:", top, top / pictureMb,
                StatusMb("VmRSS:") - start);
    std::fflush(stdout);
  }
  const double budgetMb = host::kReadAheadBytes / 1048576.0;
  std::printf("  reading ahead took %+.1f MB over one after another (budget %.0f MB): %s\n",
              peak[1] - peak[0], budgetMb, peak[1] - peak[0] <= budgetMb ? "within" : "OVER");

  platform::SetScriptEngine(previous);
  fs::remove_all(dir);
  return 0;
}
