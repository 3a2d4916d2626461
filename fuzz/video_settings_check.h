#pragma once
// The check behind the capture settings reader's fuzz target (the grabber's settings bytes, as
// the file "Zorvane 2.2" holds them), shared with the test that replays its seeds. Empty when
// the reader handled the bytes soundly, else what went wrong.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/video_grabber.h"

inline std::string CheckVideoSettingsReader(std::string_view input) {
  const std::string bytes(input);
  platform::VideoGrabber grabber;
  const std::string before = grabber.Settings();
  const platform::VideoInputChoice input0 = platform::CurrentVideoInput();
  if (!grabber.SetSettings(bytes)) {
    if (grabber.Settings() != before) return "refused bytes changed the settings";
    if (!(platform::CurrentVideoInput() == input0)) return "refused bytes changed the input";
    return {};
  }
  // Accepted bytes are settings of the grabber's own form: they read back unchanged, and name
  // the test pattern or a capture device, nothing else.
  if (grabber.Settings() != bytes) return "accepted bytes do not read back the same";
  const std::string device = platform::CurrentVideoInput().device;
  if (!device.empty() && device.rfind("/dev/", 0) != 0) return "a path outside /dev was taken";
  for (size_t at = 0; at < device.size();) {
    const size_t end = std::min(device.find('/', at), device.size());
    const std::string part = device.substr(at, end - at);
    if (part == "." || part == "..") return "a path climbing out of its folder";
    at = end + 1;
  }
  return {};
}
