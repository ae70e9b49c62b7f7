#!/bin/sh
# Installs the Debian packages that building, testing and running need, only those missing.
set -eu
packages="cmake make g++ pkg-config qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libicu-dev libgtest-dev \
libx11-dev nlohmann-json3-dev libssl-dev liblinear-dev xvfb xauth xdotool imagemagick fonts-dejavu-core fonts-liberation desktop-file-utils appstream man-db dpkg-dev lintian"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing:$missing" >&2
    echo "Run this command as root (or install them with sudo apt-get install$missing)." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing
fi
