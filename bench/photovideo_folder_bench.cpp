// A Photo-Video folder run of 50 photos of 3000 x 2000 into 1920 x 1080 frames with a border,
// through the program's own run and the image host, beside two peers doing the same
// fit-and-border on the same folder, in the same run:
//
//  - ImageMagick's mogrify, one process for the folder, the photos one after another;
//  - libvips' command line, `vips thumbnail` then `vips gravity` for each photo, 8 photos at a
//    time (xargs -P 8).
//
// The program's run is counted three times: with the photos strictly one after another (the
// host does nothing ahead); with the host only decoding the next two photos while the current
// one is converted and written (as the program ran before it converted ahead); and as it runs
// for a user, the host converting the next photos into their files' bytes on threads of its
// own while the run opens, converts and writes each in its turn. Each round runs all five; the
// figures are the medians of the rounds, and the ratios (the slower's time over the faster's:
// above 1, the second named is faster) are each round's own, so a busy machine slows both
// sides of a ratio alike. The processor time of each of the program's runs (all its threads,
// over the run's time) says how many cores it kept busy; the load average before and after
// says how busy the machine was. After the rounds, in rounds of their own, the program's run is
// counted again at D1 (720 x 486), one photo after another and as it works for a user: a photo
// shrunk to a quarter or less goes another way through the engine, and the run must not be
// slower than one photo after another there either.
//
//   photovideo_folder_bench [PHOTOS] [ROUNDS] [BORDER]
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/image_host.h"
#include "photovideo/runs.h"
#include "platform/script_runtime.h"
#include "platform/test_services.h"

namespace {

namespace fs = std::filesystem;

// The peers' commands by their full paths: others may come first on the PATH.
const char* const kConvert = "/usr/bin/convert";
const char* const kMogrify = "/usr/bin/mogrify";
const char* const kVips = "/usr/bin/vips";

int Shell(const std::string& command) {
  return std::system(command.c_str());
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The processor time of this process so far, all its threads, in seconds.
double ProcessorSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_utime.tv_sec + use.ru_stime.tv_sec +
         (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// The host as the program ran it before it converted ahead: told only which files come next.
class DecodingOnly : public platform::ScriptEngine {
 public:
  explicit DecodingOnly(host::ImageHost& host) : host_(host) {}
  std::string RunScript(const platform::ScriptRun& run) override { return host_.RunScript(run); }
  void ReadAhead(const std::vector<platform::ComingFile>& files) override {
    std::vector<platform::ComingFile> paths;
    for (const platform::ComingFile& f : files) paths.emplace_back(f.path);
    host_.ReadAhead(paths);
  }

 private:
  host::ImageHost& host_;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Whether two folders hold the same files, byte for byte.
bool SameFiles(const std::string& a, const std::string& b) {
  const std::vector<std::string> names = Files(a);
  if (names != Files(b)) return false;
  for (const std::string& n : names)
    if (Contents(a + "/" + n) != Contents(b + "/" + n)) return false;
  return true;
}

void Empty(const std::string& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

}  // namespace

int main(int argc, char** argv) {
  const int photos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const int border = argc > 3 ? std::atoi(argv[3]) : 20;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  std::string tmpl = (fs::temp_directory_path() / "vexmoor-p2v-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = tmpl, src = dir + "/photos";
  const std::string sequential = dir + "/one-by-one", overlapped = dir + "/overlapped",
                    decoded = dir + "/decoded", mogrified = dir + "/mogrify",
                    smallSequential = dir + "/small-one-by-one", smallAhead = dir + "/small-ahead",
                    vipsed = dir + "/vips", scratch = dir + "/mid";
  fs::create_directories(src);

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
  const p2v::Settings settings{"HD1080", "square", std::to_string(border),
                               p2v::ColourOf(16, 32, 96), false};
  const int readAhead = host.ReadAheadDepth();
  DecodingOnly decodingOnly(host);
  std::map<std::string, std::vector<double>> cores;  // processor time over the run's time
  // A small frame too: a photo shrunk to a quarter or less goes another way through the engine.
  const p2v::Settings small{"D1", "non", std::to_string(border), p2v::ColourOf(16, 32, 96), false};
  const p2v::Settings* current = &settings;
  auto runProgram = [&](const std::string& key, const std::string& out, int depth,
                        bool convertAhead) {
    Empty(out);
    host.SetReadAheadDepth(depth);
    if (!convertAhead) platform::SetScriptEngine(&decodingOnly);
    const double cpu = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bool ran = p2v::Run([&] { return *current; }, {true, false, src, out});
    const double t = Seconds(start);
    cores[key].push_back((ProcessorSeconds() - cpu) / t);
    platform::SetScriptEngine(&host);
    if (!ran || !desktop.messages.Texts().empty() || Files(out).size() != size_t(photos)) {
      std::fprintf(stderr, "the folder run did not convert every photo\n");
      for (const std::string& m : desktop.messages.Texts())
        std::fprintf(stderr, "  %s\n", m.c_str());
      std::exit(1);
    }
    return t;
  };

  // The same fit inside the border, centred on the border colour, Lanczos, JPEG quality 95.
  const int w = 1920 - 2 * border, h = 1080 - 2 * border;
  auto runMogrify = [&] {
    Empty(mogrified);
    const auto start = std::chrono::steady_clock::now();
    const int failed =
        Shell(std::string(kMogrify) + " -path '" + mogrified + "' -filter Lanczos -resize " +
              std::to_string(w) + "x" + std::to_string(h) +
              " -background 'rgb(16,32,96)' -gravity center -extent 1920x1080 -quality 95 '" + src +
              "'/*.jpg");
    const double t = Seconds(start);
    if (failed || Files(mogrified).size() != size_t(photos)) {
      std::fprintf(stderr, "mogrify failed\n");
      std::exit(1);
    }
    return t;
  };
  // libvips' command line does one operation a process: the fit (Lanczos 3, as the host), then
  // the border; eight photos at a time.
  auto runVips = [&] {
    Empty(vipsed);
    Empty(scratch);
    const std::string script = dir + "/vips-one-photo.sh";
    std::ofstream(script) << "name=$(basename \"$1\")\n"
                          << kVips << " thumbnail \"$1\" '" << scratch << "'/\"$name\".v " << w
                          << " --height " << h << " &&\n"
                          << kVips << " gravity '" << scratch << "'/\"$name\".v '" << vipsed
                          << "'/\"$name\"[Q=95] centre 1920 1080 --extend background"
                          << " --background '16 32 96'\n";
    const auto start = std::chrono::steady_clock::now();
    const int failed = Shell("ls '" + src + "'/*.jpg | xargs -P 8 -n 1 sh '" + script + "'");
    const double t = Seconds(start);
    if (failed || Files(vipsed).size() != size_t(photos)) {
      std::fprintf(stderr, "the vips loop failed\n");
      std::exit(1);
    }
    return t;
  };

  std::map<std::string, std::vector<double>> times;
  std::vector<double> seqOverMogrify, overlappedOverVips, overlappedOverMogrify, decodedOverSeq,
      overlappedOverSeq, smallAheadOverSeq;
  bool same = true;
  const std::string loadBefore = LoadAverage();
  for (int round = 0; round < rounds; ++round) {
    std::printf("round %d of %d...\n", round + 1, rounds);
    std::fflush(stdout);
    const double seq = runProgram("seq", sequential, 0, false);
    const double mog = runMogrify();
    const double dec = runProgram("dec", decoded, 2, false);
    const double ovl = runProgram("ovl", overlapped, readAhead, true);
    const double vip = runVips();
    same = same && SameFiles(sequential, overlapped) && SameFiles(sequential, decoded);
    times["seq"].push_back(seq);
    times["dec"].push_back(dec);
    times["ovl"].push_back(ovl);
    times["mogrify"].push_back(mog);
    times["vips"].push_back(vip);
    seqOverMogrify.push_back(mog / seq);
    overlappedOverMogrify.push_back(mog / ovl);
    overlappedOverVips.push_back(vip / ovl);
    decodedOverSeq.push_back(seq / dec);
    overlappedOverSeq.push_back(seq / ovl);
  }
  // The small frames after the rounds, so that each round's runs follow what they always did.
  current = &small;
  for (int round = 0; round < rounds; ++round) {
    std::printf("D1 frames, round %d of %d...\n", round + 1, rounds);
    std::fflush(stdout);
    const double smallSeq = runProgram("small-seq", smallSequential, 0, false);
    const double smallOvl = runProgram("small-ovl", smallAhead, readAhead, true);
    same = same && SameFiles(smallSequential, smallAhead);
    times["small-seq"].push_back(smallSeq);
    times["small-ovl"].push_back(smallOvl);
    smallAheadOverSeq.push_back(smallSeq / smallOvl);
  }
  current = &settings;
  platform::SetScriptEngine(previous);

  auto line = [&](const std::string& what, const char* key) {
    const double t = Median(times[key]);
    std::printf("  %-56s %7.2f s  (%6.1f ms a photo)", what.c_str(), t, t * 1000 / photos);
    if (cores.count(key)) std::printf("  %4.0f %% CPU", Median(cores[key]) * 100);
    std::printf("\n");
  };
  cpu_set_t usable;
  CPU_ZERO(&usable);
  sched_getaffinity(0, sizeof usable, &usable);
  std::printf("\ncores: %u, %d of them this process's; %d photos; medians of %d rounds\n",
              std::thread::hardware_concurrency(), CPU_COUNT(&usable), photos, rounds);
  std::printf("load average (1, 5, 15 min) before: %s; after: %s\n", loadBefore.c_str(),
              LoadAverage().c_str());
  line("program, one photo after another:", "seq");
  line("program, 2 photos decoded ahead (as before):", "dec");
  line("program, up to " + std::to_string(readAhead + 1) + " photos converted ahead:", "ovl");
  line("program, D1 frames, one photo after another:", "small-seq");
  line("program, D1 frames, as the run works:", "small-ovl");
  line("mogrify:", "mogrify");
  line("vips thumbnail + vips gravity, 8 at a time:", "vips");
  std::printf("throughput, program decoding ahead / one after another:   %.2f\n",
              Median(decodedOverSeq));
  std::printf("throughput, program converting ahead / one after another: %.2f (goal: 4)\n",
              Median(overlappedOverSeq));
  std::printf("throughput, program one after another / mogrify:          %.2f (goal: 4)\n",
              Median(seqOverMogrify));
  std::printf("throughput, program converting ahead / mogrify:           %.2f\n",
              Median(overlappedOverMogrify));
  std::printf("throughput, program converting ahead / 8-wide vips:       %.2f (goal: 1)\n",
              Median(overlappedOverVips));
  std::printf(
      "throughput, program D1 frames as the run works / one after another: %.2f (goal: above 1)\n",
      Median(smallAheadOverSeq));
  std::printf("the program's runs wrote the same files: %s\n", same ? "yes" : "NO");
  fs::remove_all(dir);
  return same ? 0 : 1;
}
