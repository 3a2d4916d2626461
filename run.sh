#!/usr/bin/env bash
# Sets up, builds and starts Vexmoor PRO on the user's display.
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
vxm_install_packages
# Only the program and its modules: the tests and benchmarks are built by ./test.sh.
vxm_build vexmoor
exec "$BUILD_DIR/bin/vexmoor" "$@"
