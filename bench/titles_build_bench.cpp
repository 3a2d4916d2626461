// The batch build of 100 titles against a shell loop of ImageMagick's convert doing the same:
// a 1920 x 1080 template (a picture background and two text layers), each row's two texts
// drawn on it and written as a 32-bit Targa at its own size. Both run in this process's run,
// one after the other; it prints both times and build time / convert time.
#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/vxm_module.h"
#include "host/image_host.h"
#include "host/text_render.h"
#include "platform/script_runtime.h"
#include "platform/test_services.h"
#include "titles/build.h"

namespace {

constexpr int kW = 1920, kH = 1080, kRows = 100;
constexpr const char* kConvert = "/usr/bin/convert";

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

host::Layer TextLayer(const std::string& name, double size, host::Pixel color, int x, int y) {
  host::Layer l;
  l.name = name;
  l.text = host::TextStyle{"", "DejaVu-Sans", size, color, x, y};
  l.pixels = host::Raster(kW, kH);
  return l;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString() + "/";
  platform::FakeRuntime runtime;
  host::ImageHost imageHost;
  imageHost.SetLogSink([](const std::string&) {});
  platform::SetScriptEngine(&imageHost);

  // The template: a gradient background and the two text layers.
  host::Document& d = imageHost.NewDocument(kW, kH);
  host::Raster& bg = d.layers[0].pixels;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      bg.at(x, y) = host::Pixel{static_cast<uint8_t>(x * 255 / kW),
                                static_cast<uint8_t>(y * 255 / kH), 90, 255};
  {
    std::ofstream raw(root + "background.rgba", std::ios::binary);
    raw.write(reinterpret_cast<const char*>(bg.pixels().data()),
              static_cast<std::streamsize>(bg.pixels().size() * sizeof(host::Pixel)));
  }
  d.layers.push_back(TextLayer("Title", 72, {255, 255, 255, 255}, 160, 860));
  d.layers.push_back(TextLayer("Subtitle", 40, {255, 210, 0, 255}, 160, 920));
  d.name = "Template.psd";
  d.path = root + d.name;

  titles::BuildJob job;
  std::ofstream tsv(root + "rows.tsv");
  for (int i = 0; i < kRows; ++i) {
    const std::string n = std::to_string(1000 + i).substr(1);
    job.rows.push_back({"Title " + n, "Subtitle of row " + n, "", "", ""});
    tsv << job.rows.back()[0] << "\t" << job.rows.back()[1] << "\n";
  }
  tsv.close();
  job.layers = {"Title", "Subtitle", "Choose...", "Choose...", "Choose..."};
  job.fileTypeText = "Targa";
  job.save = {"Targa", "No Resizing", true, false, 1, false};
  job.folder = root + "built/";
  job.docname = d.name;
  job.docwidth = "1920.0", job.docheight = "1080.0", job.docpar = "1.0";
  std::system(("mkdir -p '" + job.folder + "' '" + root + "convert/'").c_str());

  const double buildStart = Now();
  const titles::BuildReport report = titles::RunBuild(job);
  const double build = Now() - buildStart;
  if (report.filesWritten != kRows) {
    std::fprintf(stderr, "the build wrote %d files\n", report.filesWritten);
    return 1;
  }

  // The same texts at the same places, one convert per row, as a shell loop would run it.
  const std::string script =
      "while IFS=$'\\t' read -r title sub; do " + std::string(kConvert) +
      " -size 1920x1080 -depth 8 rgba:'" + root + "background.rgba' -density 72" +
      " -font DejaVu-Sans -fill white -pointsize 72 -annotate +160+860 \"$title\"" +
      " -fill '#FFD200' -pointsize 40 -annotate +160+920 \"$sub\"" +
      " -alpha on -type TrueColorAlpha TGA:'" + root +
      "convert/'\"$title\".tga || exit 1; done < '" + root + "rows.tsv'";
  std::ofstream(root + "loop.sh") << script << "\n";
  const double convertStart = Now();
  if (std::system(("/bin/bash '" + root + "loop.sh'").c_str()) != 0) {
    std::fprintf(stderr, "the convert loop failed\n");
    return 1;
  }
  const double convert = Now() - convertStart;

  std::printf("%d titles, 1920 x 1080, two text layers, Targa 32 bits:\n", kRows);
  std::printf("  build    %7.2f s (%6.1f ms a title)\n", build, build * 1000 / kRows);
  std::printf("  convert  %7.2f s (%6.1f ms a title)\n", convert, convert * 1000 / kRows);
  std::printf("  build time / convert time = %.2f (convert takes %.1f times as long)\n",
              build / convert, convert / build);
  platform::SetScriptEngine(nullptr);
  return 0;
}
