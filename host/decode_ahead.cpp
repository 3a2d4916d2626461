#include "host/decode_ahead.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string_view>
#include <thread>

#include "host/engine.h"
#include "host/image_host.h"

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

// Whether the scripts to follow are the Photo-Video conversion and the save that closes it.
bool ConvertedAndSaved(const std::vector<platform::ScriptRun>& then) {
  return then.size() == 2 && then[0].number == kPhotoVideoScript &&
         (then[1].number == kCloseWithSaveScript || then[1].number == kCloseWithSaveAlphaScript);
}

// Whether the file begins as a JPEG does, the only photos converted ahead.
bool StartsAsJpeg(const std::string& path) {
  char head[3] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(head, 3) && std::string_view(head, 3) == "\xFF\xD8\xFF";
}

size_t BytesOf(const VideoFrame& frame) {
  return frame.pixels.pixels().size() * sizeof(Pixel) +
         (frame.alpha ? frame.alpha->values().size() : 0);
}

}  // namespace

Document PictureDocument(DecodedImage picture) {
  Document doc;
  doc.width = picture.pixels.width();
  doc.height = picture.pixels.height();
  doc.resolution = picture.resolution;
  Layer layer;
  layer.name = "Background";
  layer.pixels = std::move(picture.pixels);
  doc.layers.push_back(std::move(layer));
  return doc;
}

struct DecodeAhead::Slot {
  std::string path;
  std::vector<platform::ScriptRun> then;
  Stamp stamp;  // taken before the work started
  std::thread working;
  std::atomic<bool> dropped{false};  // its work is no longer wanted: it stops at the next step
  bool photo = false;                // a JPEG, to be converted ahead
  std::atomic<bool> idle{false};     // its work has ended with nothing
  std::optional<Ahead> done;         // set by its thread; read once that has ended
  size_t held = 0;                   // the bytes admitted for it (under held_lock_)
};

DecodeAhead::DecodeAhead(int depth, size_t budget) : depth_(std::max(0, depth)), budget_(budget) {}

DecodeAhead::~DecodeAhead() {
  Expect({});
}

int DecodeAhead::MachineDepth() {
  return std::max(2, static_cast<int>(std::thread::hardware_concurrency()) - 2);
}

void DecodeAhead::SetDepth(int depth) {
  depth_ = std::max(0, depth);
  if (depth_ == 0) Expect({});
}

bool DecodeAhead::Admit(Slot& slot, size_t bytes) {
  std::lock_guard<std::mutex> hold(held_lock_);
  if (bytes > budget_ - held_) return false;
  held_ += bytes;
  slot.held += bytes;
  return true;
}

void DecodeAhead::Work(Slot& s) {
  std::optional<DecodedImage> picture =
      ReadPhotoStraight(s.path, [&](size_t bytes) { return !s.dropped && Admit(s, bytes); });
  if (!picture) {
    s.idle = true;
    return;
  }
  Ahead ahead;
  ahead.then = s.then;
  ahead.picture = std::move(*picture);
  if (ConvertedAndSaved(s.then) && !s.dropped) Convert(s, ahead);
  s.done = std::move(ahead);
}

void DecodeAhead::Convert(Slot& s, Ahead& ahead) {
  // On a document of its own, as the scripts will find the photo once it is open.
  Document doc = PictureDocument(std::move(ahead.picture));
  std::optional<VideoFrame> frame;
  try {
    frame = MakeVideoFrame(doc, s.then[0]);
  } catch (const std::exception&) {
    // The conversion says why when it comes.
  }
  // The picture goes back, to be opened.
  ahead.picture.pixels = std::move(doc.layers[0].pixels);
  if (!frame || s.dropped || !Admit(s, BytesOf(*frame))) return;
  ApplyVideoFrame(doc, std::move(*frame));
  const platform::ScriptRun& save = s.then[1];
  try {
    std::string typeName;
    std::string bytes = ClosingSaveBytes(doc, ArgText(save, 0),
                                         save.number == kCloseWithSaveAlphaScript, &typeName);
    if (!s.dropped && Admit(s, bytes.size())) {
      ahead.bytes = std::move(bytes);
      ahead.typeName = std::move(typeName);
    }
  } catch (const std::exception&) {
    // The save says why when it comes.
  }
  // The frame goes back too, for the conversion to take.
  frame.emplace();
  frame->width = doc.width;
  frame->height = doc.height;
  frame->pixelAspect = doc.pixelAspect;
  frame->pixels = std::move(doc.layers[0].pixels);
  frame->alpha = std::move(doc.alpha);
  ahead.frame = std::move(frame);
}

void DecodeAhead::Forget(std::vector<std::unique_ptr<Slot>>::iterator slot) {
  (*slot)->dropped = true;
  // A step of the work cannot be stopped half way; it is at most one photo's decode.
  if ((*slot)->working.joinable()) (*slot)->working.join();
  {
    std::lock_guard<std::mutex> hold(held_lock_);
    held_ -= (*slot)->held;
  }
  slots_.erase(slot);
}

void DecodeAhead::Drop(size_t i) {
  Forget(slots_.begin() + static_cast<std::ptrdiff_t>(i));
}

void DecodeAhead::Expect(const std::vector<platform::ComingFile>& files) {
  const size_t wanted =
      depth_ > 0 ? std::min(files.size(), static_cast<size_t>(depth_) + 1) : size_t{0};
  const auto first = files.begin(), last = files.begin() + static_cast<std::ptrdiff_t>(wanted);
  const auto coming = [&](const std::string& path) {
    return std::any_of(first, last, [&](const platform::ComingFile& f) { return f.path == path; });
  };
  for (size_t i = slots_.size(); i-- > 0;)
    if (!coming(slots_[i]->path)) Drop(i);
  // The engine is started here, before any working thread is: its libraries open on first use.
  if (first != last) engine::Get().Start();
  for (auto f = first; f != last; ++f) {
    const bool started = std::any_of(slots_.begin(), slots_.end(),
                                     [&](const auto& s) { return s->path == f->path; });
    if (started) continue;
    const std::optional<Stamp> stamp = StampOf(f->path);
    if (!stamp) continue;
    auto slot = std::make_unique<Slot>();
    slot->path = f->path;
    slot->then = f->then;
    slot->stamp = *stamp;
    slot->photo = ConvertedAndSaved(f->then) && StartsAsJpeg(f->path);
    Slot* s = slot.get();
    slot->working = std::thread([this, s] { Work(*s); });
    slots_.push_back(std::move(slot));
  }
  ShareCores();
}

void DecodeAhead::ShareCores() {
  // Only while the work ahead has photos to convert: a folder of pictures the host reads when
  // it opens them (PNG, TIFF) keeps every core for each.
  const bool converting =
      std::any_of(slots_.begin(), slots_.end(), [](const auto& s) { return s->photo && !s->idle; });
  if (converting == sharing_) return;
  sharing_ = converting;
  engine::Get().SetThreads(converting ? 1 : 0);
}

std::optional<Ahead> DecodeAhead::Take(const std::string& path) {
  const auto it =
      std::find_if(slots_.begin(), slots_.end(), [&](const auto& s) { return s->path == path; });
  if (it == slots_.end()) return std::nullopt;
  Slot& slot = **it;
  slot.working.join();
  const std::optional<Stamp> now = StampOf(path);
  const bool unchanged = now && *now == slot.stamp;
  // What was done becomes a document's: it no longer counts as work ahead.
  std::optional<Ahead> done;
  if (unchanged && slot.done) done = std::move(slot.done);
  Forget(it);
  // The engine gets its cores back once nothing is converted ahead, also at a run's last photo.
  ShareCores();
  return done;
}

}  // namespace host
