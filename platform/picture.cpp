/*
 * Wraps Qt images in shared, read-only pictures: GetPicture loads a numbered resource and
 * StopAlertIcon renders a style icon, and both end in qt::MakePicture. Loaded pictures are not
 * kept here, so asking twice for one number loads it twice and raises its count in gReads to 2.
 */
#include "platform/picture.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <map>

#include "platform/qt_access.h"

namespace platform {

namespace {
std::map<int, int> gReads;
}

struct Picture::Impl {
  QImage image;
};

Picture::Picture(std::unique_ptr<Impl> image) : d_(std::move(image)) {}
Picture::~Picture() = default;
int Picture::Width() const {
  return d_->image.width();
}
int Picture::Height() const {
  return d_->image.height();
}

const QImage& internal::Access::Image(const Picture& picture) {
  return picture.d_->image;
}

PicturePtr qt::MakePicture(const QImage& image) {
  // Copying a QImage shares its pixels until one side changes them.
  return std::make_shared<const Picture>(std::make_unique<Picture::Impl>(Picture::Impl{image}));
}

PicturePtr GetPicture(int number) {
  // Counted before the load, so a number without a resource counts too.
  ++gReads[number];
  // The program's pictures are compiled in as resources, one PNG per number.
  QImage image(QStringLiteral(":/pictures/%1.png").arg(number));
  if (image.isNull()) return nullptr;
  return qt::MakePicture(image);
}

PicturePtr StopAlertIcon() {
  const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
  return qt::MakePicture(icon.pixmap(32, 32).toImage());
}

int PictureReads(int number) {
  auto it = gReads.find(number);
  // Looking up with find keeps a mere question from adding an entry.
  return it == gReads.end() ? 0 : it->second;
}

}  // namespace platform
