// Opening an image file as the front document, and saving the front document in the type its
// file name asks for before closing it.
#include "host/export.h"
#include "host/image_host.h"
#include "host/photo_video.h"
#include "host/writers.h"
#include "platform/errors.h"

namespace host {

namespace {

void CloseWithSave(ImageHost& host, const platform::ScriptRun& run, bool alpha) {
  Document* doc = host.Front();
  if (!doc) throw platform::RuntimeError("There is no document to save.");
  // The document is closed whether its file could be written or not. The batch that runs this
  // opened it from a file it never writes; left open, it would still carry that file's name,
  // and a save at quit would put the converted frame over the original.
  try {
    const std::string path = ArgText(run, 0);
    std::string typeName;
    // A folder run's frame may have been made into its file's bytes ahead, for this very path.
    std::optional<std::string> bytes = host.FileAhead(run, &typeName);
    if (!bytes) bytes = ClosingSaveBytes(*doc, path, alpha, &typeName);
    SaveFile(path, *bytes);
    host.Log("saved " + path + ": " + typeName + (alpha ? " with alpha" : ""));
  } catch (...) {
    host.Close(doc);
    throw;
  }
  host.Close(doc);
}

}  // namespace

std::string ClosingSaveBytes(const Document& doc, const std::string& path, bool alpha,
                             std::string* typeName) {
  if (path.empty()) throw platform::RuntimeError("No file name was given for the save.");
  FileType type;
  if (!FileTypeForPath(path, &type))
    throw platform::RuntimeError("\"" + path +
                                 "\" could not be written: its extension names no file type "
                                 "that can be saved.");
  if (typeName) *typeName = FileTypeName(type);
  return EncodeAs(doc, type, alpha, GeometryFor(SizeFamily::SP, doc, "", ""));
}

void RegisterFileScripts(ImageHost& host) {
  // opendoc: a file that cannot be opened opens nothing; the host remembers the failure. A
  // caller that asks it as a query learns how the open went: "1" when the file opened, else
  // the host's reason raised, as File > Open would show it.
  host.Register(267, [](ImageHost& h, const platform::ScriptRun& run) {
    std::string error;
    const bool opened = h.Open(ArgText(run, 0), &error) != nullptr;
    if (!run.function) return std::string();
    if (!opened) throw platform::RuntimeError(error);
    return std::string("1");
  });
  host.Register(kCloseWithSaveScript, [](ImageHost& h, const platform::ScriptRun& run) {
    CloseWithSave(h, run, false);
    return std::string();
  });
  host.Register(kCloseWithSaveAlphaScript, [](ImageHost& h, const platform::ScriptRun& run) {
    CloseWithSave(h, run, true);
    return std::string();
  });
}

}  // namespace host
