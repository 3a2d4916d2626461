#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/decode_ahead.h"
#include "host/document.h"
#include "platform/script_runtime.h"

namespace host {

namespace engine {
// Sets what the engine's libraries read from the environment (host/engine.h), so that their
// start changes nothing in it. First thing in main, before any thread starts.
void PrepareProcess();
}  // namespace engine

class ImageHost;
// A script's text, as the host runs it: given the run, returns its answer ("" for procedures).
using ScriptHandler = std::function<std::string(ImageHost&, const platform::ScriptRun&)>;

// The image host: the in-process image editor that the program drives through its scripts.
class ImageHost : public platform::ScriptEngine {
 public:
  ImageHost();
  ~ImageHost() override;

  std::string RunScript(const platform::ScriptRun& run) override;
  // The photos a folder run opens next are decoded meanwhile, up to the read-ahead depth, and
  // converted and made into their files' bytes when the run says that is what comes next for
  // them. No more coming (the run has ended), the memory kept for the next pictures goes back
  // to the system.
  void ReadAhead(const std::vector<platform::ComingFile>& files) override;
  std::vector<std::string> OpenFiles() const override;
  // How many photos beyond the one opened next are worked on ahead; 0 does nothing ahead.
  int ReadAheadDepth() const { return ahead_.Depth(); }
  void SetReadAheadDepth(int depth) { ahead_.SetDepth(depth); }
  void Register(int number, ScriptHandler handler);
  bool Implements(int number) const { return handlers_.count(number) != 0; }

  // For the script that runs now: what was made ahead for it, when the front document is a
  // photo just opened from work done ahead, `run` is the script said to come next on it, with
  // the same parameters, and that part was made. The frame of its conversion; the bytes of its
  // closing save's file, and their type's name.
  std::optional<VideoFrame> FrameAhead(const platform::ScriptRun& run);
  std::optional<std::string> FileAhead(const platform::ScriptRun& run, std::string* typeName);

  // Documents, front last.
  const std::vector<std::unique_ptr<Document>>& Documents() const { return documents_; }
  Document* Front() { return documents_.empty() ? nullptr : documents_.back().get(); }
  // The same documents in the order they were made or opened, as a Window menu lists them.
  const std::vector<Document*>& InOpenOrder() const { return opened_; }
  // Adds a document in front and gives it an "Untitled-N" name when it has none.
  Document& Add(Document doc);
  Document& NewDocument(int width, int height, double pixelAspect = 1.0);
  // Opens an image file as a new front document of one layer; nullptr when it cannot.
  Document* Open(const std::string& path, std::string* error = nullptr);
  bool LastOpenFailed() const { return lastOpenFailed_; }
  void BringToFront(const Document* doc);
  void Close(const Document* doc);

  // Where the host writes what a person would see in its log; stderr by default.
  void SetLogSink(std::function<void(const std::string&)> sink) { log_ = std::move(sink); }
  void Log(const std::string& line) const;

  // Told after every script run and document change, so a view can repaint.
  void SetChangedCallback(std::function<void()> cb) { changed_ = std::move(cb); }
  void NotifyChanged() const {
    if (changed_) changed_();
  }

  static constexpr const char* kVersion = "8.0";

 private:
  std::map<int, ScriptHandler> handlers_;
  std::vector<std::unique_ptr<Document>> documents_;
  std::vector<Document*> opened_;
  int untitledCount_ = 0;
  bool lastOpenFailed_ = false;
  std::function<void(const std::string&)> log_;
  std::function<void()> changed_;
  DecodeAhead ahead_{DecodeAhead::MachineDepth()};
  // What was done ahead for the document opened last, while the scripts it was done for may
  // still come: its conversion first, then its save.
  struct OpenedAhead {
    const Document* doc = nullptr;
    Ahead made;
    size_t next = 0;  // the script of made.then that comes next
  };
  std::optional<OpenedAhead> openedAhead_;
  // Whether `run` is the script said to come next on the front document.
  bool AwaitedAhead(const platform::ScriptRun& run) const;
};

// Reading a run's parameters: the text of parameter i (an integer as its decimal text, a
// missing one as ""), and the integer of parameter i (a text that is no whole number as
// fallback).
std::string ArgText(const platform::ScriptRun& run, size_t i);
int ArgInt(const platform::ScriptRun& run, size_t i, int fallback = 0);

// The host's script families; each registers its scripts' texts.
void RegisterQueryScripts(ImageHost& host);
void RegisterActionScripts(ImageHost& host);
void RegisterGridScripts(ImageHost& host);
void RegisterSaveScripts(ImageHost& host);
void RegisterFileScripts(ImageHost& host);

}  // namespace host
