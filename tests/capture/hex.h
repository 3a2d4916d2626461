/*
 * Renders a byte string as uppercase two-digit hex with single spaces between; empty input gives
 * empty output.
 */
#pragma once
#include <cstdio>
#include <string>

namespace testing_capture {

// Bytes as "20 01 21".
inline std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    char h[4];
    std::snprintf(h, sizeof h, out.empty() ? "%02X" : " %02X", b);
    out += h;
  }
  return out;
}

}  // namespace testing_capture
