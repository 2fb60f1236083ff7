#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Builds the consumer against an install in PREFIX through pkg-config and runs
# it, showing what a program needs from a custom prefix: the .pc file through
# PKG_CONFIG_PATH, and at run time an rpath or LD_LIBRARY_PATH.  The .pc
# file's Version is the project's.
#   pkg-config.sh PREFIX CC WORKDIR VERSION   (CFLAGS and LDFLAGS: the build's own, if any)
set -eu
prefix=$1 cc=$2 work=$3 version=$4
command -v pkg-config >/dev/null || { echo "pkg-config: not installed (Debian: pkg-config); skipped"; exit 77; }
src=$(cd "$(dirname "$0")" && pwd)
libdir=$(dirname "$(ls -d "$prefix"/lib*/pkgconfig "$prefix"/lib/*/pkgconfig 2>/dev/null | head -n 1)")
mkdir -p "$work"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
found=$(pkg-config --modversion veldran-dir)
[ "$found" = "$version" ] || { echo "pkg-config: the .pc file says version $found, the project $version"; exit 1; }
pkg-config --atleast-version="${version%.*}" veldran-dir ||
    { echo "pkg-config: --atleast-version=${version%.*} fails on version $found"; exit 1; }
# shellcheck disable=SC2046,SC2086
"$cc" ${CFLAGS:-} -Wall -Wextra -Werror -o "$work/plain" "$src/main.c" $(pkg-config --cflags --libs veldran-dir) ${LDFLAGS:-}
# shellcheck disable=SC2046,SC2086
"$cc" ${CFLAGS:-} -Wall -Wextra -Werror -o "$work/rpath" "$src/main.c" $(pkg-config --cflags --libs veldran-dir) \
    -Wl,-rpath,"$(pkg-config --variable=libdir veldran-dir)" ${LDFLAGS:-}

# Whether the plain build also runs without either is the machine's: a copy
# of the library on the loader's path (a package installed beside the
# suite) serves it then, so that is not checked.
LD_LIBRARY_PATH="$libdir" "$work/plain" "$src"
env -u LD_LIBRARY_PATH "$work/rpath" "$src"
echo "pkg-config: built; runs with LD_LIBRARY_PATH=$libdir or an rpath"
