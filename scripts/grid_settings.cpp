/*
 * Flattens the settings by position; two swapped entries would still compile, since all are
 * int32_t.
 */
#include "scripts/grid_settings.h"

platform::ScriptParams GridScriptParams(const GridSettings& g) {
  return {g.bugbool, g.bugx, g.bugy,       g.bugw,  g.bugh,  g.bugtype, g.boxr,
          g.boxg,    g.boxb, g.boxopacity, g.gridr, g.gridg, g.gridb,   g.gridopacity};
}
