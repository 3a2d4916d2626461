#include "host/image_host.h"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <limits>
#include <thread>
#include <utility>

#include "host/codec.h"
#include "host/open_failure.h"
#include "host/writers.h"
#include "platform/errors.h"
#include "platform/file_items.h"
#include "platform/text.h"

namespace host {

namespace {

// Files the host writes and the engine's own buffers are buffers of megabytes (8 MB for a
// 1920 x 1080 Targa), made and let go several times a save. By default the C library hands such
// buffers back to the system as they are freed and takes fresh ones for the next, and every
// fresh page is faulted in and zeroed again. Buffers up to 32 MB come from the heap instead, and
// up to 128 MB freed at its top stays there for the next document, until a folder run ends
// (ReadAhead). Pictures have memory of their own (AllocatePixels).
// A folder run and the engine work on a thread a core and more. By default each thread that
// allocates at once with another gets a heap of its own, up to eight a core, and what is left
// at the top of those heaps is not given back when a run ends: a heap a core is enough.
void KeepLargeBuffersForReuse() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
}

}  // namespace

ImageHost::ImageHost() {
  static const bool reused = (KeepLargeBuffersForReuse(), true);
  (void)reused;
  RegisterQueryScripts(*this);
  RegisterActionScripts(*this);
  RegisterGridScripts(*this);
  RegisterSaveScripts(*this);
  RegisterFileScripts(*this);
}

ImageHost::~ImageHost() = default;

std::vector<std::string> ImageHost::OpenFiles() const {
  std::vector<std::string> files;
  for (const std::unique_ptr<Document>& doc : documents_)
    if (!doc->path.empty()) files.push_back(doc->path);
  return files;
}

void ImageHost::ReadAhead(const std::vector<platform::ComingFile>& files) {
  ahead_.Expect(files);
  if (!files.empty()) return;
  openedAhead_.reset();
  ReleaseKeptPixels();
  // What the run's files, frames and the engine's buffers left free in the C library's heaps.
  malloc_trim(0);
}

void ImageHost::Register(int number, ScriptHandler handler) {
  handlers_[number] = std::move(handler);
}

namespace {

bool SameRun(const platform::ScriptRun& a, const platform::ScriptRun& b) {
  if (a.number != b.number || a.args.size() != b.args.size()) return false;
  for (size_t i = 0; i < a.args.size(); ++i)
    if (ArgText(a, i) != ArgText(b, i)) return false;
  return true;
}

}  // namespace

bool ImageHost::AwaitedAhead(const platform::ScriptRun& run) const {
  const OpenedAhead& o = *openedAhead_;
  return !documents_.empty() && documents_.back().get() == o.doc && o.next < o.made.then.size() &&
         SameRun(run, o.made.then[o.next]);
}

std::optional<VideoFrame> ImageHost::FrameAhead(const platform::ScriptRun& run) {
  if (!openedAhead_ || !AwaitedAhead(run) || openedAhead_->next != 0) return std::nullopt;
  openedAhead_->next = 1;
  return std::exchange(openedAhead_->made.frame, std::nullopt);
}

std::optional<std::string> ImageHost::FileAhead(const platform::ScriptRun& run,
                                                std::string* typeName) {
  if (!openedAhead_ || !AwaitedAhead(run) || openedAhead_->next != 1 || !openedAhead_->made.bytes)
    return std::nullopt;
  if (typeName) *typeName = openedAhead_->made.typeName;
  std::optional<std::string> bytes = std::move(openedAhead_->made.bytes);
  openedAhead_.reset();
  return bytes;
}

std::string ImageHost::RunScript(const platform::ScriptRun& run) {
  // Any other script, or other parameters, and what was done ahead no longer stands for what
  // the scripts do: they do it themselves.
  if (openedAhead_ && !AwaitedAhead(run)) openedAhead_.reset();
  auto it = handlers_.find(run.number);
  if (it == handlers_.end()) {
    Log("script " + platform::FormatInt(run.number) + " is not implemented by the image host");
    return {};
  }
  std::string answer;
  try {
    answer = it->second(*this, run);
  } catch (const platform::RuntimeError&) {
    NotifyChanged();
    throw;
  } catch (const std::exception& e) {
    // No script may take the program down: whatever went wrong reaches the caller as the
    // runtime's error, with the host's own words.
    NotifyChanged();
    throw platform::RuntimeError(e.what());
  }
  NotifyChanged();
  return answer;
}

Document& ImageHost::Add(Document doc) {
  if (doc.name.empty()) doc.name = "Untitled-" + platform::FormatInt(++untitledCount_);
  documents_.push_back(std::make_unique<Document>(std::move(doc)));
  opened_.push_back(documents_.back().get());
  NotifyChanged();
  return *documents_.back();
}

Document& ImageHost::NewDocument(int width, int height, double pixelAspect) {
  return Add(MakeDocument(width, height, pixelAspect));
}

namespace {

// A picture read by the engine (or read ahead already), as a document of one layer; else why
// it was not read.
std::optional<Document> FlatDocument(const std::string& path, std::optional<DecodedImage> decoded,
                                     std::string& problem) {
  if (!decoded) decoded = ReadImageFile(path, &problem);
  if (!decoded) return std::nullopt;
  return PictureDocument(std::move(*decoded));
}

// Whether the file begins as a PSD does.
bool IsPsd(const std::string& path) {
  char magic[4] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(magic, 4) && std::string_view(magic, 4) == "8BPS";
}

}  // namespace

Document* ImageHost::Open(const std::string& path, std::string* error) {
  // A PSD is taken apart into its layers, text layers, guides and alpha channel; any other
  // file, and a PSD the host cannot take apart, opens flattened as one layer. A PSD whose own
  // structure is broken goes no further.
  std::string problem = UnreadableFileProblem(path);
  std::optional<Document> doc;
  bool damaged = false;
  if (problem.empty() && IsPsd(path)) {
    // Only a PSD is read whole; any other picture goes from the file to its raster.
    std::string bytes;
    Oversize oversize;
    if (platform::ReadWholeFile(path, bytes, nullptr, std::numeric_limits<size_t>::max()))
      doc = DecodePsd(bytes, &damaged, &oversize);
    else
      problem = ReadFailureProblem(path);
    if (oversize.layers > 0)
      problem = TooLargeMessage(path, oversize.width, oversize.height, oversize.layers);
  }
  std::optional<Ahead> ahead;
  if (!doc && !damaged && problem.empty()) {
    ahead = ahead_.Take(path);
    doc = FlatDocument(
        path, ahead ? std::optional<DecodedImage>(std::move(ahead->picture)) : std::nullopt,
        problem);
  }
  lastOpenFailed_ = !doc;
  if (!doc) {
    const std::string message = problem.empty() ? OpenFailureMessage(path, damaged) : problem;
    Log(message);
    if (error) *error = message;
    return nullptr;
  }
  doc->path = path;
  const size_t slash = path.find_last_of('/');
  doc->name = slash == std::string::npos ? path : path.substr(slash + 1);
  Document& opened = Add(std::move(*doc));
  if (ahead && ahead->frame) openedAhead_ = OpenedAhead{&opened, std::move(*ahead), 0};
  return &opened;
}

void ImageHost::BringToFront(const Document* doc) {
  auto it = std::find_if(documents_.begin(), documents_.end(),
                         [doc](const auto& d) { return d.get() == doc; });
  if (it == documents_.end()) return;
  std::rotate(it, it + 1, documents_.end());
  NotifyChanged();
}

void ImageHost::Close(const Document* doc) {
  if (openedAhead_ && openedAhead_->doc == doc) openedAhead_.reset();
  std::erase(opened_, doc);
  std::erase_if(documents_, [doc](const auto& d) { return d.get() == doc; });
  NotifyChanged();
}

void ImageHost::Log(const std::string& line) const {
  if (log_)
    log_(line);
  else
    std::cerr << "image host: " << line << '\n';
}

std::string ArgText(const platform::ScriptRun& run, size_t i) {
  if (i >= run.args.size()) return {};
  const platform::ScriptArg& a = run.args[i];
  return a.isInteger ? platform::FormatInt(a.integer) : a.text;
}

int ArgInt(const platform::ScriptRun& run, size_t i, int fallback) {
  if (i >= run.args.size()) return fallback;
  const platform::ScriptArg& a = run.args[i];
  if (a.isInteger) return a.integer;
  int value = 0;
  const char* b = a.text.data();
  const char* e = b + a.text.size();
  auto r = std::from_chars(b, e, value);
  if (r.ec != std::errc() || r.ptr != e) return fallback;
  return value;
}

}  // namespace host
