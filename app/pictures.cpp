/*
 * Keeps one Cache for each picture number; the accessors return what its Get holds, and ReleaseAll
 * empties them all.
 */
#include "app/pictures.h"

namespace pictures {

namespace {

struct Cache {
  explicit Cache(int n) : number(n) {}
  int number;
  platform::PicturePtr picture;
  // Null stands for both "not read yet" and "could not be read", which is why a failed picture is
  // tried again.
  platform::PicturePtr Get() {
    if (!picture) picture = platform::GetPicture(number);
    return picture;
  }
};

Cache gFf(168), gPlay(169), gStop(170), gRewind(171), gMiniheaderover(173), gMiniheader(174),
    gQdl(175), gBanner(176);

}  // namespace

platform::PicturePtr ff() {
  return gFf.Get();
}
platform::PicturePtr play() {
  return gPlay.Get();
}
platform::PicturePtr stop() {
  return gStop.Get();
}
platform::PicturePtr rewind() {
  return gRewind.Get();
}
platform::PicturePtr miniheaderover() {
  return gMiniheaderover.Get();
}
platform::PicturePtr miniheader() {
  return gMiniheader.Get();
}
platform::PicturePtr QDL() {
  return gQdl.Get();
}
platform::PicturePtr banner() {
  return gBanner.Get();
}

// The Cache objects keep their numbers, so an accessor called afterwards reads its picture afresh.
void ReleaseAll() {
  for (Cache* c : {&gFf, &gPlay, &gStop, &gRewind, &gMiniheaderover, &gMiniheader, &gQdl, &gBanner})
    c->picture.reset();
}

}  // namespace pictures
