#pragma once
// Photos decoded ahead: while the host converts and writes one photo of a folder, the next ones
// are already being decoded on threads of their own.
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/codec.h"

namespace host {

// The most bytes of pictures read ahead at one time: 256 MB, the rasters of thirty 1920 x 1080
// photos or of two of 24 megapixels. A picture that would pass it is read when it is opened, so
// a folder of the largest pictures needs no more memory than converting them one by one, plus
// at most this.
inline constexpr size_t kReadAheadBytes = size_t{256} << 20;

class DecodeAhead {
 public:
  explicit DecodeAhead(int depth, size_t budget = kReadAheadBytes);
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  // How many files beyond the one opened next are decoded meanwhile; 0 reads nothing ahead.
  int Depth() const { return depth_; }
  void SetDepth(int depth);

  // The files expected to open next, the next one first. The first files up to the depth
  // beyond it are decoded ahead, each on a thread of its own, as long as the pictures held stay
  // within the budget; any other picture read ahead is let go. Only the photos the JPEG library
  // decodes straight into a raster are read ahead: every other file is read when it is opened,
  // as it always is.
  void Expect(const std::vector<std::string>& paths);

  // The picture of the file, when it was read ahead and the file is still the one that was
  // read (same file, size and times); waits for its decode to end. Nothing otherwise: the
  // caller reads the file itself.
  std::optional<DecodedImage> Take(const std::string& path);

 private:
  struct Slot;
  // Whether a picture of `bytes` may be held for the slot; if so, they count until it goes.
  bool Admit(Slot& slot, size_t bytes);
  // Ends the slot's decode, and its bytes no longer count.
  void Forget(std::vector<std::unique_ptr<Slot>>::iterator slot);
  void Drop(size_t i);

  int depth_;
  size_t budget_;
  std::mutex held_lock_;  // the slots' decoding threads admit their pictures as they go
  size_t held_ = 0;
  std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace host
