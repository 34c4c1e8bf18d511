#!/usr/bin/env bash
# scripts/win32-deps.sh DIR - build static libpng and libjpeg-turbo for the
# win32 build from Debian's source packages, installed into DIR/install.
# Quick when DIR/stamp matches the sources and the toolchain.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIR=$(mkdir -p "$1" && cd "$1" && pwd)
TOOLCHAIN=$ROOT/cmake/win32.cmake
PACKAGES=(libpng1.6/bookworm libjpeg-turbo/bookworm)
KEY="${PACKAGES[*]} $(cat "$TOOLCHAIN" "$0" | sha1sum | cut -c1-12)"

if [ -f "$DIR/stamp" ] && [ "$(cat "$DIR/stamp")" = "$KEY" ]; then
    exit 0
fi
# Debian's source packages, through a sources file of our own.
SOURCES=/etc/apt/sources.list.d/render-drivers-deb-src.sources
if [ ! -f "$SOURCES" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "deb-src sources missing (run as root)" >&2; exit 1; }
    cat >"$SOURCES" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    apt-get update -qq
elif ! apt-cache showsrc libpng1.6 2>/dev/null | grep -q '^Package:'; then
    apt-get update -qq
fi

rm -rf "$DIR/src" "$DIR/build" "$DIR/install"
mkdir -p "$DIR/src"
cd "$DIR/src"
apt-get source -qq --download-only -o APT::Sandbox::User=root "${PACKAGES[@]}"
for dsc in *.dsc; do
    dpkg-source --no-check -x "$dsc" >/dev/null
done

build() {
    local name=$1 src=$2; shift 2
    cmake -S "$src" -B "$DIR/build/$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$DIR/install" -Wno-dev "$@" >/dev/null
    cmake --build "$DIR/build/$name" >/dev/null
    cmake --install "$DIR/build/$name" >/dev/null
}

build libpng "$(ls -d "$DIR"/src/libpng1.6-*/)" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
build libjpeg "$(ls -d "$DIR"/src/libjpeg-turbo-*/)" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=0

rm -rf "$DIR/src" "$DIR/build"
echo "$KEY" >"$DIR/stamp"
