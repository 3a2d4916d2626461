#pragma once
// Photos decoded ahead: while the host converts and writes one photo of a folder, the next ones
// are already being decoded on threads of their own.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/codec.h"

namespace host {

class DecodeAhead {
 public:
  explicit DecodeAhead(int depth);
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  // How many files beyond the one opened next are decoded meanwhile; 0 reads nothing ahead.
  int Depth() const { return depth_; }
  void SetDepth(int depth);

  // The files expected to open next, the next one first. The first files up to the depth
  // beyond it are decoded ahead, each on a thread of its own; any other picture read ahead is
  // let go. Only the photos the JPEG library decodes straight into a raster are read ahead:
  // every other file is read when it is opened, as it always is.
  void Expect(const std::vector<std::string>& paths);

  // The picture of the file, when it was read ahead and the file is still the one that was
  // read (same file, size and times); waits for its decode to end. Nothing otherwise: the
  // caller reads the file itself.
  std::optional<DecodedImage> Take(const std::string& path);

 private:
  struct Slot;
  void Drop(size_t i);

  int depth_;
  std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace host
