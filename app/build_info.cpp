/*
 * Fills one shared, changeable BuildInfo from the build-settings macros on the first call.
 */
#include "app/build_info.h"

#include "vexmoor_build_settings.h"

BuildInfo& Build() {
  static BuildInfo info{
      VXM_BUILD_SHORT_VERSION, VXM_BUILD_LONG_VERSION, VXM_BUILD_NON_RELEASE_VERSION,
      VXM_BUILD_UPDATE_SERVER, VXM_BUILD_WEB_SITE,     VXM_BUILD_SUPPORT_ADDRESS};
  return info;
}
