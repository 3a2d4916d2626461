#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/document.h"
#include "host/raster.h"
#include "platform/keyboard.h"

class QWidget;

namespace host {

class ImageHost;

// What New Text Layer... asks for, and Edit Text Layer... changes.
struct NewTextLayer {
  std::string name;
  std::string text;
  std::string font = "DejaVu Sans";
  double size = 36.0;  // pixels
  Pixel color{0, 0, 0, 255};
  int x = 0, y = 0;  // left and baseline of the first line, in document pixels
};

// What New Text Layer... offers first for a document: a title a tenth of its height, left at a
// tenth of its width, on the middle line, in a colour that stands out from the picture (black
// on a light one, white on a dark one).
NewTextLayer DefaultTextLayer(const Document& doc);

// The image host's window ("8BIM"): the front document at its pixel aspect with its guides,
// its layer list, a File menu (Open..., Save As..., Close, Quit), a Layer menu and a Window
// menu that brings any open document to the front. The title
// shows the front document's name and whether it has unsaved changes. It repaints whenever
// the host tells of a change. Its dialogs and messages go through the runtime's services,
// marked as the host's.
// The Window menu's entries for these documents, in their order: each name with "*" after it
// while it has unsaved changes, as the title bar marks it. A name that several documents share
// is followed by the document's folder ("stripes.png — /srv/shows/a/"), and where the folder is
// shared too (one file opened twice, documents never saved) by a number from the second one on
// ("stripes.png — /srv/shows/a/ (2)").
std::vector<std::string> WindowMenuEntries(const std::vector<Document*>& documents);

class HostWindow {
 public:
  explicit HostWindow(ImageHost& host);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Shows the window, raises it and gives it the focus.
  void BringForward();
  // What File > Quit and the close box do; without a handler they hide the window.
  void SetQuitHandler(std::function<void()> handler);
  // The keys that the program's polled shortcuts take while this window is in front. A menu
  // entry whose key is taken has none, and shows none, for as long as it is taken, so that one
  // key press does one thing.
  void SetTakenKeys(std::function<bool(const platform::KeyChord&)> taken);

  // The menu commands.
  void OpenCommand();
  // Asks for a file and saves the front document there; true once it is saved.
  bool SaveAsCommand();
  // Closes the front document; one with unsaved changes is closed only once the user has
  // saved it or chosen not to.
  void CloseCommand();
  void NewTextLayerCommand();
  // Adds a text layer on top of the front document, rendered from the request. False (and a
  // message) when no document is open.
  bool AddTextLayer(const NewTextLayer& request);

  // Before the program quits: for each document with unsaved changes, asks whether to save it
  // (Save, Don't Save, Cancel). False when the user cancelled or a save did not happen: the
  // program goes on.
  bool ConfirmQuit();

  // The layer list's actions on the front document; `index` counts in Document::layers
  // (bottom first). Each marks the document changed.
  void SelectLayer(int index);
  void SetLayerVisible(int index, bool visible);
  void RenameLayer(int index, const std::string& name);
  // Moves a layer up (towards the top, steps > 0) or down.
  void MoveLayer(int index, int steps);
  // Deletes a layer once the user confirms; the last layer is never deleted.
  void DeleteLayer(int index);
  // Changes a text layer's name, text, font, size, colour and position and renders it again.
  bool EditTextLayer(int index, const NewTextLayer& style);

  QWidget* Widget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace host
