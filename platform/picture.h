#pragma once
#include <memory>
#include <string>

namespace platform {

namespace internal {
struct Access;
}

// A picture of the runtime: an image the windows show as a canvas backdrop or a button icon.
// The runtime makes them (GetPicture).
class Picture {
 public:
  struct Impl;
  explicit Picture(std::unique_ptr<Impl> image);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  int Width() const;
  int Height() const;

 private:
  friend struct internal::Access;
  std::unique_ptr<Impl> d_;
};
// Pictures are shared; an empty pointer is "no picture".
using PicturePtr = std::shared_ptr<const Picture>;

// Reads picture number `number` of the program's own resources; no picture when it has none.
PicturePtr GetPicture(int number);
// The desktop's stop alert icon, 32 by 32 pixels, as alert boxes show it.
PicturePtr StopAlertIcon();
// How many times GetPicture has read the resources, per number since the start of the run.
int PictureReads(int number);

}  // namespace platform
