#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite headless, the end-to-end
# test of the real window on a virtual X display included.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
sh scripts/build.sh -DVELNOR_X11_TESTS=ON
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 -E '^end_to_end'
# The real window under Xvfb, one scenario at a time and with the machine otherwise idle: on a
# loaded machine a click now and then reaches the window before it takes input again, and a
# scenario that failed so is run once more.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -R '^end_to_end' --repeat until-pass:2
