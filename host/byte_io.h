#pragma once
// Byte-level helpers shared by the host's file writers and readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Appends numbers to a byte string, big-endian (the Mac and Photoshop types) or little-endian
// (Targa, BMP).
class ByteWriter {
 public:
  explicit ByteWriter(bool bigEndian = true) : big_(bigEndian) {}

  std::string& bytes() { return out_; }
  size_t size() const { return out_.size(); }
  void Reserve(size_t n) { out_.reserve(n); }

  void U8(unsigned v) { out_.push_back(static_cast<char>(v & 0xFF)); }
  void U16(unsigned v) { Int(v, 2); }
  void U32(uint32_t v) { Int(v, 4); }
  void I16(int v) { Int(static_cast<uint32_t>(v), 2); }
  void I32(int32_t v) { Int(static_cast<uint32_t>(v), 4); }
  void F64(double v);
  void Raw(std::string_view s) { out_.append(s); }
  void Raw(const void* data, size_t n) { out_.append(static_cast<const char*>(data), n); }
  void Zeros(size_t n) { out_.append(n, '\0'); }
  void PadTo(size_t multiple) {
    while (out_.size() % multiple != 0) out_.push_back('\0');
  }
  // Writes a 32-bit value at an earlier position (a length known only afterwards).
  void PatchU32(size_t at, uint32_t v);
  void PatchU16(size_t at, unsigned v);

 private:
  void Int(uint32_t v, int n);

  bool big_;
  std::string out_;
};

// Reads numbers from a byte range without ever reading past its end: a read beyond the end
// gives 0 and marks the reader as failed, so a broken file is noticed once, at the end.
class ByteReader {
 public:
  ByteReader(const char* data, size_t size, bool bigEndian = true)
      : data_(reinterpret_cast<const uint8_t*>(data)), size_(size), big_(bigEndian) {}
  explicit ByteReader(std::string_view s, bool bigEndian = true)
      : ByteReader(s.data(), s.size(), bigEndian) {}

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t left() const { return pos_ < size_ ? size_ - pos_ : 0; }
  void Fail() { ok_ = false; }

  unsigned U8();
  unsigned U16() { return static_cast<unsigned>(Int(2)); }
  uint32_t U32() { return Int(4); }
  int I16() { return static_cast<int16_t>(Int(2)); }
  int32_t I32() { return static_cast<int32_t>(Int(4)); }
  double F64();
  // The next n bytes, or an empty view (and failure) when fewer are left.
  std::string_view Bytes(size_t n);
  void Skip(size_t n) { Bytes(n); }
  void Seek(size_t to) {
    if (to > size_) ok_ = false;
    pos_ = to > size_ ? size_ : to;
  }
  // A reader over the next n bytes; this reader moves past them.
  ByteReader Sub(size_t n) {
    std::string_view v = Bytes(n);
    ByteReader r(v.data(), v.size(), big_);
    if (!ok_) r.ok_ = false;
    return r;
  }

 private:
  uint32_t Int(int n);

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool big_;
  bool ok_ = true;
};

// PackBits run-length coding, as Mac pictures and Photoshop files use it.
void PackBits(const uint8_t* src, size_t n, std::string& out);
// Unpacks into exactly n bytes; false when the data is short or overruns.
bool UnpackBits(std::string_view src, uint8_t* dst, size_t n);

}  // namespace host
