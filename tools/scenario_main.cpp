// vexmoor-scenario: runs scenario files against the program and prints what happened.
#include <QApplication>
#include <fstream>
#include <iostream>
#include <sstream>

#include "harness/scenario.h"
#include "host/image_host.h"

namespace {

int Usage() {
  std::cerr << "usage: vexmoor-scenario [--expect LOG] SCENARIO\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts: the environment stays as it is from here on.
  host::engine::PrepareProcess();
  std::string expect, file;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--expect" && i + 1 < argc)
      expect = argv[++i];
    else if (!a.empty() && a[0] == '-')
      return Usage();
    else
      file = a;
  }
  if (file.empty()) return Usage();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Left to the system at exit: the toolkit's tear-down would load the font database only to
  // free it again.
  new QApplication(argc, argv);

  std::ostringstream log;
  int rc;
  {
    harness::Scenario scenario(log);
    rc = scenario.RunFile(file);
  }
  std::cout << log.str();
  if (expect.empty()) return rc;
  std::ifstream in(expect);
  std::stringstream want;
  want << in.rdbuf();
  if (!in || want.str() != log.str()) {
    std::cout << "--- expected (" << expect << ")\n" << want.str();
    std::cout << "1 failed: the log differs from the expected one\n";
    return 1;
  }
  return rc;
}
