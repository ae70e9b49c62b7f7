#!/bin/sh
# Configures and builds everything into build/ (Release); arguments go to the configure step.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr "$@" >/dev/null
cmake --build build -j"$(nproc)"
