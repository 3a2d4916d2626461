#pragma once
// The Qt objects behind the runtime's windows, controls, menu entries and pictures. For the
// runtime's own realisations, the acceptance harness and the tests, which click, grab and look
// at them; the program never includes it (the layer test refuses it outside platform/, host/,
// harness/, tools/, tests/, bench/ and fuzz/).
#include <QAction>
#include <QImage>
#include <QWidget>

#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/picture.h"
#include "platform/window.h"

namespace platform {

namespace internal {
struct Access {
  static QWidget* Widget(const Window& window);
  static QWidget* Content(const Window& window);
  static QWidget* Widget(const Control& control);
  static QAction* Action(const MenuItem& item);
  static const QImage& Image(const Picture& picture);
};
}  // namespace internal

namespace qt {

// A window's top-level widget, and the area its controls lie in.
inline QWidget* WidgetOf(const Window& window) {
  return internal::Access::Widget(window);
}
inline QWidget* ContentOf(const Window& window) {
  return internal::Access::Content(window);
}
inline QWidget* WidgetOf(const Control& control) {
  return internal::Access::Widget(control);
}
inline QAction* ActionOf(const MenuItem& item) {
  return internal::Access::Action(item);
}
inline const QImage& ImageOf(const Picture& picture) {
  return internal::Access::Image(picture);
}
// The control whose widget this is; nullptr for any other object.
Control* ControlOf(const QObject* object);
// A picture of the runtime made from an image.
PicturePtr MakePicture(const QImage& image);

}  // namespace qt

}  // namespace platform
