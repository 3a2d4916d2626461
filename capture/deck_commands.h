#pragma once
#include <string>
#include <string_view>

// The Sony 9-pin (RS-422) command blocks that drive a deck over the serial link. A command is
// written as a text of hex digit pairs, most significant digit first; on the wire each pair is
// one byte, followed by one checksum byte, the sum of the bytes modulo 256. The deck's replies
// are never read.
namespace DeckControl422 {

inline constexpr std::string_view kStop = "2000";
inline constexpr std::string_view kPlay = "2001";
inline constexpr std::string_view kFastForward = "2010";
inline constexpr std::string_view kRewind = "2020";
// Shuttle forward and reverse, each followed by the two digits of the speed byte.
inline constexpr std::string_view kShuttleForward = "2113";
inline constexpr std::string_view kShuttleReverse = "2123";
// Normal-speed reverse play: shuttle reverse at the protocol's play speed 0x40.
inline constexpr std::string_view kPlayReverse = "212340";

// The byte whose value is the pair of hex digits ("85" gives 0x85). A digit that is not hex
// counts as 0.
std::string HextoAscii(std::string_view pair);
// The command block of a command text: the bytes of its pairs, then the checksum. A last digit
// without a partner is dropped.
std::string BuildCommand(std::string_view text);

}  // namespace DeckControl422
