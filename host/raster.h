#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace host {

// The most pixels the host holds in one document, its layers together: 2^28, as 16384 x 16384
// (a 16K frame of 15360 x 8640 is half of it). Every layer is a raster of the document's size,
// 4 bytes a pixel, so a document at the limit keeps 1 GiB of layers.
inline constexpr uint64_t kMaxDocumentPixels = uint64_t{1} << 28;

// A picture or document beyond that limit: its size, and how many layers of that size it needs.
struct Oversize {
  uint64_t width = 0, height = 0, layers = 0;
};
// Whether `layers` rasters of width x height stay within the limit.
inline bool FitsTheHost(uint64_t width, uint64_t height, uint64_t layers = 1) {
  // Each side is at most 2^32, so width x height cannot overflow; the layers divide instead.
  return layers == 0 || width * height <= kMaxDocumentPixels / layers;
}

// One pixel: 8-bit RGBA with straight (not premultiplied) alpha. Pixel{} is transparent black;
// no member initialisers, so that a raster of them is cleared in one sweep.
struct Pixel {
  uint8_t r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

// Memory for pixels; a large picture's in huge pages where the system gives them, so that its
// first touch costs a few hundred page faults rather than tens of thousands. A large picture's
// memory let go is kept for the next one, up to kKeptPixelBytes in all; the rest goes back to
// the system at once.
void* AllocatePixels(std::size_t bytes);
void FreePixels(void* p, std::size_t bytes) noexcept;
inline constexpr std::size_t kKeptPixelBytes = std::size_t{64} << 20;
// While a folder run's photos are worked on ahead, many pictures are let go and made at once:
// the memory kept for the next ones may then hold up to `bytes` (kKeptPixelBytes otherwise).
void KeepPixelsUpTo(std::size_t bytes);
// Gives the memory kept for the next pictures back to the system, and keeps no more than
// kKeptPixelBytes again: a folder run has ended.
void ReleaseKeptPixels();

// Makes new elements without a value as they are, not cleared: a raster that the engine fills
// is not written twice, and its memory is first touched by the engine's threads.
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
  UnclearedAllocator() = default;
  template <typename U>
  UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FreePixels(p, n * sizeof(T)); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using Pixels = std::vector<Pixel, UnclearedAllocator<Pixel>>;

// The host's own picture type: a layer's pixels.
class Raster {
 public:
  Raster() = default;
  Raster(int width, int height, Pixel fill = {});
  // A raster whose pixels are not set yet, for a writer that sets every one of them.
  static Raster Unset(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  // Writable access forgets what was known of the pixels (see KnownOpaque).
  Pixel& at(int x, int y) {
    opaque_ = false;
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
  }
  const Pixel& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  Pixel* row(int y) {
    opaque_ = false;
    return &pixels_[static_cast<std::size_t>(y) * width_];
  }
  const Pixel* row(int y) const { return &pixels_[static_cast<std::size_t>(y) * width_]; }
  Pixels& pixels() {
    opaque_ = false;
    return pixels_;
  }
  const Pixels& pixels() const { return pixels_; }
  void Fill(Pixel p);

  // Whether every pixel is known to be opaque without looking: said by whoever set the pixels
  // (a decoder of a picture without alpha, an opaque fill) and forgotten at any writable
  // access. False says nothing.
  bool KnownOpaque() const { return opaque_; }
  // Said by a writer that has just set every pixel opaque.
  void SetKnownOpaque() { opaque_ = true; }

 private:
  int width_ = 0, height_ = 0;
  bool opaque_ = false;
  Pixels pixels_;
};

// One 8-bit channel, such as a document's alpha channel (255 = opaque, selected).
class Channel {
 public:
  Channel() = default;
  Channel(int width, int height, uint8_t fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  uint8_t& at(int x, int y) { return values_[static_cast<std::size_t>(y) * width_ + x]; }
  uint8_t at(int x, int y) const { return values_[static_cast<std::size_t>(y) * width_ + x]; }
  std::vector<uint8_t>& values() { return values_; }
  const std::vector<uint8_t>& values() const { return values_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> values_;
};

// Draws src over dst (same size) at the given opacity, 0 to 255.
void BlendOver(Raster& dst, const Raster& src, uint8_t opacity = 255);
// The alpha alone of the same: what BlendOver makes of dst's alpha, kept in a channel.
void BlendAlphaOver(Channel& dst, const Raster& src, uint8_t opacity = 255);

}  // namespace host
