#include "host/decode_ahead.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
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

// Whether the photo is a JPEG whose conversion a thread of its own does well: one the engine
// would first shrink by whole blocks (a large photo into a small frame) is only decoded ahead,
// and converted when it opens, on all the engine's threads.
bool FitsOnOneThread(const std::string& path, const platform::ScriptRun& conversion) {
  const std::optional<std::pair<int, int>> size = engine::Get().JpegSize(path);
  return size && FitsWithoutBlockShrink(conversion, size->first, size->second);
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
  enum State { kWaiting, kWorking, kEnded };
  std::string path;
  std::vector<platform::ScriptRun> then;
  Stamp stamp;                       // taken before the work started
  State state = kWaiting;            // under lock_
  std::atomic<bool> dropped{false};  // its work is no longer wanted: it stops at the next step
  bool photo = false;                // a JPEG, to be converted ahead
  std::atomic<bool> idle{false};     // its work has ended with nothing
  std::optional<Ahead> done;         // set by its work; read once that has ended
  size_t held = 0;                   // the bytes admitted for it (under lock_)
  size_t reserved = 0;               // of those, set aside at its start and not used yet
};

DecodeAhead::DecodeAhead(int depth, size_t budget)
    : depth_(std::max(0, depth)), threads_(MachineThreads()), budget_(budget) {}

DecodeAhead::~DecodeAhead() {
  Expect({});
}

int DecodeAhead::MachineThreads() {
  // One a core the program may run on (as nproc counts them: a machine's cores can be shared
  // out between programs); the thread that runs the scripts mostly waits for the next photo.
  cpu_set_t cores;
  CPU_ZERO(&cores);
  const int count = sched_getaffinity(0, sizeof cores, &cores) == 0
                        ? CPU_COUNT(&cores)
                        : static_cast<int>(std::thread::hardware_concurrency());
  return std::max(2, count);
}

int DecodeAhead::MachineDepth() {
  return 2 * MachineThreads();
}

void DecodeAhead::SetDepth(int depth) {
  depth_ = std::max(0, depth);
  if (depth_ == 0) Expect({});
}

bool DecodeAhead::Admit(Slot& slot, size_t bytes) {
  std::lock_guard<std::mutex> hold(lock_);
  // What was set aside for the slot comes first.
  const size_t set = std::min(bytes, slot.reserved);
  if (bytes - set > budget_ - held_) return false;
  slot.reserved -= set;
  held_ += bytes - set;
  slot.held += bytes - set;
  return true;
}

DecodeAhead::Slot* DecodeAhead::NextTurn() const {
  if (running_ >= threads_ || lastHeld_ > budget_ - held_) return nullptr;
  const auto first = std::find_if(slots_.begin(), slots_.end(), [](const auto& s) {
    return s->state == Slot::kWaiting && !s->dropped;
  });
  return first == slots_.end() ? nullptr : first->get();
}

void DecodeAhead::Worker() {
  engine::Module& engine = engine::Get();
  uint64_t offersSeen = 0;
  for (;;) {
    Slot* s = nullptr;
    {
      std::unique_lock<std::mutex> hold(lock_);
      bool help = false;
      turn_.wait(hold, [&] {
        return stopping_ || (s = NextTurn()) != nullptr ||
               (help = engine.WorkOffered() != offersSeen);
      });
      if (!s && !help) return;  // stopping, with nothing left to do
      // No file's turn has come (the last files of a run are at work, or the budget is
      // held): the thread takes a share of the pictures being computed meanwhile.
      if (!s) {
        hold.unlock();
        offersSeen = engine.WorkOffered();
        engine.Help();
        continue;
      }
      s->state = Slot::kWorking;
      ++running_;
      // As much as the last file done held is set aside for it, so that the files started
      // after it find the budget as it will be.
      s->reserved = lastHeld_;
      s->held += lastHeld_;
      held_ += lastHeld_;
    }
    Work(*s);
    {
      std::lock_guard<std::mutex> hold(lock_);
      s->state = Slot::kEnded;
      --running_;
      // What was set aside and not used is free again.
      held_ -= s->reserved;
      s->held -= s->reserved;
      s->reserved = 0;
      if (s->done && s->held > 0) lastHeld_ = s->held;
    }
    // The one who waits for it, and the files after it, whose turn may come.
    turn_.notify_all();
  }
}

void DecodeAhead::AwaitEnd(Slot& slot) {
  std::unique_lock<std::mutex> hold(lock_);
  if (slot.state == Slot::kWaiting) {
    slot.state = Slot::kEnded;
    slot.idle = true;
    return;
  }
  turn_.wait(hold, [&] { return slot.state == Slot::kEnded; });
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
  if (s.photo && !s.dropped) Convert(s, ahead);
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
  AwaitEnd(**slot);
  {
    std::lock_guard<std::mutex> hold(lock_);
    held_ -= (*slot)->held;
    slots_.erase(slot);
  }
  // Its bytes and its place in the order are free for the slots after it.
  turn_.notify_all();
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
    slot->photo = ConvertedAndSaved(f->then) && FitsOnOneThread(f->path, f->then[0]);
    {
      std::lock_guard<std::mutex> hold(lock_);
      slots_.push_back(std::move(slot));
    }
    turn_.notify_all();
  }
  // The threads come as files do, and go when none is left: a run's end leaves none behind.
  const size_t threads = std::min(slots_.size(), static_cast<size_t>(threads_));
  if (workers_.size() < threads && !telling_)
    telling_ = engine::Get().TellOfWork([this] {
      std::lock_guard<std::mutex> hold(lock_);
      turn_.notify_all();
    });
  while (workers_.size() < threads) workers_.emplace_back([this] { Worker(); });
  if (slots_.empty() && !workers_.empty()) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
    }
    turn_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    stopping_ = false;
    engine::Get().StopTelling(*telling_);
    telling_.reset();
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
  // The pictures and frames let go by the photos taken are kept for the next ones, within the
  // budget: a picture's fresh memory costs the system more than its decode.
  KeepPixelsUpTo(converting ? budget_ : kKeptPixelBytes);
}

std::optional<Ahead> DecodeAhead::Take(const std::string& path) {
  const auto it =
      std::find_if(slots_.begin(), slots_.end(), [&](const auto& s) { return s->path == path; });
  if (it == slots_.end()) return std::nullopt;
  Slot& slot = **it;
  bool here = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (slot.state == Slot::kWaiting) {
      slot.state = Slot::kWorking;
      here = true;
    }
  }
  // Its turn has not come: rather than wait for it, the work is done on this thread, as a
  // working thread would have done it.
  if (here) {
    Work(slot);
    {
      std::lock_guard<std::mutex> hold(lock_);
      slot.state = Slot::kEnded;
    }
    turn_.notify_all();
  }
  AwaitEnd(slot);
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
