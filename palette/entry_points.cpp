/*
 * Holds the one shared set of entry points, empty when first used.
 */
#include "palette/entry_points.h"

namespace palette {

EntryPoints& Entries() {
  static EntryPoints entries;
  return entries;
}

}  // namespace palette
