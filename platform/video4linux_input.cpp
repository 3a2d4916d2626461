// The grabber's input from a Video4Linux capture device: memory-mapped streaming, frames taken
// without waiting, converted to RGBA.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <regex>

#include "platform/video_input_internal.h"

namespace platform::internal {

namespace {

// A signal can interrupt the call before it has done its work; that case is retried, so a caller
// may take -1 as a real refusal. Other errors, EAGAIN from a non-blocking device among them, are
// passed on in errno.
int Ioctl(int fd, unsigned long request, void* arg) {
  int r;
  do r = ioctl(fd, request, arg);
  while (r == -1 && errno == EINTR);
  return r;
}

uint8_t Clamp(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// One pixel from studio-range Y'CbCr (BT.601).
void YuvToRgba(int y, int u, int v, uint8_t* out) {
  // Fixed point with 8 fraction bits: 298/256 stretches luma 16..235 to about 0..255, and adding
  // 128 rounds before the shift. White (y 235, u and v 128) gives (298 * 219 + 128) >> 8 = 255.
  // Extreme chroma runs below 0 or past 255, hence Clamp.
  const int c = y - 16, d = u - 128, e = v - 128;
  out[0] = Clamp((298 * c + 409 * e + 128) >> 8);
  out[1] = Clamp((298 * c - 100 * d - 208 * e + 128) >> 8);
  out[2] = Clamp((298 * c + 516 * d + 128) >> 8);
  out[3] = 255;
}

// Holds one open device. When Open fails, fd_ is -1, so Format reports no signal and Start does
// nothing. Buffers are mapped at the first Start and kept until destruction; frame_ is a converted
// copy apart from them, so Render still has a picture after Stop.
class Video4LinuxInput : public VideoInput {
 public:
  explicit Video4LinuxInput(const std::string& path) { Open(path); }
  ~Video4LinuxInput() override {
    // Streaming ends before the buffers it fills are unmapped, and the descriptor goes last
    // because Stop still needs it.
    Stop();
    Unmap();
    if (fd_ >= 0) close(fd_);
  }

  std::optional<VideoFormatInfo> Format() const override {
    if (fd_ < 0 || !HasSignal()) return std::nullopt;
    return VideoFormatInfo{width_, height_, fps_};
  }

  void Start() override {
    if (fd_ < 0 || streaming_) return;
    if (buffers_.empty() && !Map()) return;
    // STREAMOFF takes every buffer back from the driver, so each start has to queue them again;
    // with none queued the driver would have nowhere to write.
    for (size_t i = 0; i < buffers_.size(); ++i) {
      v4l2_buffer b{};
      b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      b.memory = V4L2_MEMORY_MMAP;
      b.index = static_cast<unsigned>(i);
      Ioctl(fd_, VIDIOC_QBUF, &b);
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    streaming_ = Ioctl(fd_, VIDIOC_STREAMON, &type) == 0;
  }

  void Stop() override {
    if (!streaming_) return;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Ioctl(fd_, VIDIOC_STREAMOFF, &type);
    streaming_ = false;
  }

  bool Update() override {
    if (!streaming_) return false;
    bool got = false;
    // Empties the driver's queue, so after a pause between calls the newest frame wins: with three
    // waiting, each is converted in turn and the third stays in frame_.
    for (;;) {
      v4l2_buffer b{};
      b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      b.memory = V4L2_MEMORY_MMAP;
      if (Ioctl(fd_, VIDIOC_DQBUF, &b) != 0) break;  // EAGAIN: nothing more has arrived
      if (b.index < buffers_.size() && !(b.flags & V4L2_BUF_FLAG_ERROR)) {
        Convert(static_cast<const uint8_t*>(buffers_[b.index].start), b.bytesused);
        got = true;
      }
      // Requeued only after Convert has copied the pixels, since the driver may overwrite a queued
      // buffer. Buffers flagged as damaged go back too, or the driver would have one fewer to fill
      // each time.
      Ioctl(fd_, VIDIOC_QBUF, &b);
    }
    return got;
  }

  void Render(int outWidth, int outHeight, uint8_t* out) override {
    if (frame_.empty()) {
      std::memset(out, 0, static_cast<size_t>(outWidth) * outHeight * 4);
      return;
    }
    for (int oy = 0; oy < outHeight; ++oy) {
      const int sy = static_cast<int>(int64_t{oy} * height_ / outHeight);
      const uint8_t* src = frame_.data() + static_cast<size_t>(sy) * width_ * 4;
      uint8_t* dst = out + static_cast<size_t>(oy) * outWidth * 4;
      if (outWidth == width_) {
        std::memcpy(dst, src, static_cast<size_t>(width_) * 4);
        continue;
      }
      for (int ox = 0; ox < outWidth; ++ox)
        std::memcpy(dst + ox * 4, src + int64_t{ox} * width_ / outWidth * 4, 4);
    }
  }

 private:
  struct Buffer {
    void* start = MAP_FAILED;
    size_t length = 0;
  };

  void Open(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    v4l2_capability cap{};
    // Where the driver fills device_caps, they describe this node alone, while capabilities covers
    // the whole device, which may have other nodes that do not capture.
    const uint32_t caps = Ioctl(fd_, VIDIOC_QUERYCAP, &cap) != 0      ? 0
                          : (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps
                                                                      : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING) || !ChooseFormat()) {
      close(fd_);
      fd_ = -1;
    }
  }

  // Keeps the device's frame size and asks for a pixel format we can convert.
  bool ChooseFormat() {
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(fd_, VIDIOC_G_FMT, &f) != 0) return false;
    for (uint32_t wanted : {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_RGB24,
                            V4L2_PIX_FMT_BGR24, V4L2_PIX_FMT_MJPEG}) {
      // Each try starts from the format read above, so only pixel format and field order are asked
      // to change. A driver may answer success with a different pixel format, so the answer is
      // compared. If no request is met, f keeps what the device had and the switch below decides.
      v4l2_format t = f;
      t.fmt.pix.pixelformat = wanted;
      t.fmt.pix.field = V4L2_FIELD_INTERLACED;
      if (Ioctl(fd_, VIDIOC_S_FMT, &t) == 0 && t.fmt.pix.pixelformat == wanted) {
        f = t;
        break;
      }
    }
    pixelFormat_ = f.fmt.pix.pixelformat;
    width_ = static_cast<int>(f.fmt.pix.width);
    height_ = static_cast<int>(f.fmt.pix.height);
    stride_ = static_cast<int>(f.fmt.pix.bytesperline);
    sequentialFields_ =
        f.fmt.pix.field == V4L2_FIELD_SEQ_TB || f.fmt.pix.field == V4L2_FIELD_SEQ_BT;
    // The limit bounds an RGBA frame at 8192 * 8192 * 4 bytes (256 MiB), and later divisions and
    // copies can rely on positive sizes.
    if (width_ <= 0 || height_ <= 0 || width_ > 8192 || height_ > 8192) return false;
    v4l2_streamparm p{};
    p.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The driver gives seconds per frame, so the rate is the inverse: 1001/30000 becomes about
    // 29.97. Without a usable answer fps_ stays 30.
    if (Ioctl(fd_, VIDIOC_G_PARM, &p) == 0 && p.parm.capture.timeperframe.numerator > 0)
      fps_ = static_cast<double>(p.parm.capture.timeperframe.denominator) /
             p.parm.capture.timeperframe.numerator;
    switch (pixelFormat_) {
      case V4L2_PIX_FMT_YUYV:
      case V4L2_PIX_FMT_UYVY:
      case V4L2_PIX_FMT_RGB24:
      case V4L2_PIX_FMT_BGR24:
      case V4L2_PIX_FMT_MJPEG:
        return true;
      default:
        return false;
    }
  }

  bool HasSignal() const {
    int index = 0;
    if (Ioctl(fd_, VIDIOC_G_INPUT, &index) != 0) return true;  // no inputs to ask: assume one
    v4l2_input input{};
    input.index = static_cast<unsigned>(index);
    if (Ioctl(fd_, VIDIOC_ENUMINPUT, &input) != 0) return true;
    return !(input.status & (V4L2_IN_ST_NO_POWER | V4L2_IN_ST_NO_SIGNAL));
  }

  bool Map() {
    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    // The driver may grant another number than the four asked for; the loop and the final check
    // use the count it wrote back.
    if (Ioctl(fd_, VIDIOC_REQBUFS, &req) != 0 || req.count == 0) return false;
    for (unsigned i = 0; i < req.count; ++i) {
      v4l2_buffer b{};
      b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      b.memory = V4L2_MEMORY_MMAP;
      b.index = i;
      if (Ioctl(fd_, VIDIOC_QUERYBUF, &b) != 0) break;
      Buffer buffer;
      buffer.length = b.length;
      buffer.start = mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, b.m.offset);
      if (buffer.start == MAP_FAILED) break;
      buffers_.push_back(buffer);
    }
    // All or nothing: after a failure the buffers already mapped are released and the list is
    // empty again, so a later Start tries Map afresh.
    if (buffers_.size() == req.count) return true;
    Unmap();
    return false;
  }

  void Unmap() {
    for (Buffer& b : buffers_)
      if (b.start != MAP_FAILED) munmap(b.start, b.length);
    buffers_.clear();
  }

  // The arrived bytes as the RGBA frame; a frame cut short keeps the previous one.
  void Convert(const uint8_t* data, size_t size) {
    const size_t pixels = static_cast<size_t>(width_) * height_;
    // Built apart from frame_ and moved in at the end, so an early return leaves the last whole
    // picture in place.
    std::vector<uint8_t> rgba(pixels * 4);
    if (pixelFormat_ == V4L2_PIX_FMT_MJPEG) {
      QImage image;
      if (!image.loadFromData(data, static_cast<int>(size), "JPG")) return;
      // The decoded picture may differ in size from the negotiated format; scaling it first keeps
      // the row copies below within its bounds.
      image = image.convertToFormat(QImage::Format_RGBA8888).scaled(width_, height_);
      for (int y = 0; y < height_; ++y)
        std::memcpy(rgba.data() + static_cast<size_t>(y) * width_ * 4, image.constScanLine(y),
                    static_cast<size_t>(width_) * 4);
    } else {
      const bool yuv = pixelFormat_ == V4L2_PIX_FMT_YUYV || pixelFormat_ == V4L2_PIX_FMT_UYVY;
      // A packed YUV line holds whole pairs of pixels: an odd width still ends with a pair.
      const int lineBytes = yuv ? (width_ + 1) / 2 * 4 : width_ * 3;
      const int stride = std::max(stride_, lineBytes);
      if (size < static_cast<size_t>(stride) * height_) return;
      for (int y = 0; y < height_; ++y) {
        // Fields stored one after the other are woven back into lines.
        int line = y;
        if (sequentialFields_) line = (y % 2) * ((height_ + 1) / 2) + y / 2;
        const uint8_t* src = data + static_cast<size_t>(line) * stride;
        uint8_t* dst = rgba.data() + static_cast<size_t>(y) * width_ * 4;
        for (int x = 0; x < width_; ++x, dst += 4) {
          if (yuv) {
            // Two neighbouring pixels share four bytes and one U and V: Y0 U Y1 V for YUYV, U Y0 V
            // Y1 for UYVY. Pixel 3 of a YUYV line uses the pair at byte 4 and its luma at byte 6.
            const uint8_t* pair = src + (x / 2) * 4;
            const bool yuyv = pixelFormat_ == V4L2_PIX_FMT_YUYV;
            const int luma = yuyv ? pair[(x % 2) * 2] : pair[1 + (x % 2) * 2];
            YuvToRgba(luma, yuyv ? pair[1] : pair[0], yuyv ? pair[3] : pair[2], dst);
          } else {
            const uint8_t* p = src + x * 3;
            const bool bgr = pixelFormat_ == V4L2_PIX_FMT_BGR24;
            dst[0] = bgr ? p[2] : p[0];
            dst[1] = p[1];
            dst[2] = bgr ? p[0] : p[2];
            dst[3] = 255;
          }
        }
      }
    }
    frame_ = std::move(rgba);
  }

  int fd_ = -1;
  uint32_t pixelFormat_ = 0;
  int width_ = 0, height_ = 0, stride_ = 0;
  bool sequentialFields_ = false;
  double fps_ = 30;
  std::vector<Buffer> buffers_;
  bool streaming_ = false;
  std::vector<uint8_t> frame_;
};

}  // namespace

std::unique_ptr<VideoInput> OpenVideo4LinuxInput(const std::string& path) {
  return std::make_unique<Video4LinuxInput>(path);
}

bool IsVideoDevicePath(const std::string& path) {
  // The whole path must match: /dev/video12 passes, /dev/video1234 does not. Under by-id and
  // by-path one name without a slash is allowed, and the lookahead refuses "." and "..", so the
  // path cannot lead to another directory.
  static const std::regex pattern(
      R"(/dev/video[0-9]{1,3}|/dev/v4l/by-(id|path)/(?!\.\.?$)[A-Za-z0-9._:+-]+)");
  return std::regex_match(path, pattern);
}

std::vector<VideoDeviceInfo> ListVideo4LinuxDevices() {
  std::vector<VideoDeviceInfo> devices;
  for (int i = 0; i < 64; ++i) {
    const std::string path = "/dev/video" + std::to_string(i);
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    v4l2_capability cap{};
    if (Ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
      // The same choice of capability bits as in Open, so a node that could not stream video is
      // not offered.
      const uint32_t caps =
          (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
      if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING))
        devices.push_back({path, reinterpret_cast<const char*>(cap.card)});
    }
    close(fd);
  }
  return devices;
}

}  // namespace platform::internal
