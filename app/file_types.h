#pragma once
#include "platform/dialogs.h"

// The program's one document type: the production list files of the title window.
namespace FileTypes {
// "Vexmoor Document", ".vxm", type and creator "vxmp".
const platform::FileType& pVexmoorDocument();
// Registers the type with the runtime; start-up runs it once, a second call changes nothing.
void _Initialize();
}  // namespace FileTypes
