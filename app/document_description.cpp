#include <string_view>
#include <vector>

#include "app/vxm_module.h"

namespace {

// The name and the path share the text between the fourth comma and the third comma from the
// end, and either may hold commas. A name holds no "/" and the path ends with "/" and the name,
// so the comma to split at is the one after which the rest ends that way. Failing that, the
// path is taken to start at the first "/" (paths are absolute); failing both, the first comma
// splits them, as a plain cut would.
void SplitNameAndPath(std::string_view both, DocumentDescription& d) {
  std::vector<size_t> commas;
  for (size_t i = both.find(','); i != std::string_view::npos; i = both.find(',', i + 1))
    commas.push_back(i);
  auto take = [&](size_t c) {
    d.name = both.substr(0, c);
    d.path = both.substr(c + 1);
  };
  const size_t firstSlash = both.find('/');
  for (size_t c : commas) {
    if (c > firstSlash) break;
    const std::string_view name = both.substr(0, c), path = both.substr(c + 1);
    if (path.size() > name.size() && path.ends_with(name) &&
        path[path.size() - name.size() - 1] == '/')
      return take(c);
  }
  if (firstSlash != std::string_view::npos && firstSlash > 0 && both[firstSlash - 1] == ',')
    return take(firstSlash - 1);
  take(commas.front());
}

}  // namespace

DocumentDescription ParseDocumentDescription(const std::string& text) {
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  for (size_t comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
    parts.push_back(rest.substr(0, comma));
    rest.remove_prefix(comma + 1);
  }
  parts.push_back(rest);

  DocumentDescription d;
  std::string* const fields[] = {&d.width, &d.height, &d.resolution, &d.mode,
                                 &d.name,  &d.path,   &d.channels,   &d.pixelAspect};
  if (parts.size() <= 8) {
    // A short answer (an empty one included): the fields it reaches, in order; the rest empty.
    for (size_t i = 0; i < parts.size(); ++i) *fields[i] = parts[i];
    return d;
  }
  // More commas than separators: the extra ones belong to the name or the path.
  for (size_t i = 0; i < 4; ++i) *fields[i] = parts[i];
  d.channels = parts[parts.size() - 2];
  d.pixelAspect = parts.back();
  const size_t from = parts[4].data() - text.data();
  const size_t to = parts[parts.size() - 2].data() - 1 - text.data();
  SplitNameAndPath(std::string_view(text).substr(from, to - from), d);
  return d;
}

std::string DocumentDescription::Folder() const {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

namespace VXMModule {

void ReadDocumentGlobals(const DocumentDescription& d) {
  docwidth = d.width;
  docheight = d.height;
  docres = d.resolution;
  docmode = d.mode;
  docname = d.name;
  docchannels = d.channels;
  docpar = d.pixelAspect;
}

void ClearDocumentGlobals() {
  for (std::string* s : {&docwidth, &docheight, &docres, &docmode, &docloc, &docpar, &docname,
                         &tempfile, &docchannels, &tempsepfile})
    s->clear();
  tempsize = 0;
}

}  // namespace VXMModule
