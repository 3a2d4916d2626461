#include "host/decode_ahead.h"

#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "host/engine.h"

namespace host {

namespace {

// What says that a file is still the one that was read: a file saved over it (a new file
// renamed into place) or written in place changes it.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  bool operator==(const Stamp& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::optional<Stamp> StampOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

}  // namespace

struct DecodeAhead::Slot {
  std::string path;
  Stamp stamp;  // taken before the decode started
  std::thread decoding;
  std::optional<DecodedImage> picture;  // set by the decoding thread; read once it has ended
  size_t held = 0;                      // the bytes admitted for it (under held_lock_)
};

DecodeAhead::DecodeAhead(int depth, size_t budget) : depth_(std::max(0, depth)), budget_(budget) {}

DecodeAhead::~DecodeAhead() {
  while (!slots_.empty()) Drop(slots_.size() - 1);
}

void DecodeAhead::SetDepth(int depth) {
  depth_ = std::max(0, depth);
  if (depth_ == 0) Expect({});
}

bool DecodeAhead::Admit(Slot& slot, size_t bytes) {
  std::lock_guard<std::mutex> hold(held_lock_);
  if (bytes > budget_ - held_) return false;
  held_ += bytes;
  slot.held = bytes;
  return true;
}

void DecodeAhead::Forget(std::vector<std::unique_ptr<Slot>>::iterator slot) {
  // A decode cannot be stopped half way; it is at most one photo's time.
  if ((*slot)->decoding.joinable()) (*slot)->decoding.join();
  {
    std::lock_guard<std::mutex> hold(held_lock_);
    held_ -= (*slot)->held;
  }
  slots_.erase(slot);
}

void DecodeAhead::Drop(size_t i) {
  Forget(slots_.begin() + static_cast<std::ptrdiff_t>(i));
}

void DecodeAhead::Expect(const std::vector<std::string>& paths) {
  const size_t wanted =
      depth_ > 0 ? std::min(paths.size(), static_cast<size_t>(depth_) + 1) : size_t{0};
  const auto first = paths.begin(), last = paths.begin() + static_cast<std::ptrdiff_t>(wanted);
  for (size_t i = slots_.size(); i-- > 0;)
    if (std::find(first, last, slots_[i]->path) == last) Drop(i);
  // The engine is started here, before any decoding thread is: its libraries open on first use.
  if (first != last) engine::Get().Start();
  for (auto p = first; p != last; ++p) {
    const bool started =
        std::any_of(slots_.begin(), slots_.end(), [&](const auto& s) { return s->path == *p; });
    if (started) continue;
    const std::optional<Stamp> stamp = StampOf(*p);
    if (!stamp) continue;
    auto slot = std::make_unique<Slot>();
    slot->path = *p;
    slot->stamp = *stamp;
    Slot* s = slot.get();
    s->decoding = std::thread([this, s] {
      s->picture = ReadPhotoStraight(s->path, [&](size_t bytes) { return Admit(*s, bytes); });
    });
    slots_.push_back(std::move(slot));
  }
}

std::optional<DecodedImage> DecodeAhead::Take(const std::string& path) {
  const auto it =
      std::find_if(slots_.begin(), slots_.end(), [&](const auto& s) { return s->path == path; });
  if (it == slots_.end()) return std::nullopt;
  Slot& slot = **it;
  slot.decoding.join();
  const std::optional<Stamp> now = StampOf(path);
  const bool unchanged = now && *now == slot.stamp;
  // The picture becomes a document's: it no longer counts as read ahead.
  std::optional<DecodedImage> picture;
  if (unchanged && slot.picture) picture = std::move(slot.picture);
  Forget(it);
  return picture;
}

}  // namespace host
