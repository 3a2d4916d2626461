// Opening an image file as the front document, and saving the front document in the type its
// file name asks for before closing it.
#include "host/export.h"
#include "host/image_host.h"
#include "host/writers.h"
#include "platform/errors.h"

namespace host {

namespace {

void CloseWithSave(ImageHost& host, const platform::ScriptRun& run, bool alpha) {
  Document* doc = host.Front();
  if (!doc) throw platform::RuntimeError("There is no document to save.");
  const std::string path = ArgText(run, 0);
  FileType type;
  if (!FileTypeForPath(path, &type))
    throw platform::RuntimeError("\"" + path +
                                 "\" could not be written: its extension names no file type "
                                 "that can be saved.");
  // Written at its own size; the document is closed only once its file is safely there.
  SaveFile(path, EncodeAs(*doc, type, alpha, GeometryFor(SizeFamily::SP, *doc, "", "")));
  host.Log("saved " + path + ": " + FileTypeName(type) + (alpha ? " with alpha" : ""));
  host.Close(doc);
}

}  // namespace

void RegisterFileScripts(ImageHost& host) {
  // opendoc: a file that cannot be opened opens nothing; the host remembers the failure. A
  // caller that asks it as a query learns how the open went: "0" when nothing opened.
  host.Register(267, [](ImageHost& h, const platform::ScriptRun& run) {
    h.Open(ArgText(run, 0));
    if (!run.function) return std::string();
    return std::string(h.LastOpenFailed() ? "0" : "1");
  });
  // closewithsave
  host.Register(268, [](ImageHost& h, const platform::ScriptRun& run) {
    CloseWithSave(h, run, false);
    return std::string();
  });
  // closewithsavealpha
  host.Register(269, [](ImageHost& h, const platform::ScriptRun& run) {
    CloseWithSave(h, run, true);
    return std::string();
  });
}

}  // namespace host
