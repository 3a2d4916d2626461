#pragma once
// Reading written files back for the tests: the image library for what it reads, and a small
// reader of the direct-pixel Mac pictures the host writes, whose alpha the library drops.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/byte_io.h"
#include "host/raster.h"

namespace readback {

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The picture of a version 2 PICT with one DirectBitsRect, and its component count.
struct Pict {
  host::Raster pixels;  // a = 255 when the picture has three components
  int components = 0;
};

inline std::optional<Pict> ReadPict(const std::string& path) {
  const std::string bytes = Slurp(path);
  host::ByteReader in(bytes);
  in.Skip(512 + 2 + 8);
  if (in.U16() != 0x0011 || in.U16() != 0x02FF) return std::nullopt;
  for (;;) {
    const unsigned op = in.U16();
    if (!in.ok() || op == 0x00FF) return std::nullopt;
    if (op == 0x0C00) {
      in.Skip(24);
    } else if (op == 0x001E) {
    } else if (op == 0x0001) {
      in.Skip(in.U16() - 2);
    } else if (op == 0x009A) {
      in.Skip(4);
      const unsigned rowBytes = in.U16() & 0x3FFF;
      in.Skip(4);
      const int h = in.I16(), w = in.I16();
      in.Skip(2 + 2 + 4 + 8 + 2 + 2);
      const int components = in.U16();
      in.Skip(2 + 12 + 16 + 2);
      Pict out{host::Raster(w, h), components};
      std::vector<uint8_t> planes(static_cast<size_t>(w) * components);
      for (int y = 0; y < h; ++y) {
        if (rowBytes < 8) {
          // Short rows are stored unpacked, a pixel (alpha or pad, r, g, b) at a time.
          for (int x = 0; x < w; ++x) {
            const unsigned a = in.U8(), r = in.U8(), g = in.U8(), b = in.U8();
            out.pixels.at(x, y) = host::Pixel{static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                              static_cast<uint8_t>(b),
                                              static_cast<uint8_t>(components == 4 ? a : 255)};
          }
          continue;
        }
        const unsigned n = rowBytes > 250 ? in.U16() : in.U8();
        if (!host::UnpackBits(in.Bytes(n), planes.data(), planes.size())) return std::nullopt;
        const uint8_t* p = planes.data();
        for (int x = 0; x < w; ++x) {
          host::Pixel& px = out.pixels.at(x, y);
          px.a = components == 4 ? p[x] : 255;
          const uint8_t* c = p + (components == 4 ? w : 0);
          px.r = c[x];
          px.g = c[w + x];
          px.b = c[2 * w + x];
        }
      }
      if (!in.ok()) return std::nullopt;
      return out;
    } else {
      return std::nullopt;
    }
  }
}

// The fourth channel of a PSD's flattened picture (its alpha channel), which the image library
// does not take as alpha; empty when there is none.
inline std::vector<uint8_t> ReadPsdAlpha(const std::string& path) {
  const std::string bytes = Slurp(path);
  host::ByteReader in(bytes);
  in.Skip(12);
  const unsigned channels = in.U16();
  const uint32_t h = in.U32(), w = in.U32();
  in.Skip(4);
  for (int section = 0; section < 3; ++section) in.Skip(in.U32());
  if (channels < 4 || in.U16() != 1) return {};
  std::vector<unsigned> counts(static_cast<size_t>(h) * channels);
  for (unsigned& c : counts) c = in.U16();
  std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
  for (unsigned c = 0; c < 4; ++c)
    for (uint32_t y = 0; y < h; ++y)
      if (!host::UnpackBits(in.Bytes(counts[c * h + y]), plane.data() + y * w, w)) return {};
  return plane;
}

// What a test wants to know of a written file.
struct Picture {
  std::string format;  // the image library's name of the type it found in the bytes
  int width = 0, height = 0;
  int channels = 0;
  host::Raster pixels;              // the flattened picture as a reader sees it
  std::vector<std::string> layers;  // layer names of a layered file, bottom first
  double resolution = 0;            // across, in the unit the file states it in
};

// Reads a file the way another program would: through the image library, except for what it
// cannot tell (a PSD's alpha channel, a PICT's alpha).
inline Picture Read(const std::string& path) {
  Picture out;
  const std::string bytes = Slurp(path);
  const bool pict = path.size() > 4 && path.substr(path.size() - 4) == ".pct";
  if (pict) {
    // The library reads these slowly and without their alpha; PictKeepsTheAlphaChannel shows
    // that it reads the same colours as this reader.
    std::optional<Pict> own = ReadPict(path);
    EXPECT_TRUE(own.has_value()) << path;
    if (!own) return out;
    out.format = "PICT";
    out.width = own->pixels.width();
    out.height = own->pixels.height();
    out.channels = own->components;
    out.pixels = std::move(own->pixels);
    return out;
  }
  std::vector<Magick::Image> images;
  Magick::readImages(&images, path);
  if (images.empty()) return out;
  Magick::Image& first = images[0];
  out.format = first.magick();
  out.width = static_cast<int>(first.columns());
  out.height = static_cast<int>(first.rows());
  out.channels = first.matte() ? 4 : 3;
  out.resolution = first.xResolution();
  out.pixels = host::Raster(out.width, out.height);
  // Exported as RGBA: a picture without alpha comes out opaque.
  first.write(0, 0, first.columns(), first.rows(), "RGBA", Magick::CharPixel,
              out.pixels.pixels().data());
  // Without alpha the library leaves the fourth value unset for some types.
  if (!first.matte())
    for (host::Pixel& p : out.pixels.pixels()) p.a = 255;
  for (size_t i = 1; i < images.size(); ++i) out.layers.push_back(images[i].label());
  if (bytes.compare(0, 4, "8BPS") == 0) {
    out.channels = (static_cast<uint8_t>(bytes[12]) << 8) | static_cast<uint8_t>(bytes[13]);
    const std::vector<uint8_t> alpha = ReadPsdAlpha(path);
    if (alpha.size() == out.pixels.pixels().size())
      for (size_t i = 0; i < alpha.size(); ++i) out.pixels.pixels()[i].a = alpha[i];
  }
  return out;
}

}  // namespace readback
