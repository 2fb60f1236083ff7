#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Builds the consumer against an install in PREFIX through pkg-config and runs
# it, showing what a program needs from a custom prefix: the .pc file through
# PKG_CONFIG_PATH, and at run time an rpath or LD_LIBRARY_PATH.
#   pkg-config.sh PREFIX CC WORKDIR    (CFLAGS and LDFLAGS: the build's own, if any)
set -eu
prefix=$1 cc=$2 work=$3
command -v pkg-config >/dev/null || { echo "pkg-config: not installed (Debian: pkg-config); skipped"; exit 77; }
src=$(cd "$(dirname "$0")" && pwd)
libdir=$(dirname "$(ls -d "$prefix"/lib*/pkgconfig "$prefix"/lib/*/pkgconfig 2>/dev/null | head -n 1)")
mkdir -p "$work"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046,SC2086
"$cc" ${CFLAGS:-} -Wall -Wextra -Werror -o "$work/plain" "$src/main.c" $(pkg-config --cflags --libs veldran-dir) ${LDFLAGS:-}
# shellcheck disable=SC2046,SC2086
"$cc" ${CFLAGS:-} -Wall -Wextra -Werror -o "$work/rpath" "$src/main.c" $(pkg-config --cflags --libs veldran-dir) \
    -Wl,-rpath,"$(pkg-config --variable=libdir veldran-dir)" ${LDFLAGS:-}

if env -u LD_LIBRARY_PATH "$work/plain" "$src" >/dev/null 2>&1; then
    echo "pkg-config: note: a copy of the library on the loader's path served as well"
fi
LD_LIBRARY_PATH="$libdir" "$work/plain" "$src"
env -u LD_LIBRARY_PATH "$work/rpath" "$src"
echo "pkg-config: built; runs with LD_LIBRARY_PATH=$libdir or an rpath, not without"
