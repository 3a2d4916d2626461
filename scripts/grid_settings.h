#pragma once
#include <cstdint>

#include "platform/variant.h"

// The grid settings that every format script takes: the bug rectangle, the safe-area box and the
// safe-area grid. The settings layer fills one from the application object (app/vxm_module.h);
// the scripts take it as their 14 integers.
struct GridSettings {
  int32_t bugbool = 0, bugx = 0, bugy = 0, bugw = 0, bugh = 0, bugtype = 0;
  int32_t boxr = 0, boxg = 0, boxb = 0, boxopacity = 0;
  int32_t gridr = 0, gridg = 0, gridb = 0, gridopacity = 0;
};

// The 14 integers in the order the scripts read them: the bug rectangle and its kind, the box's
// colour and opacity, the grid's colour and opacity.
platform::ScriptParams GridScriptParams(const GridSettings& g);
