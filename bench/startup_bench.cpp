// How long the program takes to start, as whole processes, beside ImageMagick's `convert`
// starting in the same run: the scenario harness with an empty scenario (the process, its
// libraries and the toolkit, then out), and the harness starting the program to its first
// windows and quitting it; beside them, the toolkit's own floor for a first window (a Qt
// program with the program's Qt libraries showing one window of tabs). The rounds interleave the
// three, so a busy machine slows them alike; every figure is the median. The goal is 40 ms for each
// of the program's rows.
//
//   startup_bench [ROUNDS]     (31 unless told)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/process_run.h"

namespace {

constexpr double kGoalMs = 40.0;

// The wall time of one run in milliseconds, its output thrown away; negative when it failed.
double RunMs(const std::vector<std::string>& argv) {
  const ProcessRun run = RunProcess(argv);
  return run.ok ? run.seconds * 1000.0 : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char pattern[] = "/tmp/vexmoor-startup-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir) return 1;
  // A fresh preferences file, not the user's.
  setenv("XDG_CONFIG_HOME", dir, 1);
  const std::string empty = std::string(dir) + "/empty.scn";
  const std::string start = std::string(dir) + "/start.scn";
  std::ofstream(empty) << "";
  std::ofstream(start) << "start\nquit\n";

  struct Row {
    const char* name;
    std::vector<std::string> argv;
    std::vector<double> ms;
  };
  std::vector<Row> rows = {
      {"empty scenario", {VXM_SCENARIO_BIN, empty}, {}},
      {"program to its first windows", {VXM_SCENARIO_BIN, start}, {}},
      {"toolkit window, same Qt libs", {VXM_TOOLKIT_WINDOW_BIN}, {}},
      {"convert -version", {"/usr/bin/convert", "-version"}, {}},
  };
  for (Row& r : rows) RunMs(r.argv);  // warm the file cache
  for (int i = 0; i < rounds; ++i)
    for (Row& r : rows) {
      const double ms = RunMs(r.argv);
      if (ms < 0) {
        std::fprintf(stderr, "%s failed\n", r.name);
        return 1;
      }
      r.ms.push_back(ms);
    }
  std::filesystem::remove_all(dir);

  const double peer = Median(rows.back().ms);
  std::printf("%-30s %10s %12s %s\n", "start-up (median of rounds)", "ms", "x convert", "goal");
  for (const Row& r : rows) {
    const double ms = Median(r.ms);
    const bool ours = &r - rows.data() < 2;
    std::printf("%-30s %10.1f %12.2f %s\n", r.name, ms, ms / peer,
                ours ? (ms <= kGoalMs ? "at most 40 ms: met" : "at most 40 ms: NOT met") : "");
  }
  return 0;
}
