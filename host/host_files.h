#pragma once
#include <string>

#include "host/document.h"

namespace host {

class ImageHost;

// The host's own document file (a layered PSD that keeps text layers, guides and the alpha
// channel). Saving gives the document its path and name, so that it counts as saved.
bool SaveDocumentAs(Document& doc, const std::string& path, std::string* error = nullptr);

}  // namespace host
