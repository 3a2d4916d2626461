// Steps for the format actions that no window of the program starts yet: the preparation of a
// still that the capture window has just grabbed and placed in the image host.
#include <optional>

#include "formats/format_actions.h"
#include "harness/scenario.h"
#include "harness/shell_steps.h"
#include "harness/steps.h"

namespace harness {

void RegisterFormatSteps() {
  // prepare-captured FORMAT [W H]: as the capture window's grab does after placing the still,
  // for the format chosen in its list; W x H is the capture source's frame size, and without
  // it the grabber reports no frame.
  Scenario::AddStep("prepare-captured", [](Scenario& s, const std::vector<Token>& a) {
    int w = 0, h = 0;
    const bool sized = a.size() == 3 && IsInteger(a[1], &w) && IsInteger(a[2], &h);
    if (!sized && a.size() != 1) throw StepError("prepare-captured needs a format, W and H");
    ProgramServices(s);
    std::optional<formats::SourceSize> source;
    if (sized) source = formats::SourceSize{w, h};
    formats::PrepCapturedStill(a[0].text, [&] { return source; });
  });
}

}  // namespace harness
