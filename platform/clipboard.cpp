/*
 * Carries a picture to and from the system clipboard by way of a QImage in RGBA8888, copying row
 * by row so that the packed rgba bytes need not share the image's row stride.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstring>

namespace platform {

void SetClipboardPicture(const ClipboardImage& picture) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  // A picture without area, or with fewer bytes than its size calls for, empties the clipboard: 2
  // by 2 pixels need 16 bytes.
  if (picture.empty() ||
      picture.rgba.size() < static_cast<size_t>(picture.width) * picture.height * 4) {
    clipboard->clear();
    return;
  }
  QImage image(picture.width, picture.height, QImage::Format_RGBA8888);
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(image.scanLine(y), picture.rgba.data() + static_cast<size_t>(y) * picture.width * 4,
                static_cast<size_t>(picture.width) * 4);
  clipboard->setImage(image);
}

ClipboardImage ClipboardPicture() {
  ClipboardImage out;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return out;
  const QImage image = clipboard->image().convertToFormat(QImage::Format_RGBA8888);
  // A clipboard without a picture gives a null image, which stays null through the conversion.
  if (image.isNull()) return out;
  out.width = image.width();
  out.height = image.height();
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.rgba.data() + static_cast<size_t>(y) * out.width * 4, image.constScanLine(y),
                static_cast<size_t>(out.width) * 4);
  return out;
}

}  // namespace platform
