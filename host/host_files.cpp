#include "host/host_files.h"

namespace host {

// Placeholder until the PSD writer exists.
bool SaveDocumentAs(Document&, const std::string&, std::string* error) {
  if (error) *error = "Saving documents is not available yet.";
  return false;
}

}  // namespace host
