#pragma once
#include <string_view>
#include <vector>

namespace host {

// One of the fourteen video formats the host makes documents for: its list text, canvas and
// pixel aspect. Square formats have exactly 1.0, so a document description says "1.0" only
// for them.
struct VideoFormat {
  const char* name;
  int width, height;
  double pixelAspect;
  bool hd;  // has a 4:3 safe-grid variant (the centred 4:3 area of a 16:9 frame)
  bool square() const { return pixelAspect == 1.0; }
};

// The fourteen formats in list order: seven square, then seven non-square.
const std::vector<VideoFormat>& VideoFormats();
// Found by list text, letter case ignored; nullptr for any other text.
const VideoFormat* FindVideoFormat(std::string_view name);

}  // namespace host
