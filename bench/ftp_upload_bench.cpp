// An upload of a 200 MB file to the loopback FTP server of the tests (pyftpdlib), through the
// program's FTPSessionClass, beside `curl -T` of the same file to the same server, in the same
// run. Each is timed RUNS times, alternately; the best of each counts (curl by its own clock,
// from its start to the end of the transfer). Prints both throughputs and the ratio (the
// program's / curl's; goal: 0.95 or more).
//
//   ftp_upload_bench [MEGABYTES] [RUNS]
#include <stdlib.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/ftp_session.h"
#include "support/ftp_server.h"

namespace {

namespace fs = std::filesystem;

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Outcome {
  std::string final;
  bool ok = false;
  int progressReports = 0;
};

class BenchSink : public platform::FTPStatusClass {
 public:
  explicit BenchSink(Outcome& outcome) : outcome_(outcome) {}
  void Error_FTP(const std::string& m) override { outcome_.final = m; }
  void Progress_FTP(int64_t) override { ++outcome_.progressReports; }
  void Successful_FTP(const std::string& m) override {
    outcome_.final = m;
    outcome_.ok = true;
  }
  void Response_FTP(const std::string&) override {}
  void Status_FTP(const std::string&) override {}

 private:
  Outcome& outcome_;
};

}  // namespace

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 200;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  QCoreApplication app(argc, argv);

  std::string tmpl = (fs::temp_directory_path() / "vexmoor-ftp-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string file = tmpl + "/upload.bin";
  {
    std::mt19937_64 gen(7);
    std::string block(1000000, '\0');
    std::ofstream out(file, std::ios::binary);
    for (long i = 0; i < megabytes; ++i) {
      for (size_t j = 0; j + 8 <= block.size(); j += 8) {
        const uint64_t v = gen();
        std::memcpy(&block[j], &v, 8);
      }
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  const double bytes = static_cast<double>(fs::file_size(file));

  LocalFtpServer server;
  if (!server.Running()) {
    std::fprintf(stderr, "the FTP server did not start\n");
    return 1;
  }

  Outcome outcome;
  platform::SetFTPStatusFactory(
      [&](platform::FTPSessionClass&) { return std::make_unique<BenchSink>(outcome); });

  double best = 1e9, bestCurl = 1e9;
  int progressReports = 0;
  for (int run = 0; run < runs; ++run) {
    fs::remove(server.Home() + "upload.bin");
    outcome = {};
    platform::FTPSessionClass session;
    session.SetLoginInfo(server.Authority(), LocalFtpServer::kUser, LocalFtpServer::kPassword);
    session.SetLocalFolderItem(file);
    session.SetStatusReporting(true);
    auto start = std::chrono::steady_clock::now();
    session.StartPutFile();
    while (outcome.final.empty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ours = Seconds(start);
    if (!outcome.ok || fs::file_size(server.Home() + "upload.bin") != bytes) {
      std::fprintf(stderr, "the session failed: %s\n", outcome.final.c_str());
      return 1;
    }
    best = std::min(best, ours);
    progressReports = outcome.progressReports;

    // curl's own time from its start to the end of the transfer, without starting the process.
    fs::remove(server.Home() + "curl.bin");
    const std::string timeFile = tmpl + "/curl-time.txt";
    const std::string command = "curl -s -S -T '" + file + "' --user '" + LocalFtpServer::kUser +
                                ":" + LocalFtpServer::kPassword + "' -w '%{time_total}' ftp://" +
                                server.Authority() + "/curl.bin > '" + timeFile + "'";
    const int rc = std::system(command.c_str());
    double theirs = 0;
    std::ifstream(timeFile) >> theirs;
    if (rc != 0 || theirs <= 0 || fs::file_size(server.Home() + "curl.bin") != bytes) {
      std::fprintf(stderr, "curl failed\n");
      return 1;
    }
    bestCurl = std::min(bestCurl, theirs);
    std::printf("run %d: session %.2f s, curl %.2f s\n", run + 1, ours, theirs);
  }

  const double mb = bytes / 1e6;
  std::printf("file: %.0f MB, best of %d runs each\n", mb, runs);
  std::printf("FTPSessionClass: %8.1f MB/s  (%d progress reports)\n", mb / best, progressReports);
  std::printf("curl -T:         %8.1f MB/s\n", mb / bestCurl);
  std::printf("throughput, session / curl: %.2f (goal: 0.95)\n", bestCurl / best);
  platform::SetFTPStatusFactory(nullptr);
  fs::remove_all(tmpl);
  return 0;
}
