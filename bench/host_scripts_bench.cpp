// The image host's grid and filter scripts beside ImageMagick's convert command doing the same
// work, in the same run; prints each pair's ratio (host time / convert time) at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

#include "host/guides.h"
#include "host/image_host.h"
#include "host/magick_raster.h"
#include "platform/script_runtime.h"
#include "scripts/bridge.h"

namespace {

// ImageMagick's own command, by its full path: another "convert" may come first on the PATH.
const char* const kConvert = "/usr/bin/convert";

std::string g_dir;  // holds the input pictures for convert

// The grid settings: a bug rectangle drawn as both box and grid, grid at 50 %.
ScriptParams GridSettings() {
  return {int32_t(1), int32_t(1500), int32_t(800), int32_t(300), int32_t(150),
          int32_t(2), int32_t(255),  int32_t(0),   int32_t(0),   int32_t(60),
          int32_t(0), int32_t(255),  int32_t(0),   int32_t(50)};
}

// A picture with detail everywhere, so that resampling and blurring do real work.
host::Raster Pattern(int w, int h) {
  host::Raster r(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      r.at(x, y) = host::Pixel{static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(x ^ y),
                               static_cast<uint8_t>(y * 3), 255};
  return r;
}

void WriteMiff(const host::Raster& r, const std::string& path) {
  Magick::Image img = host::ToMagick(r);
  img.magick("MIFF");
  img.write(path);
}

void RunConvert(benchmark::State& state, const std::string& args) {
  const std::string command = std::string(kConvert) + " " + args + " null: 2>/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("convert failed");
      break;
    }
  }
}

class HostBench {
 public:
  HostBench() { previous_ = platform::SetScriptEngine(&host_); }
  ~HostBench() { platform::SetScriptEngine(previous_); }
  host::ImageHost host_;

 private:
  platform::ScriptEngine* previous_;
};

void BM_Host_NewHd1080WithGrids(benchmark::State& state) {
  HostBench b;
  for (auto _ : state) {
    hdbsg(GridSettings());
    // As the view shows it: the picture with its guides drawn.
    host::Raster shown = host::Composite(*b.host_.Front());
    host::DrawGuides(shown, b.host_.Front()->guides);
    benchmark::DoNotOptimize(shown.pixels().data());
    b.host_.Close(b.host_.Front());
  }
}

void BM_Convert_NewHd1080WithGrids(benchmark::State& state) {
  // The same guides: 4:3-free safe grid (action, title, centre cross), bug box and bug grid.
  RunConvert(state,
             "-size 1920x1080 xc:white +antialias "
             "-fill 'rgba(255,0,0,0.6)' -draw 'rectangle 1500,800 1799,949' "
             "-fill none -stroke 'rgba(0,255,0,0.5)' -strokewidth 1 "
             "-draw 'rectangle 96,54 1823,1025' -draw 'rectangle 192,108 1727,971' "
             "-draw 'line 906,540 1014,540' -draw 'line 960,486 960,594' "
             "-draw 'rectangle 1500,800 1799,949' -draw 'line 1500,875 1799,875' "
             "-draw 'line 1650,800 1650,949'");
}

void BM_Host_ConvertPhotoToHd1080(benchmark::State& state) {
  HostBench b;
  const host::Raster photo = Pattern(3000, 2000);
  for (auto _ : state) {
    state.PauseTiming();
    host::Document& d = b.host_.NewDocument(3000, 2000);
    d.layers[0].pixels = photo;
    state.ResumeTiming();
    graphichd2(GridSettings());
    benchmark::DoNotOptimize(d.layers[0].pixels.pixels().data());
    state.PauseTiming();
    b.host_.Close(&d);
    state.ResumeTiming();
  }
}

void BM_Convert_ConvertPhotoToHd1080(benchmark::State& state) {
  RunConvert(state, g_dir +
                        "/photo.miff -filter Lanczos -resize 1920x1080 -background white "
                        "-gravity center -extent 1920x1080");
}

void BM_Host_Blur5Hd1080(benchmark::State& state) {
  HostBench b;
  host::Document& d = b.host_.NewDocument(1920, 1080);
  const host::Raster frame = Pattern(1920, 1080);
  for (auto _ : state) {
    state.PauseTiming();
    d.layers[0].pixels = frame;
    state.ResumeTiming();
    blur({"5"});
    benchmark::DoNotOptimize(d.layers[0].pixels.pixels().data());
  }
}

void BM_Convert_Blur5Hd1080(benchmark::State& state) {
  RunConvert(state, g_dir + "/frame.miff -blur 0x5");
}

BENCHMARK(BM_Host_NewHd1080WithGrids)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert_NewHd1080WithGrids)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Host_ConvertPhotoToHd1080)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert_ConvertPhotoToHd1080)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Host_Blur5Hd1080)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert_Blur5Hd1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vexmoor-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  g_dir = tmpl;
  host::EnsureMagick();
  WriteMiff(Pattern(3000, 2000), g_dir + "/photo.miff");
  WriteMiff(Pattern(1920, 1080), g_dir + "/frame.miff");

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::cout << "\nhost time / convert time (below 1: the host is faster)\n";
  for (const char* work : {"NewHd1080WithGrids", "ConvertPhotoToHd1080", "Blur5Hd1080"}) {
    const auto host = reporter.times.find(std::string("BM_Host_") + work + "/real_time");
    const auto magick = reporter.times.find(std::string("BM_Convert_") + work + "/real_time");
    if (host == reporter.times.end() || magick == reporter.times.end() || magick->second <= 0) {
      std::cout << "  " << work << ": not measured\n";
      continue;
    }
    std::printf("  %-22s %8.2f ms / %8.2f ms = %.2f\n", work, host->second, magick->second,
                host->second / magick->second);
  }
  std::filesystem::remove_all(g_dir);
  return 0;
}
