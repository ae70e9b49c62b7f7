#!/bin/sh
# Installs what is missing, builds, installs into build/stage and opens the window in the
# installed data folder, which holds the resource files and the segmenter, as the desktop
# entry does.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
# Only what the installed window needs: the programs, the compiled lemma file, the manuals
# and the changelog. The tests and benchmarks are built by the test command.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build -j"$(nproc)" --target velnor velnor-pairs velnor-agree velnor-corpus kalder_por compiled_lemmas \
  manuals package_changelog
cmake --install build --prefix "$PWD/build/stage" >/dev/null
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" = "" ]; then
  echo "velnor is built, but there is no display to open its window on." >&2
  echo "Run this command from a desktop session, or on a virtual display with:" >&2
  echo "  xvfb-run -a -s '-screen 0 1024x768x24' sh scripts/run.sh" >&2
  exit 1
fi
cd build/stage/share/velnor
exec ../../bin/velnor
