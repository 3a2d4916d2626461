#pragma once

// Pixel aspect ratios (width over height of one pixel) of the video frames the host knows.
namespace host::aspect {
inline constexpr double kSquare = 1.0;
inline constexpr double kNtsc = 0.9;             // 720 x 486 and 720 x 480, 4:3
inline constexpr double kNtscWide = 1.2;         // 720 x 480 and 720 x 486, 16:9
inline constexpr double kPal = 16.0 / 15.0;      // 720 x 576, 4:3
inline constexpr double kPalWide = 64.0 / 45.0;  // 720 x 576, 16:9
inline constexpr double kDvcproHd = 4.0 / 3.0;   // 960 x 720 and 1440 x 1080
}  // namespace host::aspect
