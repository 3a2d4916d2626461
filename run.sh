#!/usr/bin/env bash
# Sets up, builds and starts Vexmoor PRO on the user's display.
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
vxm_install_packages
vxm_build
exec "$BUILD_DIR/vexmoor" "$@"
