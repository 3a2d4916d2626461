#pragma once
// A case of a memory benchmark run in a process of its own, so that its peak memory is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

struct ChildReport {
  std::string line;   // what the case said, "(failed)" when it said nothing
  double peakMB = 0;  // the child's peak resident memory
};

inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs `work` in a forked child and reports its line and the child's peak memory.
inline ChildReport RunInChild(const std::function<std::string()>& work) {
  std::fflush(stdout);
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {"(failed)", 0};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFd[0]);
    const std::string line = work();
    const bool sent =
        write(pipeFd[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
    _exit(sent ? 0 : 1);
  }
  close(pipeFd[1]);
  std::string line;
  char buffer[512];
  ssize_t got;
  while ((got = read(pipeFd[0], buffer, sizeof buffer)) > 0) line.append(buffer, got);
  close(pipeFd[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return {line.empty() ? "(failed)" : line, usage.ru_maxrss / 1024.0};
}
