#pragma once
// A command run to its end as a whole process, for the benchmarks that time programs beside
// their peers.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

struct ProcessRun {
  double seconds = NAN;
  double peakMb = NAN;
  bool ok = false;
};

// The peak resident memory of a running process so far, in kB (0 once it has ended).
inline long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  return 0;
}

// Runs a command to its end. With `watchMemory` its peak memory is read while it runs. The
// command is started without copying this process (posix_spawn), whose large pictures would
// otherwise make every start slower and count in the command's own peak.
inline ProcessRun RunProcess(const std::vector<std::string>& argv, bool watchMemory = false) {
  ProcessRun run;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // posix_spawn returns once the child runs the command.
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return run;
  int status = 0;
  long peakKb = 0;
  if (watchMemory) {
    while (waitpid(pid, &status, WNOHANG) == 0) {
      peakKb = std::max(peakKb, PeakKb(pid));
      usleep(500);
    }
  } else if (waitpid(pid, &status, 0) != pid) {
    return run;
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMb = peakKb / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}
