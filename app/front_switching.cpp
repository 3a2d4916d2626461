#include "app/vxm_module.h"
#include "platform/process.h"
#include "platform/script_runtime.h"
#include "platform/text.h"

namespace VXMModule {

namespace {

// Walks the whole process list: every process with the code is brought forward, not only the
// first one found.
void BringForward(const char* creator) {
  platform::ProcessMBS process;
  if (!process.GetFirstProcess()) return;
  do {
    if (platform::StrEq(process.MacCreator(), creator)) process.SetFrontProcessWithOptions(0);
    platform::RuntimeBackgroundTask();
  } while (process.GetNextProcess());
}

}  // namespace

void SetVXMFront() {
  BringForward(platform::kThisCreator);
}
void SetPSFront() {
  BringForward(platform::kHostCreator);
}

}  // namespace VXMModule
