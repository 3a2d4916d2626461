#include "app/vxm_module.h"

// Placeholder until the grid repair and the bounds check are built.
namespace VXMModule {
void FixOpacityValues() {}
bool BugGridInBounds(const std::string&) { return true; }
}  // namespace VXMModule
