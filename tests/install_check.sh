#!/bin/sh
# Installs the build into a fresh prefix and checks that everything a package needs is there.
# Usage: install_check.sh CMAKE BUILD_DIR SEGMENTER_NAME VERSION
set -eu
cmake=$1 build=$2 segmenter=$3 version=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
status=0
for f in bin/velnor bin/velnor-pairs bin/velnor-agree bin/velnor-corpus "share/velnor/$segmenter" share/velnor/relations.txt share/velnor/stoplist.txt \
         share/velnor/relation-definitions.txt share/velnor/relation-definitions.pt_BR.txt \
         share/velnor/lemmas.txt share/velnor/lemmas.txt.bin share/velnor/segmenter.txt share/applications/org.velnor.Velnor.desktop \
         share/metainfo/org.velnor.Velnor.metainfo.xml share/icons/hicolor/scalable/apps/org.velnor.Velnor.svg \
         share/icons/hicolor/256x256/apps/org.velnor.Velnor.png share/man/man1/velnor.1.gz \
         share/man/man1/velnor-pairs.1.gz share/man/man1/velnor-agree.1.gz share/man/man1/velnor-corpus.1.gz "share/man/man1/$segmenter.1.gz" share/man/pt_BR/man1/velnor.1.gz share/man/pt_BR/man1/velnor-pairs.1.gz \
         share/man/pt_BR/man1/velnor-agree.1.gz share/man/pt_BR/man1/velnor-corpus.1.gz \
         "share/man/pt_BR/man1/$segmenter.1.gz" share/doc/velnor/copyright; do
  if [ ! -s "$prefix/$f" ]; then echo "missing $f"; status=1; fi
done
for f in bin/velnor bin/velnor-pairs bin/velnor-agree bin/velnor-corpus "share/velnor/$segmenter"; do
  if [ -e "$prefix/$f" ] && [ ! -x "$prefix/$f" ]; then echo "not executable: $f"; status=1; fi
done
for program in bin/velnor bin/velnor-pairs bin/velnor-agree bin/velnor-corpus "share/velnor/$segmenter"; do
  answer=$("$prefix/$program" --version) || { echo "$program --version failed"; status=1; continue; }
  [ "$answer" = "$(basename "$program") $version" ] || { echo "$program --version says: $answer"; status=1; }
done
# Started in a folder without resource files, the programs take the installed ones.
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
printf 'O gato dorme.\r\nA casa caiu.\r\n' > "$work/one.seg"
printf 'Os gatos dormem.\r\n' > "$work/two.seg"
(cd "$work" && "$prefix/bin/velnor-pairs" one.seg two.seg) | grep -q '^Segment pairs (1 out of 2)$' ||
  { echo "velnor-pairs in a folder without resources"; status=1; }
exit $status
