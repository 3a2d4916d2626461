#pragma once
// The check behind the capture settings file's fuzz target (the deck port's name before the
// grabber's bytes), shared with the test that replays its seeds. Empty when the reader handled
// the bytes soundly, else what went wrong.
#include <string>
#include <string_view>

#include "capture/capture_window.h"

inline std::string CheckCaptureSettingsReader(std::string_view input) {
  const std::string bytes(input);
  const CaptureSettings read = DecodeCaptureSettings(bytes);
  if (read.deckPort.size() > 255) return "a port name longer than its record holds";
  if (read.grabber.size() > bytes.size() ||
      bytes.compare(bytes.size() - read.grabber.size(), read.grabber.size(), read.grabber) != 0)
    return "the grabber's bytes are not the end of the file";
  // What was read is written as a file that reads back the same.
  const CaptureSettings again = DecodeCaptureSettings(EncodeCaptureSettings(read));
  if (again.deckPort != read.deckPort || again.grabber != read.grabber)
    return "a written file does not read back the same";
  return {};
}
