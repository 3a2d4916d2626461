#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard.h"

// The video grabber: live video from a capture device (a Video4Linux device, or the built-in
// test pattern when there is none), previewed in a window, with its own settings dialog and
// settings bytes, and single frames grabbed as pictures.

namespace platform {

class Window;

// A rectangle of whole pixels.
struct IntegerRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const IntegerRect&) const = default;
};

// A video input: the test pattern (no device) or a Video4Linux capture device.
struct VideoInputChoice {
  std::string device;  // "" the test pattern; else the device's path
  int standard = 1;    // the test pattern's standard: a row of VideoStandards()
  // The test pattern sends video (off: as if unplugged); the input's state, which the settings
  // bytes do not hold.
  bool signal = true;
  bool operator==(const VideoInputChoice&) const = default;
};

struct VideoDeviceInfo {
  std::string path;  // "/dev/video0"
  std::string name;  // as the device names itself
};
// The Video4Linux capture devices present now.
std::vector<VideoDeviceInfo> VideoDevices();

// The input a new grabber opens. As with the system's own default device, choosing an input in
// a grabber's settings (its dialog, or stored settings applied to it) makes it the default for
// the grabbers that follow. At start, and after ResetVideoInput, it is the first capture device,
// or the test pattern when there is none.
VideoInputChoice CurrentVideoInput();
void SelectVideoInput(const VideoInputChoice& choice);
void ResetVideoInput();

// The settings dialog of the grabber. Ask shows the choice and the devices to pick from and
// answers whether the user confirmed it; the choice then holds what was picked.
class VideoSettingsService {
 public:
  virtual ~VideoSettingsService() = default;
  virtual bool Ask(VideoInputChoice& choice, const std::vector<VideoDeviceInfo>& devices) = 0;
};
// Installs a realisation (nullptr restores the desktop's dialog); returns the previous one.
VideoSettingsService* SetVideoSettingsService(VideoSettingsService* service);

// The clock the test pattern runs on, in microseconds; an empty function restores the steady
// clock. Returns the previous one.
std::function<int64_t()> SetVideoClock(std::function<int64_t()> clock);

class VideoGrabber {
 public:
  VideoGrabber();
  ~VideoGrabber();
  VideoGrabber(const VideoGrabber&) = delete;
  VideoGrabber& operator=(const VideoGrabber&) = delete;

  void InitGrabber();
  // Opens the current input.
  void InitVideo();
  // The output rectangle while the input sends video; none without a video signal. The
  // preview fills the window from (Left, Top) to the right and bottom edges Width and Height.
  std::optional<IntegerRect> CurrentVideoSize() const;
  void SetCurrentVideoSize(const IntegerRect& rect);
  // The source's frame at (0, 0) with its size in pixels; none without a video signal.
  std::optional<IntegerRect> SourceVideoRect() const;
  // The settings as bytes of the grabber's own form. Bytes that are not such settings (from
  // another grabber, cut short, or damaged) change nothing; valid ones choose the input and the
  // test pattern's frame size.
  std::string Settings() const;
  bool SetSettings(const std::string& bytes);
  // The preview is drawn into this window.
  void OutputToWindow(Window& window);
  void Prepare(bool preview, bool record);
  void StartPreview();
  void Play();
  void Pause();
  // Moves the preview on to the input's current frame.
  void Poll();
  // The settings dialog, modal; a confirmed choice opens that input at once.
  void AskVideoSettings();
  // The current frame within `rect` of the source; an empty picture without one.
  ClipboardImage GrabPicture(const IntegerRect& rect);

  // The time code the test pattern shows now ("" for another input or no signal).
  std::string TestPatternTimeCode() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform
