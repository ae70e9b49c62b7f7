#!/bin/sh
# Installs the build into a fresh prefix and checks that everything a package needs is there.
# Usage: install_check.sh CMAKE BUILD_DIR SEGMENTER_NAME
set -eu
cmake=$1 build=$2 segmenter=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
status=0
for f in bin/velnor bin/velnor-pairs "share/velnor/$segmenter" share/velnor/relations.txt share/velnor/stoplist.txt \
         share/velnor/lemmas.txt share/velnor/segmenter.txt share/applications/velnor.desktop; do
  if [ ! -s "$prefix/$f" ]; then echo "missing $f"; status=1; fi
done
for f in bin/velnor bin/velnor-pairs "share/velnor/$segmenter"; do
  if [ -e "$prefix/$f" ] && [ ! -x "$prefix/$f" ]; then echo "not executable: $f"; status=1; fi
done
exit $status
