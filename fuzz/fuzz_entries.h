#pragma once
// The checks behind the fuzz targets, shared with the test that replays their seed files.
// Each returns an empty text when the reader handled the input soundly, else what went wrong.
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/prefs_file.h"
#include "app/vxm_module.h"

inline std::string CheckPrefsReader(std::string_view bytes) {
  App read;
  const int fields = DecodeUserPrefs(bytes, read);
  if (fields < 0 || fields > kUserPrefsFieldCount) return "field count out of range";
  // How many fields are read depends on the bytes alone, not on the values held before.
  App other;
  other.windowposition = other.defaultsavedir = other.miniposition = "keep";
  other.bugx = other.bugh = other.gridr = 9;
  if (DecodeUserPrefs(bytes, other) != fields) return "field count depends on the old values";
  // A shorter piece of the same bytes never yields more fields.
  App half;
  if (DecodeUserPrefs(bytes.substr(0, bytes.size() / 2), half) > fields)
    return "a prefix reads more fields than the whole";
  // Whatever was read is written as a whole file that reads back the same.
  const std::string written = EncodeUserPrefs(read);
  App again;
  if (DecodeUserPrefs(written, again) != kUserPrefsFieldCount)
    return "a written file does not read whole";
  if (EncodeUserPrefs(again) != written) return "a written file does not read back the same";
  return {};
}

inline std::string CheckDescriptionReader(std::string_view input) {
  const std::string text(input);
  const DocumentDescription d = ParseDocumentDescription(text);
  const std::string* const fields[] = {&d.width, &d.height, &d.resolution, &d.mode,
                                       &d.name,  &d.path,   &d.channels,   &d.pixelAspect};
  size_t commas = 0;
  for (char c : text) commas += c == ',';
  // The fields are the text, cut but not changed: joined again they give it back.
  const size_t used = commas >= 7 ? 8 : commas + 1;
  std::string joined;
  for (size_t i = 0; i < 8; ++i) {
    if (i >= used) {
      if (!fields[i]->empty()) return "a field beyond the answer is not empty";
      continue;
    }
    if (i > 0) joined += ',';
    joined += *fields[i];
  }
  if (joined != text) return "the fields do not join back to the answer";
  for (int i : {0, 1, 2, 3, 6, 7}) {
    if (commas >= 7 && fields[i]->find(',') != std::string::npos)
      return "a number field holds a comma";
  }
  const std::string folder = d.Folder();
  if (!folder.empty() && (folder.back() != '/' || d.path.compare(0, folder.size(), folder) != 0 ||
                          d.path.find('/', folder.size()) != std::string::npos))
    return "the folder is not the path's parent folder";
  if (folder.empty() && d.path.find('/') != std::string::npos) return "a folder was lost";
  return {};
}
