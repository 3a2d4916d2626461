#pragma once
#include <memory>
#include <string>

class QImage;

namespace platform {

// A picture of the runtime: an image the windows show as a canvas backdrop or a button icon.
class Picture {
 public:
  explicit Picture(const QImage& image);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  int Width() const;
  int Height() const;
  const QImage& Image() const;  // for the runtime's own drawing

 private:
  std::unique_ptr<QImage> image_;
};
// Pictures are shared; an empty pointer is "no picture".
using PicturePtr = std::shared_ptr<const Picture>;

// Reads picture number `number` of the program's own resources; no picture when it has none.
PicturePtr GetPicture(int number);
// How many times GetPicture has read the resources, per number since the start of the run.
int PictureReads(int number);

}  // namespace platform
