#pragma once
#include <string>
#include <string_view>

namespace platform {

// A reversible keyed text encoder for secrets kept in the user's own files (the FTP favourites'
// passwords). Set up with a key, it turns a text into printable text, and decoding that with
// the same key gives the text back. The encoded text holds only the letters 0-9 and A-F: never a
// TAB, a line end, a space or another control character, so it fits any line-based file.
//
// It keeps a password from being read at a glance; it is no protection against someone who
// holds the key, which the program itself carries.
class EncryptMBS {
 public:
  void Init(std::string_view key);
  std::string Encode(std::string_view text) const;
  // Text that this encoder did not make decodes up to its first pair of characters that is no
  // hexadecimal byte; nothing is thrown.
  std::string Decode(std::string_view encoded) const;

 private:
  std::string key_;
};

}  // namespace platform
