#pragma once
// The check behind the picture reader's fuzz target, shared with the test that replays its
// seeds: the bytes as a file the host opens. Empty when the reader handled them soundly.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "host/codec.h"
#include "host/engine.h"

inline std::string CheckPictureReader(std::string_view bytes) {
  // A file in memory, named by its descriptor: the engine reads it as it reads any file.
  const int fd = memfd_create("picture", MFD_CLOEXEC);
  if (fd < 0) return {};
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      close(fd);
      return {};
    }
    done += static_cast<size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  // The header alone, as a folder run reads a JPEG's to choose how to convert the photo.
  const std::optional<std::pair<int, int>> stated = host::engine::Get().JpegSize(path);
  std::string error;
  const std::optional<host::DecodedImage> picture = host::ReadImageFile(path, &error);
  close(fd);
  if (stated && (stated->first <= 0 || stated->second <= 0)) return "a JPEG header stated no size";
  if (!picture) return error.empty() ? "a picture refused without a reason" : "";
  const host::Raster& r = picture->pixels;
  if (r.width() <= 0 || r.height() <= 0) return "an empty picture was read";
  if (!host::FitsTheHost(r.width(), r.height())) return "a picture beyond the host's limit";
  if (r.pixels().size() != static_cast<size_t>(r.width()) * r.height())
    return "the pixels do not fit the picture's size";
  return {};
}
