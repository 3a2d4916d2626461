#pragma once
#include <string>

namespace platform {
class HTTPSocket;
}

// Start-up, quit and two commands reach windows that later parts of the program build: the
// palette (mainwindow) and the Photo-Video window (photovideowindow). These functions are that
// seam. Their bodies in window_hooks.cpp stand in until those windows exist; the parts that
// build the windows define them beside their windows and delete the stand-ins.
namespace windowhooks {

// Start-up: gets the palette (the first call creates it and runs its Open event), then hides it.
void CreatePaletteHidden();
// Makes the palette visible (Window > "Main Window", the update notice's Download).
void ShowPalette();
// The palette's position, its Left and Top joined by ",", when the palette exists. It never
// creates the palette: at quit the palette may have closed already.
bool PalettePosition(std::string& position);
// The palette's HTTP socket TCPSocket1; its page-received event runs UpdatePageReceived
// (update_check.h).
platform::HTTPSocket& PaletteUpdateSocket();
// Start-up: gets the Photo-Video window (creating it), then hides it.
void CreatePhotoVideoHidden();

}  // namespace windowhooks
