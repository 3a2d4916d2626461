// The image host's save scripts against ImageMagick's convert: a 1920 x 1080 document of three
// layers with an alpha channel, saved 32 bits at its own size in each of the six types, and the
// same pixels written by convert to the same type. Prints host time / convert time per type.
//
// convert gets the flattened picture (and, for PSD and layered TIFF, the three layers as well)
// as raw RGBA files; its time includes starting the process and reading them. It cannot write
// the layer block of a layered TIFF, so there it writes the picture and the layers as pages.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "host/image_host.h"
#include "host/writers.h"
#include "platform/script_runtime.h"
#include "scripts/bridge.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr const char* kConvert = "/usr/bin/convert";

struct Setup {
  QTemporaryDir dir;
  host::ImageHost host;
  std::string flatRaw;                 // the flattened picture with its alpha, RGBA
  std::vector<std::string> layerRaws;  // the three layers, RGBA

  std::string Path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
};

Setup* g_setup = nullptr;
std::map<std::string, double> g_seconds;  // per save, by benchmark name

void WriteRaw(const std::string& path, const host::Raster& r) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(r.pixels().data(), sizeof(host::Pixel), r.pixels().size(), f);
  std::fclose(f);
}

void MakeDocument(Setup& s) {
  host::Document& d = s.host.NewDocument(kW, kH);
  host::Layer grad;
  grad.name = "Gradient";
  grad.pixels = host::Raster(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      grad.pixels.at(x, y) =
          host::Pixel{static_cast<uint8_t>(x * 255 / kW), static_cast<uint8_t>(y * 255 / kH),
                      static_cast<uint8_t>((x + y) % 256), 255};
  d.layers.push_back(std::move(grad));
  host::Layer title;
  title.name = "Lower third";
  title.pixels = host::Raster(kW, kH);
  for (int y = 800; y < 960; ++y)
    for (int x = 150; x < 1500; ++x)
      title.pixels.at(x, y) = host::Pixel{20, 40, static_cast<uint8_t>(x % 200), 200};
  d.layers.push_back(std::move(title));
  d.alpha = host::Channel(kW, kH, 0);
  for (int y = 780; y < 980; ++y)
    for (int x = 130; x < 1520; ++x) d.alpha->at(x, y) = 255;
  d.path = s.Path("bench.psd");
  d.name = "bench.psd";

  s.flatRaw = s.Path("flat.rgba");
  WriteRaw(s.flatRaw, host::Flatten(d, true).pixels);
  for (size_t i = 0; i < d.layers.size(); ++i) {
    s.layerRaws.push_back(s.Path("layer" + std::to_string(i) + ".rgba"));
    WriteRaw(s.layerRaws.back(), d.layers[i].pixels);
  }
}

struct Type {
  const char* name;
  const char* ext;
  void (*save)(const ScriptParams&);
  const char* coder;  // convert's output coder
  bool layered;
};

const Type kTypes[] = {
    {"Targa", "tga", SaveTarga32bitSP, "TGA", false},
    {"TIFF", "tif", SaveTIFF32bitSP, "TIFF", false},
    {"Layered TIFF", "tif", SaveTIFF32bitSPL, "TIFF", true},
    {"PICT", "pct", SavePICT32bitSP, "PICT", false},
    {"PSD", "psd", SavePSD32bitSP, "PSD", true},
    {"BMP", "bmp", SaveBMP32bitSP, "BMP", false},
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void HostSave(benchmark::State& state, const Type* t) {
  const std::string path = g_setup->Path(std::string("host.") + t->ext);
  double total = 0;
  for (auto _ : state) {
    const double start = Now();
    t->save({path});
    total += Now() - start;
  }
  g_seconds[std::string("host/") + t->name] = total / static_cast<double>(state.iterations());
}

void ConvertSave(benchmark::State& state, const Type* t) {
  const std::string out = g_setup->Path(std::string("convert.") + t->ext);
  std::string cmd =
      std::string(kConvert) + " -size 1920x1080 -depth 8 rgba:'" + g_setup->flatRaw + "'";
  if (t->layered)
    for (const std::string& l : g_setup->layerRaws) cmd += " rgba:'" + l + "'";
  cmd += std::string(" ") + t->coder + ":'" + out + "'";
  double total = 0;
  for (auto _ : state) {
    const double start = Now();
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("convert failed");
      return;
    }
    total += Now() - start;
  }
  g_seconds[std::string("convert/") + t->name] = total / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Setup setup;
  g_setup = &setup;
  setup.host.SetLogSink([](const std::string&) {});
  platform::SetScriptEngine(&setup.host);
  MakeDocument(setup);

  for (const Type& t : kTypes) {
    benchmark::RegisterBenchmark((std::string("host/") + t.name).c_str(), HostSave, &t)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("convert/") + t.name).c_str(), ConvertSave, &t)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nhost time / convert time, 1920 x 1080, three layers, 32 bits, own size:\n");
  for (const Type& t : kTypes) {
    const auto h = g_seconds.find(std::string("host/") + t.name);
    const auto c = g_seconds.find(std::string("convert/") + t.name);
    if (h == g_seconds.end() || c == g_seconds.end() || c->second <= 0) continue;
    std::printf("  %-13s %7.1f ms / %7.1f ms = %.2f\n", t.name, h->second * 1000, c->second * 1000,
                h->second / c->second);
  }
  platform::SetScriptEngine(nullptr);
  return 0;
}
