/*
 * Encodes a document as PSD and writes it, and only then updates its path, name and modified flag,
 * so a failed save leaves those as they were.
 */
#include "host/host_files.h"

#include "host/writers.h"

namespace host {

bool SaveDocumentAs(Document& doc, const std::string& path, std::string* error) {
  try {
    SaveFile(path, EncodePsd(doc, PsdOptions{doc.alpha.has_value(), true}));
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  doc.path = path;
  const size_t slash = path.find_last_of('/');
  doc.name = slash == std::string::npos ? path : path.substr(slash + 1);
  doc.modified = false;
  return true;
}

}  // namespace host
