#!/bin/sh
# Shows that the lexicon generator runs from the Debian packages alone: makes a fresh Debian 12
# root with debootstrap, installs Python and the generator's packages there with apt (network
# needed), and runs scripts/make-lexicon.py --check on copies of the shipped lemmas.txt and
# stoplist.txt. Takes a few minutes; run it as root.
# Usage: sh scripts/check-lexicon-in-debian-root.sh [ROOT_DIR]
set -eu
cd "$(dirname "$0")/.."
root=${1:-/tmp/velnor-lexicon-debian12}
[ -x "$root/bin/sh" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
mkdir -p "$root/velnor/scripts" "$root/velnor/resources"
cp scripts/make-lexicon.py scripts/stoplist-additions.txt "$root/velnor/scripts/"
cp resources/lemmas.txt resources/stoplist.txt "$root/velnor/resources/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
chroot "$root" sh -eu -c '
  export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends python3 apertium-por-cat lttoolbox-dev wportuguese hunspell \
    hunspell-pt-pt postgresql-15 > /tmp/apt.log 2>&1 || { tail -20 /tmp/apt.log; exit 1; }
  dpkg-query -W apertium-por-cat lttoolbox-dev wportuguese hunspell-pt-pt postgresql-15
  python3 /velnor/scripts/make-lexicon.py --check'
