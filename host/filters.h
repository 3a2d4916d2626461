#pragma once
#include "host/document.h"

namespace host {

// A Gaussian blur whose standard deviation is `pixels`; transparency weighted.
void GaussianBlur(Raster& picture, double pixels);

// Keeps the lines of one field (the even lines 0, 2, 4, ... or the odd ones) and rebuilds the
// other field's lines from the kept lines above and below them.
void Deinterlace(Raster& picture, bool keepEven);

// The limits of the composite NTSC signal, in IRE, that NTSC-safe colours keep to. Luma is
// 7.5 IRE (black, with setup) to 100 IRE (white); chroma swings above and below it.
inline constexpr double kNtscMaxIre = 110.0;
inline constexpr double kNtscMinIre = -20.0;
// The highest and lowest composite level of one colour, in IRE.
void NtscExcursion(Pixel p, double* low, double* high);
bool IsNtscLegal(Pixel p);
// Brings every illegal colour inside the limits by lowering its saturation only (its luma and
// hue stay); legal pixels are left exactly as they are.
void MakeNtscSafe(Raster& picture);

// Black bars above and below that leave a 16:9 picture area as displayed, on a transparent
// layer of the document's size. Empty when the picture is 16:9 or wider already.
Raster LetterBoxBars(int width, int height, double pixelAspect);

// The transparency of the visible layers merged: 255 where the picture is opaque.
Channel MergedAlpha(const Document& doc);

}  // namespace host
