#pragma once

class mainwindow;

// The production save as the palette starts it: its Production button, the mini palette's
// Save button and the S shortcut.
namespace save {

// Reads the front document's description into the document globals, fills an empty save
// folder (the default save folder, else the document's own), refuses a document never saved,
// and then saves at once (quick save on) or shows the Save Production File window. The palette
// shows the busy colour meanwhile, the mini palette's Save button held when it is the fourth
// button's function. Nothing happens while another production save runs.
void StartProductionSave(class mainwindow& palette);

}  // namespace save
