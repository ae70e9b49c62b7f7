#!/bin/sh
# Makes the Debian package of the build, checks it with lintian (no error, no warning), installs
# it with dpkg into a throw-away root, validates its desktop entry and metadata there, and runs
# what it installed: velnor-pairs on two texts with the packaged resources, velnor-corpus on a
# corpus of them, velnor-agree on two judges' files, and the packaged segmenter through its link.
# Usage: package_check.sh BUILD_DIR VERSION
set -eu
build=$(cd "$1" && pwd) version=$2
work=$(mktemp -d /tmp/velnor-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(ls "$work"/out/velnor_"$version"_*.deb)
echo "package: $(basename "$deb")"
lintian --fail-on error,warning "$deb"

# Control fields: the package, its section and the libraries its programs need.
[ "$(dpkg-deb -f "$deb" Package)" = velnor ] || { echo "wrong package name"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libicu72 libstdc++6 qt6-qpa-plugins; do
  case "$depends" in *"$library"*) ;; *) echo "Depends lacks $library: $depends"; exit 1 ;; esac
done

root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: > "$root/var/lib/dpkg/status"
# The root has no libraries of its own: the programs run with the machine's.
dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" >/dev/null
# The desktop entry and the software centre's metadata as the package holds them.
desktop_check=$(desktop-file-validate "$root/usr/share/applications/org.velnor.Velnor.desktop" 2>&1)
[ -z "$desktop_check" ] || { echo "$desktop_check"; exit 1; }
appstreamcli validate --no-net "$root/usr/share/metainfo/org.velnor.Velnor.metainfo.xml" >/dev/null ||
  { appstreamcli validate --no-net "$root/usr/share/metainfo/org.velnor.Velnor.metainfo.xml"; exit 1; }
grep -q '^Path=/usr/share/velnor$' "$root/usr/share/applications/org.velnor.Velnor.desktop" ||
  { echo "the desktop entry does not start the window beside its resource files"; exit 1; }
share="$root/usr/share/velnor"
for program in "$root/usr/bin/velnor" "$root/usr/bin/velnor-pairs" "$root/usr/bin/velnor-agree" "$root/usr/bin/velnor-corpus" \
               "$share/KALDER_Por.exe"; do
  [ "$("$program" --version)" = "$(basename "$program") $version" ] || { echo "$program --version"; exit 1; }
done
printf 'O governo anunciou um plano para as escolas.\r\nA greve continua.\r\n' > "$work/one.seg"
printf 'O plano do governo para as escolas.\nOs professores continuam a greve.\n' > "$work/two.seg"
(cd "$work" && "$root/usr/bin/velnor-pairs" --resources "$share" one.seg two.seg) | grep -q '^Segment pairs (2 out of 4)$' ||
  { echo "velnor-pairs with the packaged resources"; exit 1; }
record() { printf '<R SDID="one.seg" SSENT="%s" TDID="two.seg" TSENT="%s">\r\n<RELATION TYPE="%s" JUDGE="%s"/>\r\n</R>\r\n' "$@"; }
{ record 1 1 Elaboration Ana; record 2 2 Summary Ana; } > "$work/ana.qor"
{ record 1 1 Elaboration Rui; record 2 2 Elaboration Rui; } > "$work/rui.qor"
"$root/usr/bin/velnor-agree" --consensus "$work/consensus.qor" "$work/ana.qor" "$work/rui.qor" > "$work/agree.txt" ||
  { echo "the packaged velnor-agree"; cat "$work/agree.txt"; exit 1; }
[ "$(cat "$work/consensus.qor")" = "$(record 1 1 Elaboration consensus)" ] ||
  { echo "the packaged velnor-agree's consensus"; cat "$work/consensus.qor"; exit 1; }
mkdir -p "$work/corpus/greve"
cp "$work/one.seg" "$work/two.seg" "$work/corpus/greve/"
"$root/usr/bin/velnor-corpus" init --resources "$share" "$work/corpus" | grep -q '^corpus: 1 clusters, 2 documents' &&
  "$root/usr/bin/velnor-corpus" status --resources "$share" "$work/corpus" | grep -q '^total: 1 document pairs, 2 candidates$' ||
  { echo "the packaged velnor-corpus"; exit 1; }
printf 'O Prof. J. Silva chegou. A greve acabou.' > "$work/plain.txt"
"$share/KALDER_Por.exe" "$work/plain.txt"
[ "$(cat "$work/plain.seg")" = "$(printf 'O Prof. J. Silva chegou.\r\nA greve acabou.\r')" ] ||
  { echo "the packaged segmenter"; cat "$work/plain.seg"; exit 1; }
echo "package checked"
