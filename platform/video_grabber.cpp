/*
 * Runs a grabber on one input at a time, either a clock-driven test pattern or a capture device,
 * and draws its frames in a widget laid over a window. InitVideo opens the input; StartPreview,
 * Play and Pause set two flags, from which Impl::Run starts or stops both the input and the
 * preview's timer. The timer or Poll then leads to Tick, which updates the input and renders it
 * into the widget's image. The preview holds a plain pointer to the input that Impl owns, so
 * replacing or destroying either follows a fixed order. The chosen input is also kept for the
 * whole process, and settings bytes or the dialog change it through Impl::Choose.
 */
#include "platform/video_grabber.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstring>

#include "platform/qt_access.h"
#include "platform/qt_internal.h"
#include "platform/runtime.h"
#include "platform/service_slot.h"
#include "platform/test_pattern.h"
#include "platform/video_input_internal.h"
#include "platform/window.h"

namespace platform {

namespace internal {

namespace {

// Replaces the steady clock when set. It is read at each call, so inputs that are already open
// follow a change at once.
std::function<int64_t()> gClock;

// The test pattern as an input: it moves on with the clock while started.
class TestPatternInput : public VideoInput {
 public:
  TestPatternInput(const VideoStandard& standard, bool signal)
      : pattern_(standard), signal_(signal) {}

  std::optional<VideoFormatInfo> Format() const override {
    if (!signal_) return std::nullopt;
    const VideoStandard& s = pattern_.Standard();
    return VideoFormatInfo{s.width, s.height,
                           static_cast<double>(s.rateNumerator) / s.rateDenominator};
  }
  void Start() override {
    if (running_) return;
    running_ = true;
    startedAt_ = VideoClockMicros();
  }
  void Stop() override {
    if (!running_) return;
    // Taken while running_ is still true: Current returns the old held_ once it is false, and the
    // frames since Start would be lost. With 100 frames held and 50 run since, the next start goes
    // on from 150.
    held_ = Current();
    running_ = false;
  }
  bool Update() override {
    // Fixes the frame for Render and TimeCode, so picture and time code agree until the next
    // Update even though the clock runs on.
    const int64_t now = Current();
    const bool changed = now != shown_;
    shown_ = now;
    return changed;
  }
  void Render(int outWidth, int outHeight, uint8_t* out) override {
    if (!signal_) {
      std::memset(out, 0, static_cast<size_t>(outWidth) * outHeight * 4);
      return;
    }
    pattern_.Render(shown_, outWidth, outHeight, out);
  }
  std::string TimeCode() const override {
    return signal_ ? pattern_.TimeCode(shown_) : std::string();
  }

 private:
  int64_t Current() const {
    if (!running_) return held_;
    return held_ + pattern_.FrameAt(VideoClockMicros() - startedAt_);
  }

  TestPattern pattern_;
  bool signal_;
  bool running_ = false;
  int64_t startedAt_ = 0;
  int64_t held_ = 0;   // frames shown before the last start
  int64_t shown_ = 0;  // the frame Render draws
};

}  // namespace

std::unique_ptr<VideoInput> OpenTestPatternInput(int standard, bool signal) {
  const auto& standards = VideoStandards();
  // An index outside the table falls back to the default standard, so the access below stays in
  // range.
  if (standard < 0 || standard >= static_cast<int>(standards.size()))
    standard = kDefaultVideoStandard;
  return std::make_unique<TestPatternInput>(standards[standard], signal);
}

int64_t VideoClockMicros() {
  if (gClock) return gClock();
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace internal

using internal::VideoInput;

namespace {

// The settings bytes: "VXMG", version 1, the test pattern's standard, then the device path with
// a one-byte length. Whether a signal comes is the input's state, not a setting: stored
// settings never plug a cable in or pull it out.
constexpr char kMagic[4] = {'V', 'X', 'M', 'G'};
constexpr uint8_t kVersion = 1;
// Four bytes of magic, then version, standard and path length. The test pattern takes exactly
// these 7 bytes; "/dev/video0" adds 11, making 18.
constexpr size_t kFixedSize = 7;

std::string EncodeSettings(const VideoInputChoice& c) {
  std::string bytes(kMagic, 4);
  bytes += static_cast<char>(kVersion);
  bytes += static_cast<char>(c.standard);
  // The length has to fit in one byte, so a longer path is cut at 255 bytes.
  const std::string path = c.device.substr(0, 255);
  bytes += static_cast<char>(path.size());
  bytes += path;
  return bytes;
}

std::optional<VideoInputChoice> DecodeSettings(const std::string& bytes) {
  // The size is tested first, because the fixed bytes are read by index from here on.
  if (bytes.size() < kFixedSize || std::memcmp(bytes.data(), kMagic, 4) != 0) return std::nullopt;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  if (byte(4) != kVersion) return std::nullopt;
  VideoInputChoice c;
  c.standard = byte(5);
  if (c.standard >= static_cast<int>(VideoStandards().size())) return std::nullopt;
  // The length must match exactly, so both a cut-off string and trailing bytes are refused.
  if (bytes.size() != kFixedSize + byte(6)) return std::nullopt;
  c.device = bytes.substr(kFixedSize);
  // The bytes may come from outside the program, so a path is accepted only in the form of a
  // capture device's name. An empty path means the test pattern.
  if (!c.device.empty() && !internal::IsVideoDevicePath(c.device)) return std::nullopt;
  return c;
}

// Shared by all grabbers. Empty until first asked for, so devices are looked up then and not at
// program start.
std::optional<VideoInputChoice> gInput;

VideoInputChoice StartInput() {
  VideoInputChoice c;
  const auto devices = internal::ListVideo4LinuxDevices();
  if (!devices.empty()) c.device = devices.front().path;
  return c;
}

// The desktop's settings dialog.
class DesktopVideoSettings : public VideoSettingsService {
 public:
  bool Ask(VideoInputChoice& choice, const std::vector<VideoDeviceInfo>& devices) override {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Video Settings"));
    dialog.setProperty(internal::kProcessProperty, QStringLiteral("vxmp"));
    auto* form = new QFormLayout(&dialog);
    auto* input = new QComboBox(&dialog);
    input->addItem(QStringLiteral("Test pattern"), QString());
    for (const VideoDeviceInfo& d : devices)
      input->addItem(internal::Q(d.name + " (" + d.path + ")"), internal::Q(d.path));
    const int current = input->findData(internal::Q(choice.device));
    // A device that is no longer listed is not found (-1), and the test pattern in row 0 is
    // selected instead.
    input->setCurrentIndex(current < 0 ? 0 : current);
    auto* standard = new QComboBox(&dialog);
    for (const VideoStandard& s : VideoStandards()) standard->addItem(QString::fromUtf8(s.name));
    standard->setCurrentIndex(choice.standard);
    auto* signal = new QCheckBox(QStringLiteral("Send video (off: no signal)"), &dialog);
    signal->setChecked(choice.signal);
    const auto patternOnly = [&] {
      const bool pattern = input->currentData().toString().isEmpty();
      standard->setEnabled(pattern);
      signal->setEnabled(pattern);
    };
    QObject::connect(input, &QComboBox::currentIndexChanged, &dialog, patternOnly);
    // Called once by hand, since the selection was set before the signal was connected. The lambda
    // refers to locals, which outlive its use because the dialog runs inside this function.
    patternOnly();
    form->addRow(QStringLiteral("Input:"), input);
    form->addRow(QStringLiteral("Test pattern:"), standard);
    form->addRow(QString(), signal);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // The choice is written only after this point, so cancelling leaves the caller's values as
    // they were.
    if (dialog.exec() != QDialog::Accepted) return false;
    choice.device = input->currentData().toString().toStdString();
    choice.standard = standard->currentIndex();
    choice.signal = signal->isChecked();
    return true;
  }
};

ServiceSlot<VideoSettingsService> gSettingsService{
    []() -> VideoSettingsService* { return new DesktopVideoSettings; }};

VideoSettingsService& SettingsService() {
  return gSettingsService.Get();
}

// Draws the grabber's frames over its window, at the input's frame rate while it plays.
class PreviewWidget : public QWidget {
 public:
  explicit PreviewWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt does not clear the background for an opaque widget, so paintEvent has to cover the whole
    // area, with either the frame or black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  }
  void SetInput(VideoInput* input) {
    input_ = input;
    stale_ = true;
    update();
  }
  void SetRunning(bool running, double framesPerSecond) {
    if (running) {
      // The interval is in whole milliseconds: 25 frames a second give 40, 29.97 give 33. The
      // inner limit avoids dividing by zero, the outer one an interval of 0, which would fire
      // without pause.
      timer_.start(std::max(1, static_cast<int>(1000.0 / std::max(1.0, framesPerSecond))));
    } else {
      timer_.stop();
    }
  }
  // Takes the input's newest frame and draws it when it changed.
  void Tick() {
    if (!input_) return;
    // Update stands first so that it runs even when stale_ is set; the other way round, a new
    // input's first tick would draw without taking its newest frame.
    if (input_->Update() || stale_) {
      stale_ = false;
      Draw();
      update();
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // After a resize the current frame is rendered again at the new size, without moving the input
    // on.
    if (frame_.size() != size()) Draw();
    if (!input_ || frame_.isNull()) {
      painter.fillRect(rect(), Qt::black);
      return;
    }
    painter.drawImage(0, 0, frame_);
  }

 private:
  void Draw() {
    if (width() <= 0 || height() <= 0) return;
    // Render writes rows of width * 4 bytes with no gaps, which matches this 32-bit format's
    // lines.
    if (frame_.size() != size()) frame_ = QImage(size(), QImage::Format_RGBX8888);
    if (input_) input_->Render(frame_.width(), frame_.height(), frame_.bits());
  }

  VideoInput* input_ = nullptr;
  QImage frame_;
  QTimer timer_;
  bool stale_ = true;
};

}  // namespace

std::vector<VideoDeviceInfo> VideoDevices() {
  return internal::ListVideo4LinuxDevices();
}

VideoInputChoice CurrentVideoInput() {
  if (!gInput) gInput = StartInput();
  return *gInput;
}

void SelectVideoInput(const VideoInputChoice& choice) {
  gInput = choice;
}

void ResetVideoInput() {
  gInput.reset();
}

VideoSettingsService* SetVideoSettingsService(VideoSettingsService* service) {
  return gSettingsService.Install(service);
}

std::function<int64_t()> SetVideoClock(std::function<int64_t()> clock) {
  auto old = std::move(internal::gClock);
  internal::gClock = std::move(clock);
  return old;
}

struct VideoGrabber::Impl {
  VideoInputChoice choice = CurrentVideoInput();
  std::unique_ptr<VideoInput> input;
  std::optional<IntegerRect> output;
  QPointer<PreviewWidget> preview;
  bool previewing = false;
  bool playing = false;

  void Open() {
    // The preview lets go of the old input before the assignment below destroys it, and gets the
    // new one afterwards.
    if (preview) preview->SetInput(nullptr);
    input = choice.device.empty() ? internal::OpenTestPatternInput(choice.standard, choice.signal)
                                  : internal::OpenVideo4LinuxInput(choice.device);
    if (preview) preview->SetInput(input.get());
    Run();
  }
  // Starts or holds the input and its preview as the grabber says.
  void Run() {
    // Both flags are needed: Play before StartPreview leaves the input stopped, and Pause keeps
    // previewing set so that Play can resume.
    const bool running = input && previewing && playing;
    if (input) running ? input->Start() : input->Stop();
    const auto format = input ? input->Format() : std::nullopt;
    // Without a signal there is no format, so the timer stays off even while the grabber is
    // playing.
    if (preview) preview->SetRunning(running && format, format ? format->framesPerSecond : 30);
  }
  void PlacePreview() {
    if (!preview) return;
    const IntegerRect r = output.value_or(IntegerRect{});
    // Width and Height are used as right and bottom edges here: Left 10 and Width 330 give a
    // preview 320 wide. Edges in the wrong order give size 0.
    preview->setGeometry(r.Left, r.Top, std::max(0, r.Width - r.Left),
                         std::max(0, r.Height - r.Top));
    preview->setVisible(output.has_value() && previewing);
    preview->Tick();
  }
  void Choose(const VideoInputChoice& c) {
    choice = c;
    SelectVideoInput(c);
    // Before InitVideo nothing is opened; the choice is just remembered, and InitVideo picks it up
    // as the current input unless another has been selected since.
    if (input) Open();
  }
};

VideoGrabber::VideoGrabber() : d_(std::make_unique<Impl>()) {}

VideoGrabber::~VideoGrabber() {
  // The preview is the window's child, so it may already have gone with the window; the QPointer
  // is then null. Otherwise it is deleted while the input it points to still exists.
  if (d_->preview) delete d_->preview.data();
}

void VideoGrabber::InitGrabber() {}

void VideoGrabber::InitVideo() {
  // Read again here, because another grabber or a settings call may have changed the current input
  // since this one was constructed.
  d_->choice = CurrentVideoInput();
  d_->Open();
}

std::optional<IntegerRect> VideoGrabber::CurrentVideoSize() const {
  const auto source = SourceVideoRect();
  if (!source) return std::nullopt;
  return d_->output.value_or(*source);
}

void VideoGrabber::SetCurrentVideoSize(const IntegerRect& rect) {
  d_->output = rect;
  d_->PlacePreview();
}

std::optional<IntegerRect> VideoGrabber::SourceVideoRect() const {
  const auto format = d_->input ? d_->input->Format() : std::nullopt;
  if (!format) return std::nullopt;
  return IntegerRect{0, 0, format->width, format->height};
}

std::string VideoGrabber::Settings() const {
  return EncodeSettings(d_->choice);
}

bool VideoGrabber::SetSettings(const std::string& bytes) {
  auto choice = DecodeSettings(bytes);
  if (!choice) return false;
  // The bytes carry no signal state and decoding leaves it at true, so the current state is put
  // back before the choice is applied.
  choice->signal = CurrentVideoInput().signal;
  d_->Choose(*choice);
  return true;
}

void VideoGrabber::OutputToWindow(Window& window) {
  QWidget* area = qt::ContentOf(window);
  // Called again for the same window, it keeps the existing preview; for another window the old
  // one is deleted and a new one attached to the same input.
  if (d_->preview && d_->preview->parentWidget() == area) return;
  if (d_->preview) delete d_->preview.data();
  d_->preview = new PreviewWidget(area);
  d_->preview->SetInput(d_->input.get());
  d_->PlacePreview();
  d_->Run();
}

void VideoGrabber::Prepare(bool preview, bool record) {}

void VideoGrabber::StartPreview() {
  d_->previewing = true;
  d_->playing = true;
  d_->PlacePreview();
  d_->Run();
}

void VideoGrabber::Play() {
  d_->playing = true;
  d_->Run();
}

void VideoGrabber::Pause() {
  d_->playing = false;
  d_->Run();
}

void VideoGrabber::Poll() {
  // Tick calls Update itself. Without a preview the input is updated directly, so that the time
  // code still moves on.
  if (d_->preview)
    d_->preview->Tick();
  else if (d_->input)
    d_->input->Update();
}

void VideoGrabber::AskVideoSettings() {
  // The dialog works on a copy, so a cancelled one changes nothing. The modal scope ends before
  // Choose, which may open a device.
  VideoInputChoice choice = d_->choice;
  bool confirmed;
  {
    ModalScope modal;
    confirmed = SettingsService().Ask(choice, VideoDevices());
  }
  if (confirmed) d_->Choose(choice);
}

ClipboardImage VideoGrabber::GrabPicture(const IntegerRect& rect) {
  ClipboardImage picture;
  const auto source = SourceVideoRect();
  if (!source) return picture;
  d_->input->Update();
  // Clips to the source, taking Width and Height as sizes, unlike PlacePreview. With a 640 x 480
  // source, Left -10 and Width 100 give columns 0 to 89, a picture 90 wide. A rectangle wholly
  // outside gives an empty picture.
  const int left = std::max(0, rect.Left), top = std::max(0, rect.Top);
  const int right = std::min(source->Width, rect.Left + rect.Width);
  const int bottom = std::min(source->Height, rect.Top + rect.Height);
  if (right <= left || bottom <= top) return picture;
  std::vector<uint8_t> frame(static_cast<size_t>(source->Width) * source->Height * 4);
  // Rendered at the source's own size, so no scaling takes place and the rows below can be cut out
  // pixel for pixel.
  d_->input->Render(source->Width, source->Height, frame.data());
  picture.width = right - left;
  picture.height = bottom - top;
  picture.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(picture.rgba.data() + static_cast<size_t>(y) * picture.width * 4,
                frame.data() + (static_cast<size_t>(top + y) * source->Width + left) * 4,
                static_cast<size_t>(picture.width) * 4);
  return picture;
}

std::string VideoGrabber::TestPatternTimeCode() const {
  return d_->input ? d_->input->TimeCode() : std::string();
}

}  // namespace platform
