#!/bin/sh
# Installs what is missing, builds, and opens the window in build/start, a start directory
# that holds the default resource files and the segmenter.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
sh scripts/build.sh
start=build/start
mkdir -p "$start"
cp resources/relations.txt resources/stoplist.txt resources/lemmas.txt "$start"/
if [ -x build/tools/KALDER_Por.exe ]; then cp build/tools/KALDER_Por.exe "$start"/; fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" = "" ]; then
  echo "velnor is built, but there is no display to open its window on." >&2
  echo "Run this command from a desktop session, or on a virtual display with:" >&2
  echo "  xvfb-run -a -s '-screen 0 1024x768x24' sh scripts/run.sh" >&2
  exit 1
fi
cd "$start"
exec ../app/velnor
