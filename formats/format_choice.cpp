/*
 * Finds the row of a format text and narrows it to one script, by layer count or frame size first
 * and by the 16:9 or 4:3 choice last. The functions only return their decision; the caller shows
 * the message and runs the script.
 */
#include "formats/format_choice.h"

#include "platform/text.h"

namespace formats {

ScriptProc ChooseByRadios(const FormatScript& s, SafeGridRadios radios) {
  if (!s.SafeGridChooses()) return s.script;
  // Tested first, so 16:9 wins if both are on.
  if (radios.sixteenNine) return s.script;
  if (radios.fourThree) return s.script4x3;
  return nullptr;
}

ScriptProc ChooseByPref(const FormatScript& s, int32_t hdsgpref) {
  if (!s.SafeGridChooses()) return s.script;
  if (hdsgpref == 1) return s.script;
  if (hdsgpref == 2) return s.script4x3;
  return nullptr;
}

Layers ReadLayerCount(std::string_view answer) {
  if (platform::StrEq(answer, "1")) return Layers::One;
  if (answer.empty() || platform::StrEq(answer, "0")) return Layers::NoDocument;
  // The answer is compared as text, so "3" lands here, and so does anything unexpected such as
  // "1.0".
  return Layers::Several;
}

ScriptProc NewDocumentScript(std::string_view format, SafeGridRadios radios) {
  const VideoFormat* f = FindVideoFormat(format);
  return f ? ChooseByRadios(f->newDocument, radios) : nullptr;
}

Choice GraphicChoice(std::string_view format, Layers layers, SafeGridRadios radios) {
  const VideoFormat* f = FindVideoFormat(format);
  if (!f || layers == Layers::NoDocument) return {};
  if (layers == Layers::One) return {ChooseByRadios(f->graphic, radios)};
  // A row without a multi-layer script is the refused case. It is tested before the radios,
  // because a null from ChooseByRadios means only that no radio is on and carries no message.
  if (!f->graphicLayers.script) return {nullptr, kLayeredToNonSquareMessage};
  return {ChooseByRadios(f->graphicLayers, radios)};
}

Choice StillChoice(std::string_view format, std::string_view docwidth, std::string_view docheight,
                   SafeGridRadios radios) {
  const VideoFormat* f = FindVideoFormat(format);
  if (!f) return {};
  for (const StillSize& size : f->stills) {
    // The description writes sizes with one decimal: "720.0" fits, "720" does not.
    if (platform::StrEq(docwidth, platform::FormatFixed(size.width, 1)) &&
        platform::StrEq(docheight, platform::FormatFixed(size.height, 1)))
      return {ChooseByRadios(size.prep, radios)};
  }
  return {nullptr, f->sizeMessage};
}

CapturedStillPlan PlanCapturedStill(std::string_view format, int32_t sourceWidth,
                                    int32_t sourceHeight, int32_t hdsgpref) {
  const VideoFormat* f = FindVideoFormat(format);
  // Every still is interlaced video except a progressive 720p frame; an empty popup or an
  // unknown text is de-interlaced too.
  CapturedStillPlan plan{!(f && f->capturedKeepsFields)};
  if (!f) return plan;
  for (const StillSize& size : f->stills) {
    if (size.width == sourceWidth && size.height == sourceHeight) {
      // The first fitting size decides, even if the setting yields null: with hdsgpref 0 and a
      // safe-grid script, the plan keeps its deinterlace flag and has no script.
      plan.script = ChooseByPref(size.prep, hdsgpref);
      break;
    }
  }
  return plan;
}

}  // namespace formats
