#pragma once
// Shared by the video grabber's realisations only; never included outside platform/.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/video_grabber.h"

namespace platform::internal {

struct VideoFormatInfo {
  int width = 0, height = 0;
  double framesPerSecond = 30;
};

// One source of frames for the grabber.
class VideoInput {
 public:
  virtual ~VideoInput() = default;
  // The frame while video arrives; none without a signal.
  virtual std::optional<VideoFormatInfo> Format() const = 0;
  // Frames move on from Start until Stop; after Stop the last one holds.
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // Takes what has arrived; true when the current frame changed since the last call.
  virtual bool Update() = 0;
  // The current frame scaled to outWidth x outHeight RGBA pixels.
  virtual void Render(int outWidth, int outHeight, uint8_t* out) = 0;
  // The test pattern's time code now; "" for a device.
  virtual std::string TimeCode() const { return {}; }
};

std::unique_ptr<VideoInput> OpenTestPatternInput(int standard, bool signal);
// A Video4Linux device; an input without a signal when it cannot be opened or read.
std::unique_ptr<VideoInput> OpenVideo4LinuxInput(const std::string& path);
std::vector<VideoDeviceInfo> ListVideo4LinuxDevices();
// Whether a path may name a capture device (what a settings string may hold).
bool IsVideoDevicePath(const std::string& path);

int64_t VideoClockMicros();

}  // namespace platform::internal
