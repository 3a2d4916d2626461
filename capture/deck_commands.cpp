/*
 * Turns command texts into wire bytes: hex digits are joined in pairs, and BuildCommand sums those
 * same byte values as it appends them, so the checksum matches what is sent.
 */
#include "capture/deck_commands.h"

namespace DeckControl422 {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

unsigned char PairValue(std::string_view pair) {
  return static_cast<unsigned char>(HexDigit(pair[0]) * 16 + HexDigit(pair[1]));
}

}  // namespace

std::string HextoAscii(std::string_view pair) {
  if (pair.size() < 2) return std::string(1, '\0');
  return std::string(1, static_cast<char>(PairValue(pair)));
}

std::string BuildCommand(std::string_view text) {
  std::string block;
  unsigned sum = 0;
  // Stopping at i + 1 keeps every substr two characters long, which PairValue relies on because it
  // does not check.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const unsigned char byte = PairValue(text.substr(i, 2));
    sum += byte;
    block += static_cast<char>(byte);
  }
  // "212340" gives 0x21 + 0x23 + 0x40 = 0x84.
  block += static_cast<char>(sum % 256);
  return block;
}

}  // namespace DeckControl422
