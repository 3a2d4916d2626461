// What reading a title list costs: each list is read into the title list window (Replace or
// Import, as the File menu does it) in a process of its own, which reports the time the read
// took; its peak memory is the process's. A window with no list is the baseline. Prints one
// line a case: rows shown, seconds, peak memory in MB.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "bench/child_process.h"
#include "platform/test_services.h"
#include "titles/plinthwickwindow.h"

namespace {

void WriteFile(const std::string& path, size_t size, const std::function<std::string()>& next) {
  std::ofstream out(path, std::ios::binary);
  std::string chunk;
  for (size_t written = 0; written < size; written += chunk.size()) {
    chunk = next();
    out << chunk;
  }
}

// Runs one case in a child process: the window, the file answered to the dialog, the command.
void RunCase(const char* what, const std::string& path, bool import, int argc, char** argv) {
  const ChildReport report = RunInChild([&] {
    QApplication app(argc, argv);
    platform::FakeRuntime rt;
    class plinthwickwindow& w = plinthwickwindow();
    double took = 0;
    if (!path.empty()) {
      rt.files.answers.push_back(path);
      const double start = Now();
      import ? w._FileImport_Action() : w._FileOpen_Action();
      took = Now() - start;
    }
    char line[256];
    std::snprintf(line, sizeof line, "%d %.2f %s", static_cast<int>(w.Rows().size()), took,
                  rt.messages.Texts().empty() ? "" : "(refused)");
    return std::string(line);
  });
  std::printf("%-44s rows, s: %-22s peak %6.0f MB\n", what, report.line.c_str(), report.peakMB);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString() + "/";
  const size_t k50MB = 50u << 20;
  const std::string tiny = std::string(
      "\x01"
      "a\0\0\0\0",
      6);
  WriteFile(root + "tiny.vxm", k50MB, [&] { return tiny; });
  WriteFile(root + "tiny-50000.vxm", 50000 * tiny.size(), [&] { return tiny; });
  std::string longest;
  for (int v = 0; v < 5; ++v) longest += '\xFF' + std::string(255, 'x');
  WriteFile(root + "longest-50000.vxm", 50000 * longest.size(), [&] { return longest; });
  // Mac Roman: each byte becomes a character of three UTF-8 bytes.
  std::string macRoman;
  for (int v = 0; v < 5; ++v) macRoman += '\xFF' + std::string(255, '\xC9');
  WriteFile(root + "mac-roman-50000.vxm", 50000 * macRoman.size(), [&] { return macRoman; });
  WriteFile(root + "tiny.txt", k50MB, [] { return std::string("a\n"); });
  WriteFile(root + "tiny-50000.txt", 50000 * 2, [] { return std::string("a\n"); });

  RunCase("no list (baseline)", "", false, argc, argv);
  RunCase("50 MB list of 8.7 million tiny rows", root + "tiny.vxm", false, argc, argv);
  RunCase("list of 50,000 tiny rows", root + "tiny-50000.vxm", false, argc, argv);
  RunCase("list of 50,000 rows of 5 x 255 bytes (64 MB)", root + "longest-50000.vxm", false, argc,
          argv);
  RunCase("the same in Mac Roman, 3 UTF-8 bytes a byte", root + "mac-roman-50000.vxm", false, argc,
          argv);
  RunCase("50 MB text of 26 million lines (import)", root + "tiny.txt", true, argc, argv);
  RunCase("text of 50,000 lines (import)", root + "tiny-50000.txt", true, argc, argv);
  return 0;
}
