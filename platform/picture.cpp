#include "platform/picture.h"

#include <QFile>
#include <QImage>
#include <map>

namespace platform {

namespace {
std::map<int, int> gReads;
}

Picture::Picture(const QImage& image) : image_(std::make_unique<QImage>(image)) {}
Picture::~Picture() = default;
int Picture::Width() const {
  return image_->width();
}
int Picture::Height() const {
  return image_->height();
}
const QImage& Picture::Image() const {
  return *image_;
}

PicturePtr GetPicture(int number) {
  ++gReads[number];
  // The program's pictures are compiled in as resources, one PNG per number.
  QImage image(QStringLiteral(":/pictures/%1.png").arg(number));
  if (image.isNull()) return nullptr;
  return std::make_shared<const Picture>(image);
}

int PictureReads(int number) {
  auto it = gReads.find(number);
  return it == gReads.end() ? 0 : it->second;
}

}  // namespace platform
