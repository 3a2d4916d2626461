/*
 * Builds the document type once, on first use, and returns that same object to the registration
 * and to later callers.
 */
#include "app/file_types.h"

namespace FileTypes {

const platform::FileType& pVexmoorDocument() {
  static const platform::FileType type = [] {
    platform::FileType t;
    t.Name = "Vexmoor Document";
    t.Extensions = ".vxm";
    t.MacType = "vxmp";
    t.MacCreator = "vxmp";
    return t;
  }();
  return type;
}

void _Initialize() {
  platform::RegisterFileType(pVexmoorDocument());
}

}  // namespace FileTypes
