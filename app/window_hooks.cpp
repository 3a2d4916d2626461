#include "app/window_hooks.h"

// Stand-in until the Photo-Video window exists. The palette's seams are defined beside the
// palette (palette/mainwindow.cpp).
namespace windowhooks {

void CreatePhotoVideoHidden() {}

}  // namespace windowhooks
