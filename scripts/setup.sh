#!/bin/sh
# Installs every Debian package that building, testing, benchmarking and running
# Quarvel and Skellan need, and trying the programs on a virtual display (xvfb,
# xdotool, imagemagick's import, x11-utils). Safe to run again: only missing packages are installed,
# and the package lists are fetched at most once per run.
set -eu

PACKAGES="
build-essential cmake ninja-build ccache pkg-config git
qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-multimedia-dev qt6-l10n-tools
qt6-image-formats-plugins
libqt6opengl6-dev libgl-dev
libsqlite3-dev sqlite3
libpq-dev postgresql postgresql-contrib
libjpeg62-turbo-dev zlib1g-dev libxlsxwriter-dev liblz4-dev libshp-dev libpoppler-cpp-dev
googletest libgtest-dev libgmock-dev libbenchmark-dev libcsv-dev python3-dbf pxlib-dev
clang libclang-rt-14-dev lld
fonts-liberation2 fontconfig
libdbd-xbase-perl
xdg-utils unzip
xvfb xdotool imagemagick x11-utils
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "setup: these packages are missing and need root to install:$missing" >&2
        exit 1
    fi
    echo "setup: installing$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
fi
echo "setup: all packages present"
