// The memory of the host's pictures. Only the program holds it: the engine module makes and
// lets go of pictures through the functions the program hands it (host/engine.h).
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "host/raster.h"

namespace host {

namespace {

constexpr std::size_t kHugePage = 2u << 20;
// Below this a picture is small enough for the ordinary heap. From two huge pages up (a
// 1920 x 1080 layer is four) a fresh raster costs a handful of faults instead of thousands.
constexpr std::size_t kLarge = 2 * kHugePage;

// A large picture's memory is mapped from the system on its own, whole huge pages, so that it
// goes back to the system when it is let go. From the C library's heap it stayed with the
// heap of the thread that made it (a photo read ahead), which gave little back: a session's
// memory grew with every folder run.
std::size_t MappedSize(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

void* MapPixels(std::size_t size) {
  // A huge page more than asked, so the picture can start on a huge page's boundary; the
  // pages before and after it are given back at once.
  void* mapped =
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(mapped, aligned - start);
  if (const std::size_t after = start + kHugePage - aligned; after > 0)
    munmap(reinterpret_cast<void*>(aligned + size), after);
  return reinterpret_cast<void*>(aligned);
}

// Pictures come and go several times a save (a layer, its composite, its frame), and a fresh
// mapping is faulted in and cleared by the system every time: more than half of a title's
// build. So buffers let go are kept for the next picture, up to `most` bytes in all
// (kKeptPixelBytes, more during a folder run), until ReleaseKeptPixels.
struct KeptPixels {
  std::mutex lock;
  std::vector<std::pair<void*, std::size_t>> buffers;  // start, mapped size
  std::size_t bytes = 0;
  std::size_t most = kKeptPixelBytes;
};

KeptPixels& Kept() {
  static auto* kept = new KeptPixels;  // never destroyed: rasters may outlive static objects
  return *kept;
}

// The smallest kept buffer that holds `size`, cut to it; nullptr when none does.
void* TakeKept(std::size_t size) {
  KeptPixels& kept = Kept();
  std::lock_guard<std::mutex> hold(kept.lock);
  auto best = kept.buffers.end();
  for (auto it = kept.buffers.begin(); it != kept.buffers.end(); ++it)
    if (it->second >= size && (best == kept.buffers.end() || it->second < best->second)) best = it;
  if (best == kept.buffers.end()) return nullptr;
  auto [p, mapped] = *best;
  kept.buffers.erase(best);
  kept.bytes -= mapped;
  if (mapped > size) munmap(static_cast<char*>(p) + size, mapped - size);
  return p;
}

}  // namespace

void* AllocatePixels(std::size_t bytes) {
  if (bytes < kLarge) return ::operator new(bytes);
  const std::size_t size = MappedSize(bytes);
  if (void* p = TakeKept(size)) return p;
  void* p = MapPixels(size);
  // Only whole huge pages: the rest stays in small ones, so nothing is held beyond the picture.
  madvise(p, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
  return p;
}

void FreePixels(void* p, std::size_t bytes) noexcept {
  if (bytes < kLarge) {
    ::operator delete(p);
    return;
  }
  const std::size_t size = MappedSize(bytes);
  KeptPixels& kept = Kept();
  {
    std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.bytes + size <= kept.most) try {
        kept.buffers.emplace_back(p, size);
        kept.bytes += size;
        return;
      } catch (const std::bad_alloc&) {
        // Not kept, then.
      }
  }
  munmap(p, size);
}

void KeepPixelsUpTo(std::size_t bytes) {
  KeptPixels& kept = Kept();
  std::lock_guard<std::mutex> hold(kept.lock);
  kept.most = bytes;
  // Kept beyond a lowered limit goes back now, the largest first.
  std::sort(kept.buffers.begin(), kept.buffers.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  while (kept.bytes > kept.most) {
    const auto [p, size] = kept.buffers.back();
    kept.buffers.pop_back();
    kept.bytes -= size;
    munmap(p, size);
  }
}

void ReleaseKeptPixels() {
  KeptPixels& kept = Kept();
  std::lock_guard<std::mutex> hold(kept.lock);
  for (const auto& [p, size] : kept.buffers) munmap(p, size);
  kept.buffers.clear();
  kept.bytes = 0;
  kept.most = kKeptPixelBytes;
}

}  // namespace host
