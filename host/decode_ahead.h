#pragma once
// Photos worked on ahead: while the host converts and writes one photo of a folder, the next
// ones are already being decoded, and, when the run has said what comes next for them (the
// Photo-Video conversion and its closing save), converted and made into their files' bytes, on
// threads of their own. Nothing is written and no document is made there: the scripts still
// open, convert and save each photo in the run's order, and take what was done ahead.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/codec.h"
#include "host/photo_video.h"
#include "platform/script_runtime.h"

namespace host {

// The most bytes held by the work done ahead at one time: 256 MB, the decoded pictures, their
// frames and their files' bytes; seven 3000 x 2000 photos converted into 1920 x 1080 frames, or
// two pictures of 24 megapixels decoded. A picture that would pass it is read when it is
// opened, so a folder of the largest pictures needs no more memory than converting them one by
// one, plus at most this.
inline constexpr size_t kReadAheadBytes = size_t{256} << 20;

// A picture file's document as the host opens it: one layer, "Background", the picture.
Document PictureDocument(DecodedImage picture);

// What was done ahead for one file.
struct Ahead {
  DecodedImage picture;
  // The scripts the run said would follow its opening, and what they were made into: the
  // frame of the conversion, and the bytes its closing save writes (with the name of their
  // type). Either is missing when it was not made ahead.
  std::vector<platform::ScriptRun> then;
  std::optional<VideoFrame> frame;
  std::optional<std::string> bytes;
  std::string typeName;
};

class DecodeAhead {
 public:
  explicit DecodeAhead(int depth, size_t budget = kReadAheadBytes);
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  // As deep as the machine's cores allow: with the thread that runs the scripts, one thread
  // a core.
  static int MachineDepth();

  // How many files beyond the one opened next are worked on meanwhile; 0 does nothing ahead.
  int Depth() const { return depth_; }
  void SetDepth(int depth);

  // The files expected to open next, the next one first. The first files up to the depth
  // beyond it are worked on ahead, each on a thread of its own, as long as what is held stays
  // within the budget; any other work ahead is let go. Only the photos the JPEG library
  // decodes straight into a raster are read ahead: every other file is read when it is opened,
  // as it always is.
  void Expect(const std::vector<platform::ComingFile>& files);

  // What was done for the file, when it was read ahead and the file is still the one that was
  // read (same file, size and times); waits for its work to end. Nothing otherwise: the caller
  // reads the file itself.
  std::optional<Ahead> Take(const std::string& path);

 private:
  struct Slot;
  // Whether `bytes` more may be held for the slot; if so, they count until it goes.
  bool Admit(Slot& slot, size_t bytes);
  void Work(Slot& slot);
  // Makes the frame and the file's bytes of a picture read ahead, within the budget.
  void Convert(Slot& slot, Ahead& ahead);
  // Ends the slot's work, and its bytes no longer count.
  void Forget(std::vector<std::unique_ptr<Slot>>::iterator slot);
  void Drop(size_t i);
  // While photos are converted ahead each of the engine's operations keeps to one thread, so
  // that the threads of the work ahead and the engine's together do not outnumber the cores.
  void ShareCores();

  int depth_;
  size_t budget_;
  std::mutex held_lock_;  // the slots' threads admit their work as they go
  size_t held_ = 0;
  std::vector<std::unique_ptr<Slot>> slots_;
  bool sharing_ = false;  // the engine keeps to one thread an operation
};

}  // namespace host
