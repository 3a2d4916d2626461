/*
 * Registers scenario steps that log the image host's front document, sample one of its pixels as
 * displayed, and put a plain picture on the clipboard. Bad words raise StepError, while results go
 * to the scenario's log. The helpers above the registration turn words into numbers and insist on
 * an open document.
 */
#include "harness/scenario.h"
#include "harness/steps.h"
#include "host/guides.h"
#include "host/image_host.h"
#include "platform/clipboard.h"
#include "platform/text.h"

namespace harness {

namespace {

int WholeNumber(const Token& t) {
  int v = 0;
  if (!IsInteger(t, &v)) throw StepError("not a whole number: " + t.text);
  return v;
}

// The reference points at the host's own document, so it is used within the step and not kept.
const host::Document& Front(Scenario& s) {
  const host::Document* d = s.Host().Front();
  if (!d) throw StepError("no document is open in the image host");
  return *d;
}

}  // namespace

void RegisterHostSteps() {
  // describe: the front document as the host holds it
  Scenario::AddStep("describe", [](Scenario& s, const std::vector<Token>&) {
    // Asks the host directly instead of through Front, because here having no document is a result
    // to log, not an error.
    const host::Document* d = s.Host().Front();
    if (!d) {
      s.Log("document: none");
      return;
    }
    std::string layers;
    // Names are joined with "|" in the order the document stores them, and a text layer adds its
    // text: a layer Back followed by a text layer Title reading News gives Back|Title="News".
    for (const host::Layer& l : d->layers) {
      layers += (layers.empty() ? "" : "|") + l.name;
      if (l.isText()) layers += "=\"" + l.text->text + "\"";
    }
    using platform::FormatInt;
    s.Log("document " + d->name + ": " + FormatInt(d->width) + " x " + FormatInt(d->height) +
          ", aspect " + platform::FormatFixed(d->pixelAspect, 4) + ", layers " + layers +
          ", channels " + FormatInt(d->ChannelCount()) + ", guides " +
          FormatInt(static_cast<long long>(d->guides.size())));
  });
  // pixel X Y: the front document's pixel as its view shows it, guides drawn over the picture
  Scenario::AddStep("pixel", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 2) throw StepError("pixel needs x and y");
    const host::Document& d = Front(s);
    const int x = WholeNumber(a[0]), y = WholeNumber(a[1]);
    // Coordinates count from 0, so a document 720 wide accepts x from 0 to 719. This must precede
    // the reads at x, y below.
    if (x < 0 || y < 0 || x >= d.width || y >= d.height)
      throw StepError("the pixel lies outside the document");
    // The guides are drawn into this separate raster, so sampling leaves the document's own layers
    // untouched.
    host::Raster shown = host::Composite(d);
    host::DrawGuides(shown, d.guides);
    const host::Pixel p = shown.at(x, y);
    using platform::FormatInt;
    std::string line = "pixel " + FormatInt(x) + "," + FormatInt(y) + ": " + FormatInt(p.r) + " " +
                       FormatInt(p.g) + " " + FormatInt(p.b) + " " + FormatInt(p.a);
    // This value comes from the document's separate alpha channel, whereas the fourth number above
    // is the alpha of the composited picture. Documents without such a channel log a shorter line.
    if (d.alpha) line += ", alpha channel " + FormatInt(d.alpha->at(x, y));
    s.Log(line);
  });
  // clipboard-picture W H R G B: a picture of one colour on the clipboard
  Scenario::AddStep("clipboard-picture", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 5) throw StepError("clipboard-picture needs width, height, red, green, blue");
    platform::ClipboardImage pic;
    pic.width = WholeNumber(a[0]);
    pic.height = WholeNumber(a[1]);
    // The upper limit also keeps the pixel count within int: 8192 x 8192 is 67,108,864.
    if (pic.width <= 0 || pic.height <= 0 || pic.width > 8192 || pic.height > 8192)
      throw StepError("the picture's size is out of range");
    const uint8_t rgba[4] = {static_cast<uint8_t>(WholeNumber(a[2])),
                             static_cast<uint8_t>(WholeNumber(a[3])),
                             static_cast<uint8_t>(WholeNumber(a[4])), 255};
    // Appends four bytes per pixel, so a 2 x 3 picture holds 24. With a single colour, row order
    // makes no difference.
    for (int i = 0; i < pic.width * pic.height; ++i)
      pic.rgba.insert(pic.rgba.end(), rgba, rgba + 4);
    platform::SetClipboardPicture(pic);
  });
}

}  // namespace harness
