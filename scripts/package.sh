#!/bin/sh
# Installs what is missing, builds, and makes the Debian package build/velnor_<version>_<arch>.deb.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
sh scripts/build.sh
cd build
cpack -G DEB >/dev/null
ls "$PWD"/velnor_*.deb
