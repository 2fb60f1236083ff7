#!/bin/sh
# Installs the build in BUILD_DIR into a scratch prefix, then builds and runs a
# small C program against it through find_package and through pkg-config.
set -eu
build=$1
src=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
libdir=$(ls -d "$work/prefix"/lib*/pkgconfig | head -n 1 | xargs dirname)
for f in include/veldran/dir.h include/veldran/dir.hpp bin/veldran-ls \
         share/man/man3/VELDRAN_DIR_read.3 share/man/man3/VELDRAN_DIR_end.3 share/man/man1/veldran-ls.1; do
    [ -e "$work/prefix/$f" ] || { echo "consumer: $f was not installed"; exit 1; }
done
"$work/prefix/bin/veldran-ls" "$src" >/dev/null

cmake -S "$src" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
LD_LIBRARY_PATH="$libdir" "$work/cmake/consumer_shared" "$src"
"$work/cmake/consumer_static" "$src"

export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046
cc -Wall -Wextra -Werror -o "$work/pkgconfig" "$src/main.c" $(pkg-config --cflags --libs veldran-dir)
LD_LIBRARY_PATH="$libdir" "$work/pkgconfig" "$src"
echo "consumer: find_package (shared, static) and pkg-config builds ran"
