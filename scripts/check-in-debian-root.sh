#!/bin/sh
# Checks the package as a new user gets it: builds it, makes a fresh Debian 12 root with
# debootstrap, installs the package there with apt (network needed), starts velnor under Xvfb in
# the menu's start folder, opens two texts through the real file dialogs and compares the report
# the window writes with velnor-pairs'. Takes a few minutes; run it as root.
# Usage: sh scripts/check-in-debian-root.sh [ROOT_DIR]
set -eu
cd "$(dirname "$0")/.."
root=${1:-/tmp/velnor-debian12}
deb=$(sh scripts/package.sh | tail -1)
[ -x "$root/bin/sh" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
cp "$deb" "$root/velnor.deb"
cp /etc/resolv.conf "$root/etc/resolv.conf"
sed -n '/^# ---- inside the root ----$/,$p' "$0" | tail -n +2 > "$root/check.sh"
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
chroot "$root" sh -c 'cd / && sh /check.sh'
exit 0
# ---- inside the root ----
set -eu
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
apt-get update -qq
apt-get install -y -qq ./velnor.deb > /tmp/apt.log 2>&1 || { tail -20 /tmp/apt.log; exit 1; }
dpkg -s velnor | grep -E '^(Status|Version)'
apt-get install -y -qq --no-install-recommends xvfb xauth xdotool > /dev/null 2>&1
mkdir -p /texts
printf 'O governo anunciou um plano para as escolas.\r\nA greve continua.\r\n' > /texts/one.seg
printf 'O plano do governo para as escolas.\nOs professores continuam a greve.\n' > /texts/two.seg
cat > /drive.sh <<'INNER'
set -eu
map=/tmp/controls.txt
rm -f $map /texts/analysis-Velnor.txt
cd /usr/share/velnor
VELNOR_CONTROL_MAP=$map velnor > /tmp/velnor.log 2>&1 &
pid=$!
n=0; until [ -s $map ]; do n=$((n+1)); [ $n -lt 200 ] || { echo "no control map"; cat /tmp/velnor.log; exit 1; }; sleep 0.1; done
click_on() { set -- $(awk -v name="$1" '$1 == name { print int($2 + $4 / 2), int($3 + $5 / 2) }' $map); xdotool mousemove "$1" "$2" click 1; }
answer() {
  n=0; until [ -n "$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null)" ]; do n=$((n+1)); [ $n -lt 100 ] || { echo "no dialog"; exit 1; }; sleep 0.1; done
  xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Open$' | tail -1)"
  xdotool key ctrl+a; xdotool type --delay 10 "$1"; xdotool key Return
  n=0; until [ -z "$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null)" ]; do n=$((n+1)); [ $n -lt 100 ] || { echo "dialog stayed"; exit 1; }; sleep 0.1; done
}
click_on Button3; answer /texts/one.seg
click_on Button4; answer /texts/two.seg
n=0; until [ -s /texts/analysis-Velnor.txt ]; do n=$((n+1)); [ $n -lt 100 ] || { echo "no report"; exit 1; }; sleep 0.1; done
kill $pid
INNER
xvfb-run -a -s "-screen 0 1024x768x24" sh /drive.sh
cd /texts && velnor-pairs --resources /usr/share/velnor --output /tmp/expected.txt /texts/one.seg /texts/two.seg
cmp /texts/analysis-Velnor.txt /tmp/expected.txt && echo "the window's report equals velnor-pairs'"
head -c 300 /texts/analysis-Velnor.txt | tr '\r' ' '
