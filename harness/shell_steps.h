#pragma once

namespace platform {
class FakeRuntime;
}

namespace harness {

class Scenario;

// The test services that stand in for the desktop while a scenario runs the program (made by
// the first program step of the run).
platform::FakeRuntime& ProgramServices(Scenario& s);

}  // namespace harness
