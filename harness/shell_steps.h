#pragma once
#include <string>

namespace platform {
class FakeRuntime;
}

namespace harness {

class Scenario;

// The test services that stand in for the desktop while a scenario runs the program (made by
// the first program step of the run).
platform::FakeRuntime& ProgramServices(Scenario& s);

// Bytes as the log writes them: two lower-case hex digits each, a space between ("20 01 21").
std::string Hex(const std::string& bytes);

}  // namespace harness
