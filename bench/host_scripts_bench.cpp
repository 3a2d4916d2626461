// The image host's heavy work beside ImageMagick's `convert` and libvips' `vips`, side by side in
// one run, counted two ways:
//
//  - the operation alone, in this process: the host's script on a document already open, and
//    the same operation through libvips' own API on a picture already in memory;
//  - whole processes: the scenario harness running the job (start, open the input, the script,
//    the save where the job writes), `convert` and `vips` doing the same job from the same
//    input file.
//
// Rows: converting a 3000 x 2000 JPEG to a 1920 x 1080 frame and writing it (TIFF); a 5-pixel
// blur of a 1920 x 1080 frame; each writer at 1920 x 1080, 32 bits; opening a 6000 x 4000 JPEG
// (with its memory above the idle process); a new HD document with its grids. Every figure is
// the median of the rounds (7 unless told); the rounds interleave the ways of counting, so a
// busy machine slows them alike. The host's saves flush the file to the disk before they
// return (convert and vips do not); that flush is timed apart and printed beside them.
//
//   host_scripts_bench [ROUNDS]
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

// Before Qt: its "signals" keyword would break the GLib headers the engine includes.
#include <vips/vips8>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/process_run.h"
#include "host/guides.h"
#include "host/image_host.h"
#include "platform/script_runtime.h"
#include "scripts/bridge.h"

namespace {

// The peers by their full paths: another "convert" may come first on the PATH.
constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kVips = "/usr/bin/vips";

std::string g_dir;  // inputs and outputs, on the disk

std::string In(const std::string& name) {
  return g_dir + "/" + name;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A whole process: its wall time and its peak resident memory.
// Several processes one after the other (a job the command line does in steps).
ProcessRun RunProcesses(const std::vector<std::vector<std::string>>& commands) {
  ProcessRun total{0, 0, true};
  for (const auto& c : commands) {
    const ProcessRun r = RunProcess(c);
    total.seconds += r.seconds;
    total.peakMb = std::max(total.peakMb, r.peakMb);
    total.ok = total.ok && r.ok;
  }
  return total;
}

// The scenario harness running a job written as scenario steps.
std::vector<std::string> Harness(const std::string& name, const std::string& steps) {
  const std::string path = In(name + ".scn");
  std::ofstream(path) << steps;
  return {VXM_SCENARIO_BIN, path};
}

// The grid settings: a bug rectangle drawn as both box and grid, grid at 50 %.
const char* const kGridInts = "1 1500 800 300 150 2 255 0 0 60 0 255 0 50";
ScriptParams GridSettings() {
  ScriptParams p;
  for (int v : {1, 1500, 800, 300, 150, 2, 255, 0, 0, 60, 0, 255, 0, 50})
    p.Append(platform::Variant(static_cast<int32_t>(v)));
  return p;
}

void Run(const char* script, const ScriptParams& params) {
  scripts::FindByName(script)->run(params);
}

// A photo-like picture: smooth light, some texture and some noise, so that JPEG has work.
std::vector<uint8_t> PhotoPixels(int w, int h, int bands) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * bands);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 28) - 8;
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * bands];
      const double tex = 60 * std::sin(x / 37.0) * std::cos(y / 23.0);
      p[0] = static_cast<uint8_t>(std::clamp(x * 255 / w + noise, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(y * 255 / h + noise, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(static_cast<int>(128 + tex) + noise, 0, 255));
      if (bands == 4) p[3] = static_cast<uint8_t>(x > w / 8 && x < w * 7 / 8 ? 255 : 0);
    }
  return px;
}

// Writes the picture in the type `out` names, through convert.
void MakeInput(int w, int h, int bands, const std::string& out, const std::string& options = "") {
  const std::string raw = In("input.raw");
  const std::vector<uint8_t> px = PhotoPixels(w, h, bands);
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size()));
  const std::string cmd = std::string(kConvert) + " -size " + std::to_string(w) + "x" +
                          std::to_string(h) + " -depth 8 " + (bands == 4 ? "rgba:" : "rgb:") + raw +
                          " " + options + " " + out;
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not make %s\n", out.c_str());
  std::filesystem::remove(raw);
}

// The time the disk takes to flush a file of this many bytes just written.
double FlushSeconds(size_t bytes) {
  const std::string path = In("flush.bin");
  const std::vector<char> data(bytes, 7);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
    return NAN;
  const double start = Now();
  fsync(fd);
  const double seconds = Now() - start;
  close(fd);
  std::filesystem::remove(path);
  return seconds;
}

// libvips' own work on a picture in memory: computed into memory, on all cores.
void VipsCompute(const vips::VImage& image) {
  size_t size = 0;
  g_free(image.write_to_memory(&size));
}

struct Row {
  std::string name;
  std::function<double()> hostOp;  // seconds of the host's operation alone
  std::function<double()> vipsOp;  // the same through libvips' API; empty when it has none
  std::vector<std::string> hostProcess;
  std::vector<std::vector<std::string>> convertProcess, vipsProcess;
  std::string written;  // the file the host's job writes, for its flush
  std::map<std::string, std::vector<double>> seconds;
  std::vector<double> flush;
};

double TimeSave(const char* script, const std::string& path) {
  const double start = Now();
  Run(script, {path});
  return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (VIPS_INIT(argv[0])) return 1;
  vips_cache_set_max(0);
  // Starting the engine here set VIPSHOME in this process's environment; the processes this
  // bench runs start without it, as they do from a shell (with it the host loads every plug-in
  // module of the engine at its start).
  unsetenv("VIPSHOME");

  std::string tmpl = (std::filesystem::temp_directory_path() / "vexmoor-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  g_dir = tmpl;
  std::printf("Making the inputs in %s ...\n", g_dir.c_str());
  MakeInput(3000, 2000, 3, In("photo.jpg"), "-quality 90");
  MakeInput(6000, 4000, 3, In("big.jpg"), "-quality 90");
  MakeInput(1920, 1080, 3, In("frame.tif"), "-compress none");
  MakeInput(1920, 1080, 4, In("frame32.tif"), "-compress none");

  host::ImageHost host;
  host.SetLogSink([](const std::string&) {});
  platform::SetScriptEngine(&host);
  // The documents the operations work on, opened once.
  auto openFront = [&](const std::string& path) {
    while (host.Front()) host.Close(host.Front());
    return host.Open(path);
  };

  const vips::VImage photo = vips::VImage::new_from_file(In("photo.jpg").c_str()).copy_memory();
  const vips::VImage frame = vips::VImage::new_from_file(In("frame.tif").c_str()).copy_memory();
  const vips::VImage frame32 = vips::VImage::new_from_file(In("frame32.tif").c_str()).copy_memory();

  std::vector<Row> rows;
  {
    Row r;
    r.name = "conversion 3000x2000 JPEG to 1920x1080, written";
    r.written = In("host-conversion.tif");
    r.hostOp = [&, path = r.written] {
      openFront(In("photo.jpg"));
      const double start = Now();
      Run("graphichd2", GridSettings());
      Run("SaveTIFF24bitSP", {path});
      return Now() - start;
    };
    r.vipsOp = [&] {
      const double start = Now();
      photo.resize(1080.0 / 2000)
          .embed(150, 0, 1920, 1080, vips::VImage::option()->set("extend", VIPS_EXTEND_WHITE))
          .tiffsave(In("vips-op.tif").c_str());
      return Now() - start;
    };
    r.hostProcess = Harness("conversion", "open " + In("photo.jpg") + "\nrun graphichd2 " +
                                              kGridInts + "\nrun SaveTIFF24bitSP \"" +
                                              In("harness-conversion.tif") + "\"\n");
    r.convertProcess = {{kConvert, In("photo.jpg"), "-filter", "Lanczos", "-resize", "1920x1080",
                         "-background", "white", "-gravity", "center", "-extent", "1920x1080",
                         In("convert-conversion.tif")}};
    // The vips command does one operation a process: resize, then pad.
    r.vipsProcess = {{kVips, "resize", In("photo.jpg"), In("vips-mid.v"), "0.54"},
                     {kVips, "embed", In("vips-mid.v"), In("vips-conversion.tif"), "150", "0",
                      "1920", "1080", "--extend", "white"}};
    rows.push_back(std::move(r));
  }
  // vips' own blur stops where the Gaussian falls below a fifth of its peak (17 weights at 5
  // pixels); the host's reaches three standard deviations (29 weights). The second row asks
  // vips for the same reach.
  for (const char* reach : {"", "0.02"}) {
    Row r;
    r.name = std::string("blur 5 pixels, 1920x1080") + (*reach ? ", vips to 3 sigma" : "");
    r.hostOp = [&] {
      openFront(In("frame.tif"));
      const double start = Now();
      Run("blur", {"5"});
      return Now() - start;
    };
    r.vipsOp = [&, reach] {
      const double start = Now();
      VipsCompute(*reach ? frame.gaussblur(5, vips::VImage::option()->set("min_ampl", 0.02))
                         : frame.gaussblur(5));
      return Now() - start;
    };
    r.hostProcess = Harness("blur", "open " + In("frame.tif") + "\nrun blur \"5\"\n");
    r.convertProcess = {{kConvert, In("frame.tif"), "-blur", "0x5", "null:"}};
    r.vipsProcess = {{kVips, "gaussblur", In("frame.tif"), In("vips-blur.v"), "5"}};
    if (*reach) r.vipsProcess[0].insert(r.vipsProcess[0].end(), {"--min-ampl", reach});
    rows.push_back(std::move(r));
  }
  const struct {
    const char* type;
    const char* script;
    const char* ext;
    const char* convertCoder;
  } writers[] = {{"Targa", "SaveTarga32bitSP", "tga", "TGA"},
                 {"TIFF", "SaveTIFF32bitSP", "tif", "TIFF"},
                 {"layered TIFF", "SaveTIFF32bitSPL", "tif", "TIFF"},
                 {"PICT", "SavePICT32bitSP", "pct", "PICT"},
                 {"PSD", "SavePSD32bitSP", "psd", "PSD"},
                 {"BMP", "SaveBMP32bitSP", "bmp", "BMP"}};
  for (const auto& w : writers) {
    Row r;
    r.name = std::string("write ") + w.type + ", 1920x1080, 32 bits";
    const std::string tag = std::string(w.script);
    r.written = In("host-" + tag + "." + w.ext);
    r.hostOp = [&, script = w.script, path = r.written] {
      openFront(In("frame32.tif"));
      Run("mkalpha", {});
      return TimeSave(script, path);
    };
    if (std::string(w.type) == "TIFF")
      r.vipsOp = [&] {
        const double start = Now();
        frame32.tiffsave(In("vips-op32.tif").c_str());
        return Now() - start;
      };
    r.hostProcess = Harness(tag, "open " + In("frame32.tif") + "\nrun mkalpha\nrun " + w.script +
                                     " \"" + In("harness-" + tag + "." + w.ext) + "\"\n");
    r.convertProcess = {{kConvert, In("frame32.tif"),
                         std::string(w.convertCoder) + ":" + In("convert-" + tag + "." + w.ext)}};
    if (std::string(w.type) == "TIFF")
      r.vipsProcess = {{kVips, "copy", In("frame32.tif"), In("vips-copy32.tif")}};
    rows.push_back(std::move(r));
  }
  {
    Row r;
    r.name = "open 6000x4000 JPEG";
    r.hostOp = [&] {
      while (host.Front()) host.Close(host.Front());
      const double start = Now();
      Run("opendoc", {In("big.jpg")});
      return Now() - start;
    };
    r.vipsOp = [&] {
      const double start = Now();
      VipsCompute(vips::VImage::new_from_file(
          In("big.jpg").c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)));
      return Now() - start;
    };
    r.hostProcess = Harness("open", "open " + In("big.jpg") + "\n");
    r.convertProcess = {{kConvert, In("big.jpg"), "null:"}};
    r.vipsProcess = {{kVips, "avg", In("big.jpg")}};
    rows.push_back(std::move(r));
  }
  {
    Row r;
    r.name = "new HD document with grids";
    r.hostOp = [&] {
      while (host.Front()) host.Close(host.Front());
      const double start = Now();
      Run("hdbsg", GridSettings());
      // As the view shows it: the picture with its guides drawn.
      host::Raster shown = host::Composite(*host.Front());
      host::DrawGuides(shown, host.Front()->guides);
      return Now() - start;
    };
    r.hostProcess = Harness("grids", std::string("run hdbsg ") + kGridInts + "\npixel 960 540\n");
    // The same guides: safe grid (action, title, centre cross), bug box and bug grid.
    r.convertProcess = {{kConvert,
                         "-size",
                         "1920x1080",
                         "xc:white",
                         "+antialias",
                         "-fill",
                         "rgba(255,0,0,0.6)",
                         "-draw",
                         "rectangle 1500,800 1799,949",
                         "-fill",
                         "none",
                         "-stroke",
                         "rgba(0,255,0,0.5)",
                         "-strokewidth",
                         "1",
                         "-draw",
                         "rectangle 96,54 1823,1025",
                         "-draw",
                         "rectangle 192,108 1727,971",
                         "-draw",
                         "line 906,540 1014,540",
                         "-draw",
                         "line 960,486 960,594",
                         "-draw",
                         "rectangle 1500,800 1799,949",
                         "-draw",
                         "line 1500,875 1799,875",
                         "-draw",
                         "line 1650,800 1650,949",
                         "null:"}};
    rows.push_back(std::move(r));
  }

  // Memory of the open: the harness at rest, and the harness opening the 6000 x 4000 JPEG.
  const std::vector<std::string> idle = Harness("idle", "echo idle\n");
  std::vector<double> idlePeak, openPeak, convertPeak, vipsPeak, inProcessBytes;

  const Row& openRow = *std::find_if(rows.begin(), rows.end(),
                                     [](const Row& r) { return r.name.rfind("open", 0) == 0; });
  std::printf("Measuring, %d rounds ...\n", rounds);
  for (int round = 0; round < rounds; ++round) {
    for (Row& r : rows) {
      r.seconds["host op"].push_back(r.hostOp());
      if (r.vipsOp) r.seconds["vips op"].push_back(r.vipsOp());
      const ProcessRun h = RunProcess(r.hostProcess);
      if (h.ok) r.seconds["host process"].push_back(h.seconds);
      const ProcessRun c = RunProcesses(r.convertProcess);
      if (c.ok) r.seconds["convert"].push_back(c.seconds);
      if (!r.vipsProcess.empty()) {
        const ProcessRun v = RunProcesses(r.vipsProcess);
        if (v.ok) r.seconds["vips"].push_back(v.seconds);
      }
      if (!r.written.empty() && std::filesystem::exists(r.written))
        r.flush.push_back(FlushSeconds(std::filesystem::file_size(r.written)));
    }
    // Memory apart from the timed runs, which watching would slow.
    idlePeak.push_back(RunProcess(idle, true).peakMb);
    openPeak.push_back(RunProcess(openRow.hostProcess, true).peakMb);
    convertPeak.push_back(RunProcess(openRow.convertProcess[0], true).peakMb);
    vipsPeak.push_back(RunProcess(openRow.vipsProcess[0], true).peakMb);
    // In this process: the resident memory the open adds, the document kept.
    while (host.Front()) host.Close(host.Front());
    malloc_trim(0);
    auto resident = [] {
      long pages = 0, rss = 0;
      std::ifstream("/proc/self/statm") >> pages >> rss;
      return static_cast<double>(rss) * static_cast<double>(sysconf(_SC_PAGESIZE));
    };
    const double before = resident();
    host.Open(In("big.jpg"));
    inProcessBytes.push_back((resident() - before) / (6000.0 * 4000.0));
    host.Close(host.Front());
  }

  auto ms = [](const Row& r, const char* way) {
    const auto it = r.seconds.find(way);
    return it == r.seconds.end() ? NAN : Median(it->second) * 1000;
  };
  std::printf(
      "\nMedians of %d rounds, in ms. Operation alone in this process (host, libvips), "
      "and whole processes (host = the scenario harness):\n\n",
      rounds);
  std::printf("%-42s %9s %9s | %9s %9s %9s | %8s %8s | %8s %8s\n", "", "host op", "vips op", "host",
              "convert", "vips", "h/conv", "h/vips", "flush", "op/vips");
  for (const Row& r : rows) {
    const double hostOp = ms(r, "host op"), vipsOp = ms(r, "vips op");
    const double hostP = ms(r, "host process"), conv = ms(r, "convert"), vp = ms(r, "vips");
    const double flush = r.flush.empty() ? NAN : Median(r.flush) * 1000;
    std::printf("%-42s %9.1f %9.1f | %9.1f %9.1f %9.1f | %8.2f %8.2f | %8.1f %8.2f\n",
                r.name.c_str(), hostOp, vipsOp, hostP, conv, vp, hostP / conv, hostP / vp, flush,
                hostOp / vipsOp);
  }
  std::printf(
      "\n(h/conv, h/vips: the host's whole process over the peer's; op/vips: the host's "
      "operation over libvips' own. flush: the disk's share of the host's save, which the "
      "peers do not wait for; it is inside both host figures.)\n");
  const double pixels = 6000.0 * 4000.0;
  const double idleMb = Median(idlePeak), openMb = Median(openPeak);
  std::printf("\nOpening the 6000 x 4000 JPEG, peak resident memory (median):\n");
  std::printf(
      "  harness at rest %.1f MB, harness opening it %.1f MB: %.2f bytes a pixel above "
      "the idle process\n",
      idleMb, openMb, (openMb - idleMb) * 1024 * 1024 / pixels);
  std::printf("  in this process: the open adds %.2f bytes a pixel\n", Median(inProcessBytes));
  std::printf("  convert %.1f MB, vips %.1f MB\n", Median(convertPeak), Median(vipsPeak));

  platform::SetScriptEngine(nullptr);
  std::filesystem::remove_all(g_dir);
  return 0;
}
