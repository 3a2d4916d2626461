// Scenario steps around the files the image host writes: its own "Save As", what a written
// file holds, the front document, and a folder's contents.
#include <QDir>

#include "harness/file_info.h"
#include "harness/scenario.h"
#include "harness/steps.h"
#include "host/host_files.h"
#include "host/image_host.h"
#include "platform/text.h"

namespace harness {

namespace {

std::string Quoted(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
  return out;
}

std::string Size(int w, int h) {
  return platform::FormatInt(w) + " x " + platform::FormatInt(h);
}

}  // namespace

void RegisterSaveSteps() {
  // save-as PATH: the host's own "Save As" of the front document
  Scenario::AddStep("save-as", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("save-as needs one path");
    host::Document* d = s.Host().Front();
    if (!d) throw StepError("no document is open in the image host");
    std::string error;
    if (host::SaveDocumentAs(*d, s.Path(a[0].text), &error))
      s.Log("document saved as " + d->path);
    else
      s.Log("document not saved: " + error);
  });
  // file-info PATH: what the file holds, as another program reads it
  Scenario::AddStep("file-info", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("file-info needs one path");
    const std::string path = s.Path(a[0].text);
    const std::optional<harness::ImageFileInfo> info = harness::InspectImageFile(path);
    if (!info) {
      s.Log("file " + path + ": no picture");
      return;
    }
    std::string line = "file " + path + ": " + info->type + ", " + Size(info->width, info->height) +
                       ", " + platform::FormatInt(info->channels) + " channels";
    if (!info->layers.empty()) line += ", layers " + Quoted(info->layers);
    s.Log(line);
  });
  // front-info: the front document as the host holds it
  Scenario::AddStep("front-info", [](Scenario& s, const std::vector<Token>&) {
    const host::Document* d = s.Host().Front();
    if (!d) {
      s.Log("front: none");
      return;
    }
    std::vector<std::string> names;
    for (const host::Layer& l : d->layers)
      names.push_back(l.name + (l.isText() ? " (text \"" + l.text->text + "\")" : ""));
    std::string line = "front: " + d->name + ", " + Size(d->width, d->height) + ", aspect " +
                       platform::FormatFixed(d->pixelAspect, 2) + ", layers " + Quoted(names);
    line += d->alpha ? ", alpha channel" : ", no alpha channel";
    line += ", " + platform::FormatInt(static_cast<long long>(d->guides.size())) + " guides";
    line += d->path.empty() ? ", never saved" : ", saved at " + d->path;
    s.Log(line);
  });
  // folder-list PATH: every entry of a folder, hidden ones too, by name
  Scenario::AddStep("folder-list", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("folder-list needs one path");
    const std::string path = s.Path(a[0].text);
    const QStringList entries =
        QDir(QString::fromStdString(path))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    std::string line;
    for (const QString& e : entries) line += (line.empty() ? "" : ", ") + e.toStdString();
    s.Log("folder " + path + ": " + (line.empty() ? "empty" : line));
  });
}

}  // namespace harness
