#include "app/window_hooks.h"

#include "app/update_check.h"
#include "platform/http.h"

// Stand-ins until the palette and the Photo-Video window exist.
namespace windowhooks {

void CreatePaletteHidden() {}
void ShowPalette() {}
bool PalettePosition(std::string&) {
  return false;
}

platform::HTTPSocket& PaletteUpdateSocket() {
  static platform::HTTPSocket* socket = [] {
    auto* s = new platform::HTTPSocket;  // lives as long as the program, as the palette does
    s->PageReceived = [](const std::string& url, int status, const platform::InternetHeaders&,
                         const std::string& content) { UpdatePageReceived(url, status, content); };
    return s;
  }();
  return *socket;
}

void CreatePhotoVideoHidden() {}

}  // namespace windowhooks
