#include "app/vxm_module.h"

// Placeholder until the description reader is built.
std::string DocumentDescription::Folder() const { return {}; }
DocumentDescription ParseDocumentDescription(const std::string&) { return {}; }
