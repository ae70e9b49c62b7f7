#!/bin/sh
# Refreshes the translation sources from the program's texts: every tr() and translate() of ui/,
# platform/ and app/ and the captions of the Designer forms. New texts come in unfinished, texts
# gone from the sources are dropped; no line numbers are kept, so the files change only when a
# text does. Run it after wrapping a text, then translate what is unfinished (Qt Linguist or any
# text editor).
# Usage: update-translations.sh [TS_FILE...]   (default: every translations/*.ts)
#        LUPDATE=/path/to/lupdate picks the tool; by default Qt 6's own.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-$(qtpaths6 --query QT_HOST_BINS 2>/dev/null || echo /usr/lib/qt6/bin)/lupdate}
if [ $# -eq 0 ]; then
  set -- "$root"/translations/*.ts
fi
cd "$root"
"$lupdate" -silent -locations none -no-obsolete -extensions cpp,h,ui -I . ui platform app -ts "$@"
