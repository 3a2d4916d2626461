#pragma once

namespace platform {
class Window;
}

namespace titles {

// The Plinthwick launcher, run by the palette's Plinthwick button, the mini palette's Title
// button and the T shortcut: checks the front document (the template), reads its description
// into the document globals and its text layers into the layer buttons' menus, and shows the
// title list window. It refuses a document never saved and one without usable text layers.
void Plinthwick(platform::Window& palette);

}  // namespace titles
