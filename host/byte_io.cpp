/*
 * Converts numbers to bytes and back in a byte order fixed at construction, and codes PackBits
 * runs. The writer grows one string, whose earlier bytes the patch methods can overwrite. The
 * reader steps through memory it does not own, and no later read clears its failure flag.
 */
#include "host/byte_io.h"

#include <bit>
#include <cstring>

namespace host {

// Keeps only the low n bytes of v: 0x12345 written with n = 2 leaves 0x2345.
void ByteWriter::Int(uint32_t v, int n) {
  if (big_) {
    for (int i = n - 1; i >= 0; --i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  } else {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
}

void ByteWriter::F64(double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  if (big_) {
    Int(static_cast<uint32_t>(bits >> 32), 4);
    Int(static_cast<uint32_t>(bits), 4);
  } else {
    Int(static_cast<uint32_t>(bits), 4);
    Int(static_cast<uint32_t>(bits >> 32), 4);
  }
}

// The four bytes at `at` must already be written, since patching never grows the string.
void ByteWriter::PatchU32(size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    const int shift = big_ ? 8 * (3 - i) : 8 * i;
    out_[at + i] = static_cast<char>((v >> shift) & 0xFF);
  }
}

void ByteWriter::PatchU16(size_t at, unsigned v) {
  out_[at + (big_ ? 0 : 1)] = static_cast<char>((v >> 8) & 0xFF);
  out_[at + (big_ ? 1 : 0)] = static_cast<char>(v & 0xFF);
}

unsigned ByteReader::U8() {
  if (pos_ >= size_) {
    ok_ = false;
    return 0;
  }
  return data_[pos_++];
}

uint32_t ByteReader::Int(int n) {
  if (left() < static_cast<size_t>(n)) {
    ok_ = false;
    // Jumping to the end makes the reads that follow fail too, instead of building numbers from
    // misaligned bytes.
    pos_ = size_;
    return 0;
  }
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    // Fetches the most significant byte first in either order: little-endian 34 12 gives 12, then
    // 34, so 0x1234.
    const uint32_t b = data_[pos_ + (big_ ? i : n - 1 - i)];
    v = (v << 8) | b;
  }
  pos_ += static_cast<size_t>(n);
  return v;
}

double ByteReader::F64() {
  const uint64_t a = Int(4), b = Int(4);
  const uint64_t bits = big_ ? (a << 32 | b) : (b << 32 | a);
  return std::bit_cast<double>(bits);
}

std::string_view ByteReader::Bytes(size_t n) {
  if (left() < n) {
    ok_ = false;
    pos_ = size_;
    return {};
  }
  std::string_view v(reinterpret_cast<const char*>(data_ + pos_), n);
  pos_ += n;
  return v;
}

void PackBits(const uint8_t* src, size_t n, std::string& out) {
  // Written in place: at worst one header byte for every 128 bytes of literals.
  const size_t start = out.size();
  // 300 bytes without runs need three headers, 303 bytes in all, exactly 300 + 300 / 128 + 1.
  out.resize(start + n + n / 128 + 1);
  char* o = out.data() + start;
  size_t i = 0;
  while (i < n) {
    // A run of at least three equal bytes is worth a repeat packet.
    size_t run = 1;
    while (i + run < n && run < 128 && src[i + run] == src[i]) ++run;
    // Five equal bytes get the header 252, which UnpackBits reads as -4 and expands to 1 + 4
    // copies.
    if (run >= 3) {
      *o++ = static_cast<char>(257 - run);
      *o++ = static_cast<char>(src[i]);
      i += run;
      continue;
    }
    // A literal packet up to the next run of three.
    size_t lit = 0;
    // Takes at least one byte, as three equal bytes at i were ruled out above, so lit - 1 cannot
    // go negative.
    while (i + lit < n && lit < 128) {
      if (i + lit + 2 < n && src[i + lit] == src[i + lit + 1] && src[i + lit] == src[i + lit + 2])
        break;
      ++lit;
    }
    *o++ = static_cast<char>(lit - 1);
    std::memcpy(o, src + i, lit);
    o += lit;
    i += lit;
  }
  out.resize(static_cast<size_t>(o - out.data()));
}

// Input left over after n bytes is ignored; on false, dst may be partly filled.
bool UnpackBits(std::string_view src, uint8_t* dst, size_t n) {
  size_t i = 0, o = 0;
  while (o < n) {
    if (i >= src.size()) return false;
    // The sign picks the packet kind; -128 produces nothing and uses up only itself.
    const int h = static_cast<int8_t>(src[i++]);
    if (h >= 0) {
      const size_t count = static_cast<size_t>(h) + 1;
      if (i + count > src.size() || o + count > n) return false;
      std::memcpy(dst + o, src.data() + i, count);
      i += count;
      o += count;
    } else if (h != -128) {
      const size_t count = static_cast<size_t>(1 - h);
      if (i >= src.size() || o + count > n) return false;
      std::memset(dst + o, static_cast<uint8_t>(src[i++]), count);
      o += count;
    }
  }
  return true;
}

}  // namespace host
