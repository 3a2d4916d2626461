#pragma once

namespace harness {

// Steps that look into the image host's documents and put pictures on the clipboard.
void RegisterHostSteps();

}  // namespace harness
