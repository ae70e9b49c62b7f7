#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite headless, the end-to-end
# test of the real window on a virtual X display included.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
sh scripts/build.sh -DVELNOR_X11_TESTS=ON
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
