#pragma once
// The export frames of the save scripts and how a document of each accepted size reaches one.
#include <string>

#include "host/document.h"

namespace host {

enum class SizeFamily { D1, DV, PAL, HD1, HD2, SP };

// A document is first resampled to scaleW x scaleH, then the crop is cut off its edges.
struct FrameGeometry {
  int scaleW = 0, scaleH = 0;
  int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
  double pixelAspect = 1.0;  // of the frame as written
  int width() const { return scaleW - cropLeft - cropRight; }
  int height() const { return scaleH - cropTop - cropBottom; }
  bool Identity(int w, int h) const {
    return scaleW == w && scaleH == h && width() == w && height() == h;
  }
};

// The geometry for a document, given the pixel aspect text and (for DV) the height text that
// the caller passes; an empty text is taken from the document itself.
FrameGeometry GeometryFor(SizeFamily family, const Document& doc, const std::string& aspectText,
                          const std::string& heightText);

Raster Reframe(const Raster& src, const FrameGeometry& g);
Channel ReframeChannel(const Channel& channel, const FrameGeometry& g);
// The document at its frame: every layer and the alpha channel resampled and cropped, no
// guides. Text layers become plain picture layers, as their style no longer fits the frame.
Document ReframeDocument(const Document& doc, const FrameGeometry& g);

}  // namespace host
