// What opening a hostile picture costs: each file is opened by the image host in a process of
// its own, which reports what the host said and how long it took; its peak memory is the
// process's. The files are whole: a JPEG header claiming 60000 x 60000 (its data a 16 x 16
// picture's), a complete 1-bit PNG of 60000 x 60000 (437 KB), a complete PSD of 30000 x 30000
// with three empty layers (42 MB), gzip data of 1 GB of zeros named as a photo (1 MB), which
// one of the engine's loaders would unpack whole only to look at it, and for comparison a 16K frame
// (15360 x 8640 JPEG), which opens. Prints one line a case: seconds, peak memory in MB, what the
// host said.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vips/vips8>

#include "bench/child_process.h"
#include "host/byte_io.h"
#include "host/engine.h"
#include "host/image_host.h"

namespace {

// A JPEG of 16 x 16 whose frame header says 60000 x 60000.
void WriteJpegHeaderBomb(const std::string& path) {
  std::string jpeg =
      host::engine::Get().EncodeJpeg(host::Raster(16, 16, host::Pixel{0, 0, 0, 255}), 72);
  const size_t sof = jpeg.find("\xFF\xC0");
  for (size_t i : {sof + 5, sof + 7}) {
    jpeg[i] = static_cast<char>(60000 >> 8);
    jpeg[i + 1] = static_cast<char>(60000 & 0xFF);
  }
  std::ofstream(path, std::ios::binary) << jpeg;
}

void PngChunk(std::ofstream& out, const char* type, const std::string& data) {
  host::ByteWriter w;
  w.U32(static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  w.Raw(body);
  w.U32(static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  out << w.bytes();
}

// A complete 1-bit grey PNG of 60000 x 60000, all black: 450 MB of rows deflated.
void WritePngBomb(const std::string& path) {
  const uint32_t side = 60000;
  std::ofstream out(path, std::ios::binary);
  out << "\x89PNG\r\n\x1A\n";
  host::ByteWriter ihdr;
  ihdr.U32(side);
  ihdr.U32(side);
  ihdr.Raw(std::string("\x01\x00\x00\x00\x00", 5));
  PngChunk(out, "IHDR", ihdr.bytes());
  z_stream z{};
  deflateInit(&z, 9);
  const std::string rows(1000 * (1 + (side + 7) / 8), '\0');  // filter byte 0 and the bits
  std::string idat;
  char buffer[1 << 16];
  for (uint32_t done = 0; done <= side; done += 1000) {
    const bool last = done == side;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.data()));
    z.avail_in = last ? 0 : static_cast<uInt>(rows.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  PngChunk(out, "IDAT", idat);
  PngChunk(out, "IEND", "");
}

// A complete PSD of 30000 x 30000 with three empty layers and its flattened picture packed.
void WritePsdBomb(const std::string& path) {
  const uint32_t side = 30000;
  host::ByteWriter head;
  head.Raw("8BPS");
  head.U16(1);
  head.Zeros(6);
  head.U16(3);
  head.U32(side);
  head.U32(side);
  head.U16(8);
  head.U16(3);
  head.U32(0);
  head.U32(0);
  host::ByteWriter info;
  info.I16(3);
  for (int i = 0; i < 3; ++i) {
    info.Zeros(16);  // empty bounds
    info.U16(0);     // no channels
    info.Raw("8BIMnorm");
    info.U8(255);
    info.Zeros(3);
    info.U32(12);
    info.Zeros(12);
  }
  head.U32(static_cast<uint32_t>(info.size() + 4 + 4));
  head.U32(static_cast<uint32_t>(info.size()));
  head.Raw(info.bytes());
  head.U32(0);  // no global mask
  head.U16(1);  // packed
  const std::vector<uint8_t> zeros(side, 0);
  std::string row;
  host::PackBits(zeros.data(), zeros.size(), row);
  for (uint32_t i = 0; i < 3 * side; ++i) head.U16(static_cast<unsigned>(row.size()));
  std::ofstream out(path, std::ios::binary);
  out << head.bytes();
  for (uint32_t i = 0; i < 3 * side; ++i) out << row;
}

// A gzip file of one gigabyte of zeros (about 1 MB), named as a photo.
void WriteGzipBomb(const std::string& path) {
  gzFile out = gzopen(path.c_str(), "wb9");
  const std::string zeros(1 << 20, '\0');
  for (int i = 0; i < 1000; ++i) gzwrite(out, zeros.data(), static_cast<unsigned>(zeros.size()));
  gzclose(out);
}

void Write16KFrame(const std::string& path) {
  host::engine::Get().Start();
  (vips::VImage::black(15360, 8640, vips::VImage::option()->set("bands", 3)) + 90)
      .cast(VIPS_FORMAT_UCHAR)
      .jpegsave(path.c_str());
}

void RunCase(const char* what, const std::string& path) {
  const ChildReport report = RunInChild([&] {
    host::ImageHost imageHost;
    imageHost.SetLogSink([](const std::string&) {});
    std::string error;
    const double start = Now();
    const host::Document* doc = imageHost.Open(path, &error);
    char took[32];
    std::snprintf(took, sizeof took, "%6.2f s  ", Now() - start);
    return took + (doc ? std::string("opened") : error);
  });
  std::printf("%-34s peak %6.0f MB  %s\n", what, report.peakMB, report.line.c_str());
}

}  // namespace

int main() {
  char folder[] = "/tmp/hostile-pictures-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string root = std::string(folder) + "/";
  // The files are made in a process of their own, so the cases start from a small process.
  const pid_t maker = fork();
  if (maker == 0) {
    WriteJpegHeaderBomb(root + "header-60000.jpg");
    WritePngBomb(root + "bomb-60000.png");
    WritePsdBomb(root + "bomb-30000-3-layers.psd");
    WriteGzipBomb(root + "packed-1gb.jpg");
    Write16KFrame(root + "16k-frame.jpg");
    _exit(0);
  }
  waitpid(maker, nullptr, 0);
  RunCase("JPEG header of 60000 x 60000", root + "header-60000.jpg");
  RunCase("PNG of 60000 x 60000 (437 KB)", root + "bomb-60000.png");
  RunCase("PSD of 30000 x 30000, 3 layers", root + "bomb-30000-3-layers.psd");
  RunCase("gzip of 1 GB named .jpg (1 MB)", root + "packed-1gb.jpg");
  RunCase("JPEG of 15360 x 8640 (16K frame)", root + "16k-frame.jpg");
  std::filesystem::remove_all(folder);
  return 0;
}
