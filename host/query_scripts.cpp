// The host's query scripts: what the program asks of the host and its front document.
#include <string>

#include "host/image_host.h"
#include "platform/text.h"

namespace host {

namespace {

std::string DocumentDescription(const Document& d) {
  using platform::FormatFixed;
  using platform::FormatInt;
  return FormatFixed(d.width, 1) + "," + FormatFixed(d.height, 1) + "," +
         FormatFixed(d.resolution, 1) + "," + d.mode + "," + d.name + "," + d.path + "," +
         FormatInt(d.ChannelCount()) + "," + FormatFixed(d.pixelAspect, 1);
}

}  // namespace

void RegisterQueryScripts(ImageHost& host) {
  // scriptingchk
  host.Register(
      177, [](ImageHost&, const platform::ScriptRun&) { return std::string(ImageHost::kVersion); });
  // chkopndoc
  host.Register(178, [](ImageHost& h, const platform::ScriptRun&) {
    return platform::FormatInt(static_cast<long long>(h.Documents().size()));
  });
  // getdocinfo: empty for no document and for one never saved
  host.Register(180, [](ImageHost& h, const platform::ScriptRun&) {
    const Document* d = h.Front();
    if (!d || d->path.empty()) return std::string();
    return DocumentDescription(*d);
  });
  // gettxtlyr: text layers outside layer sets, from the top
  host.Register(181, [](ImageHost& h, const platform::ScriptRun&) {
    std::string out;
    const Document* d = h.Front();
    if (!d) return out;
    for (auto it = d->layers.rbegin(); it != d->layers.rend(); ++it) {
      if (!it->isText() || !it->layerSet.empty()) continue;
      if (!out.empty()) out += ",";
      out += it->name;
    }
    return out;
  });
  // cntlyrs
  host.Register(213, [](ImageHost& h, const platform::ScriptRun&) {
    const Document* d = h.Front();
    if (!d) return std::string();
    return platform::FormatInt(static_cast<long long>(d->layers.size()));
  });
}

}  // namespace host
