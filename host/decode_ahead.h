#pragma once
// Photos worked on ahead: while the host converts and writes one photo of a folder, the next
// ones are already being decoded, and, when the run has said what comes next for them (the
// Photo-Video conversion and its closing save), converted and made into their files' bytes, on
// threads of their own. Nothing is written and no document is made there: the scripts still
// open, convert and save each photo in the run's order, and take what was done ahead.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/codec.h"
#include "host/photo_video.h"
#include "platform/script_runtime.h"

namespace host {

// The most bytes held by the work done ahead at one time: 384 MB, the decoded pictures, their
// frames and their files' bytes; eleven 3000 x 2000 photos converted into 1920 x 1080 frames
// (one on each of eight cores, and three done, waiting for their turn to be opened), or four
// pictures of 24 megapixels decoded. A picture that would pass it is read when it is opened, so
// a folder of the largest pictures needs no more memory than converting them one by one, plus
// at most this.
inline constexpr size_t kReadAheadBytes = size_t{384} << 20;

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

  // How many files are worked on at once: with the thread that runs the scripts, one thread a
  // core.
  static int MachineThreads();
  // How far ahead the files are worked on: twice the threads, so that a thread whose file is
  // done takes the next at once, while the earlier files wait for their turn to be opened. The
  // budget holds it to what the memory allows.
  static int MachineDepth();

  // How many files beyond the one opened next are worked on meanwhile; 0 does nothing ahead.
  int Depth() const { return depth_; }
  void SetDepth(int depth);

  // The files expected to open next, the next one first. The first files up to the depth
  // beyond it are worked on ahead, in that order, on as many threads at once as the machine
  // has cores, as long as what is held stays within the budget; any other work ahead is let
  // go. Only the photos the JPEG library decodes straight into a raster are read ahead: every
  // other file is read when it is opened, as it always is.
  void Expect(const std::vector<platform::ComingFile>& files);

  // What was done for the file, when it was read ahead and the file is still the one that was
  // read (same file, size and times); waits for its work to end, or does it here when its
  // turn has not come yet. Nothing otherwise: the caller reads the file itself.
  std::optional<Ahead> Take(const std::string& path);

 private:
  struct Slot;
  // Whether `bytes` more may be held for the slot; if so, they count until it goes.
  bool Admit(Slot& slot, size_t bytes);
  // A working thread: takes the files in their turn and works on each, and while no file's
  // turn has come helps the engine with the pictures being computed, until it is stopped.
  void Worker();
  // The file whose turn has come (under lock_): the first file still waiting, when a thread is
  // free and as much as the last file done held still fits in the budget; else nothing.
  Slot* NextTurn() const;
  // Waits until the slot's work has ended; one whose turn has not come ends at once.
  void AwaitEnd(Slot& slot);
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
  int threads_;
  size_t budget_;
  mutable std::mutex lock_;       // the working threads take their turns and admit their work
  std::condition_variable turn_;  // a file came or went, a thread came free, bytes were let go
  size_t held_ = 0;
  int running_ = 0;                           // files being worked on by the working threads
  size_t lastHeld_ = 0;                       // what the last file done held
  bool stopping_ = false;                     // the working threads are to end
  std::vector<std::unique_ptr<Slot>> slots_;  // in the order expected; changed under lock_
  std::vector<std::thread> workers_;
  bool sharing_ = false;  // the engine keeps to one thread an operation
  std::optional<int> telling_;  // the working threads are told of work the engine offers
};

}  // namespace host
