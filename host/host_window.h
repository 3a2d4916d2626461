#pragma once
#include <functional>
#include <memory>
#include <string>

#include "host/raster.h"

class QWidget;

namespace host {

class ImageHost;

// What New Text Layer... asks for.
struct NewTextLayer {
  std::string name;
  std::string text;
  double size = 36.0;  // pixels
  Pixel color{0, 0, 0, 255};
  int x = 0, y = 0;  // left and baseline of the first line, in document pixels
};

// The image host's window ("8BIM"): the front document at its pixel aspect with its guides, a
// File menu (Open..., Save As..., Close, Quit) and a Layer menu (New Text Layer...). It
// repaints whenever the host tells of a change. Its dialogs and messages go through the
// runtime's services, marked as the host's.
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

  // The menu commands.
  void OpenCommand();
  void SaveAsCommand();
  void CloseCommand();
  void NewTextLayerCommand();
  // Adds a text layer on top of the front document, rendered from the request. False (and a
  // message) when no document is open.
  bool AddTextLayer(const NewTextLayer& request);

  QWidget* Widget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace host
