#pragma once

// The groups of scenario steps, one per file of harness/. Each registers its steps with
// Scenario::AddStep; the scenario registers every group once, in the order of RegisterAllSteps
// (scenario.cpp). A new part adds its file NAME_steps.cpp, declares its group here and adds one
// line there.
namespace harness {

void RegisterBuiltinSteps();  // scenario.cpp: echo, documents, layers, open, run, run-nil
void RegisterShellSteps();    // shell_steps.cpp: the program, its settings, menus and windows
void RegisterSaveSteps();     // save_steps.cpp: files the image host writes
void RegisterExportSteps();   // export_steps.cpp: the broadcast export
void RegisterPaletteSteps();  // palette_steps.cpp: the palette and the mini palette
void RegisterFormatSteps();   // format_steps.cpp: format actions no window starts yet
void RegisterHostSteps();     // host_steps.cpp: the image host's documents, the clipboard
void RegisterTitleSteps();    // titles_steps.cpp: fields, button menus and lists of the title list
void RegisterProductionSaveSteps();  // production_save_steps.cpp: the save window, the prompt
void RegisterPhotoVideoSteps();      // photovideo_steps.cpp: folders of photos, keys during a run
void RegisterCaptureSteps();         // capture_steps.cpp: the capture window's devices and its deck
void RegisterFtpSteps();  // ftp_steps.cpp: the Advanced Preferences window, the favourites file
void RegisterFtpDeliverySteps();  // ftp_delivery_steps.cpp: an FTP server, deliveries to it

class Scenario;
// Watches the capture devices of a run from the program's start (capture_steps.cpp): the
// frames sent to the FireWire deck and the bytes that reach the serial deck are logged.
void WatchCaptureDevices(Scenario& s);

// Every group above, in that order.
void RegisterAllSteps();

}  // namespace harness
