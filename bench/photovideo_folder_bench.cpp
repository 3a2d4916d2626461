// A Photo-Video folder run of 50 photos of 3000 x 2000 into 1920 x 1080 frames with a border,
// through the program's own run and the image host, beside ImageMagick's mogrify doing the same
// fit-and-border on the same folder, in the same run. Prints both times and the throughput
// ratio (mogrify's time / the program's time: above 1, the program is faster).
//
//   photovideo_folder_bench [PHOTOS] [BORDER]
#include <stdlib.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "host/image_host.h"
#include "photovideo/runs.h"
#include "platform/script_runtime.h"
#include "platform/test_services.h"

namespace {

namespace fs = std::filesystem;

// ImageMagick's own commands, by their full paths: others may come first on the PATH.
const char* const kConvert = "/usr/bin/convert";
const char* const kMogrify = "/usr/bin/mogrify";

int Shell(const std::string& command) {
  return std::system(command.c_str());
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int CountFiles(const std::string& folder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.is_regular_file();
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const int photos = argc > 1 ? std::atoi(argv[1]) : 50;
  const int border = argc > 2 ? std::atoi(argv[2]) : 20;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  std::string tmpl = (fs::temp_directory_path() / "vexmoor-p2v-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = tmpl, src = dir + "/photos", ours = dir + "/ours",
                    theirs = dir + "/mogrify";
  for (const std::string& d : {src, ours, theirs}) fs::create_directories(d);

  // A photo with detail everywhere (JPEG work depends on it), copied under 50 names.
  std::printf("making %d photos of 3000 x 2000...\n", photos);
  if (Shell(std::string(kConvert) + " -size 3000x2000 plasma:fractal -blur 0x1 -quality 92 '" +
            src + "/photo-000.jpg'") != 0) {
    std::fprintf(stderr, "convert failed\n");
    return 1;
  }
  for (int i = 1; i < photos; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/photo-%03d.jpg", i);
    fs::copy_file(src + "/photo-000.jpg", src + name);
  }
  Shell("sync");

  // The program's folder run: HD1080, square pixels, a dark blue border.
  platform::FakeRuntime desktop;  // message boxes answered, no keys down
  host::ImageHost host;
  host.SetLogSink([](const std::string&) {});
  platform::ScriptEngine* previous = platform::SetScriptEngine(&host);
  p2v::Settings settings{"HD1080", "square", std::to_string(border), p2v::ColourOf(16, 32, 96),
                         false};
  auto start = std::chrono::steady_clock::now();
  const bool ran = p2v::Run([&] { return settings; }, {true, false, src, ours});
  const double ourTime = Seconds(start);
  platform::SetScriptEngine(previous);
  if (!ran || !desktop.messages.Texts().empty() || CountFiles(ours) != photos) {
    std::fprintf(stderr, "the folder run did not convert every photo\n");
    for (const std::string& m : desktop.messages.Texts()) std::fprintf(stderr, "  %s\n", m.c_str());
    return 1;
  }

  // The same fit inside the border, centred on the border colour, Lanczos, JPEG quality 95.
  const int w = 1920 - 2 * border, h = 1080 - 2 * border;
  start = std::chrono::steady_clock::now();
  const int mogrified =
      Shell(std::string(kMogrify) + " -path '" + theirs + "' -filter Lanczos -resize " +
            std::to_string(w) + "x" + std::to_string(h) +
            " -background 'rgb(16,32,96)' -gravity center -extent 1920x1080 -quality 95 '" + src +
            "'/*.jpg");
  const double theirTime = Seconds(start);
  if (mogrified != 0 || CountFiles(theirs) != photos) {
    std::fprintf(stderr, "mogrify failed\n");
    return 1;
  }

  std::printf("cores: %u\n", std::thread::hardware_concurrency());
  std::printf("program's folder run: %8.2f s  (%6.1f ms a photo)\n", ourTime,
              ourTime * 1000 / photos);
  std::printf("mogrify:              %8.2f s  (%6.1f ms a photo)\n", theirTime,
              theirTime * 1000 / photos);
  std::printf("throughput, program / mogrify: %.2f (goal: 4)\n", theirTime / ourTime);
  fs::remove_all(dir);
  return 0;
}
