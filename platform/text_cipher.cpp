#include "platform/text_cipher.h"

namespace platform {

namespace {

// The shift for byte `i`: the key's letter at that place, plus the place itself, so that a run
// of one letter does not show as a run in the encoded text.
unsigned char Shift(const std::string& key, size_t i) {
  const unsigned char k = key.empty() ? 0 : static_cast<unsigned char>(key[i % key.size()]);
  return static_cast<unsigned char>(k + i * 7);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void EncryptMBS::Init(std::string_view key) {
  key_.assign(key);
}

std::string EncryptMBS::Encode(std::string_view text) const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]) + Shift(key_, i);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string EncryptMBS::Decode(std::string_view encoded) const {
  std::string out;
  out.reserve(encoded.size() / 2);
  for (size_t i = 0; i + 1 < encoded.size(); i += 2) {
    const int hi = HexValue(encoded[i]);
    const int lo = HexValue(encoded[i + 1]);
    if (hi < 0 || lo < 0) break;
    const size_t at = out.size();
    out += static_cast<char>(static_cast<unsigned char>(hi * 16 + lo) - Shift(key_, at));
  }
  return out;
}

}  // namespace platform
