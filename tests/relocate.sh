#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# A build directory configured for /usr refuses an install to another
# prefix before it writes anything, with the configure that would do it,
# from each of its install scripts; the same prefix spelled otherwise
# (/usr/./) is no other.  Whatever the install directories (a nested
# BINDIR, an absolute LIBDIR), the installed tool finds its library.
# Configured then for a prefix of the user's own, as the README's recipes
# reuse one, it installs a tree that works there and still works once the
# whole prefix is moved: the tool through its rpath, a consumer through the
# moved .pc file, the headers and the licence where the install put them.
# A runtime-only install carries the library alone: no development link,
# no tool.
#   relocate.sh SOURCE_DIR WORK_DIR CC [CMAKE OPTIONS...]
# (CFLAGS and LDFLAGS: the build's own, if any)
set -eu
src=$1 work=$2 cc=$3
shift 3
command -v pkg-config >/dev/null || { echo "relocate: no pkg-config (Debian: pkg-config); skipped"; exit 77; }
fail() { echo "relocate: $*"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
b=$work/build
cmake -S "$src" -B "$b" "$@" -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$b" >/dev/null
for component in '' runtime; do
    if cmake --install "$b" --prefix "$work/elsewhere" ${component:+--component $component} >"$work/refused" 2>&1; then
        fail "configured for /usr, an install${component:+ of $component} to another prefix went ahead"
    fi
    [ ! -e "$work/elsewhere" ] || fail "a refused install${component:+ of $component} wrote into the prefix"
    grep -q -- "-DCMAKE_INSTALL_PREFIX=$work/elsewhere\$" "$work/refused" ||
        fail "a refused install does not say how to install there: $(cat "$work/refused")"
done
# Nor does any other install script that the build wrote, a subdirectory's.
for script in $(cd "$b" && find . -name cmake_install.cmake); do
    dir=$b/${script%/cmake_install.cmake}
    rc=0
    cmake --install "$dir" --prefix "$work/elsewhere" >"$work/log" 2>&1 || rc=$?
    [ ! -e "$work/elsewhere" ] || fail "configured for /usr, cmake --install $dir --prefix another wrote there"
    # A script that succeeds must be one with nothing to install.
    [ $rc != 0 ] || ! grep -Eq '^-- (Installing|Up-to-date): ' "$work/log" ||
        fail "configured for /usr, cmake --install $dir --prefix another installed: $(cat "$work/log")"
done
# The configured prefix spelled otherwise is the same prefix.
for spelled in /usr/./ /usr// /usr/bin/..; do
    DESTDIR=$work/dest cmake --install "$b" --prefix "$spelled" >"$work/log" 2>&1 ||
        { cat "$work/log"; fail "configured for /usr, an install to $spelled was refused"; }
    [ -x "$work/dest/usr/bin/veldran-ls" ] || fail "an install to $spelled did not install the tool"
    rm -rf "$work/dest"
done
# Whatever the install directories, the tool finds its library.
for dirs in "-DCMAKE_INSTALL_BINDIR=bin/sub" "-DCMAKE_INSTALL_LIBDIR=$work/dirs/lib64x" \
    "-DCMAKE_INSTALL_BINDIR=$work/dirs/tools/bin -DCMAKE_INSTALL_LIBDIR=lib/deeper"; do
    # shellcheck disable=SC2086 # one word per setting
    cmake -S "$src" -B "$b" -DCMAKE_INSTALL_PREFIX="$work/dirs" $dirs >/dev/null
    cmake --build "$b" >/dev/null
    cmake --install "$b" >/dev/null
    tool=$(find "$work/dirs" -name veldran-ls -type f)
    [ -n "$tool" ] || fail "installed with $dirs, no tool"
    env -u LD_LIBRARY_PATH "$tool" "$src" >"$work/listed" || fail "installed with $dirs, the tool does not run"
    grep -qx CMakeLists.txt "$work/listed" || fail "installed with $dirs, the tool did not list $src"
    rm -rf "$work/dirs"
done
cmake -S "$src" -B "$b" -DCMAKE_INSTALL_PREFIX="$work/prefix" -DCMAKE_INSTALL_INCLUDEDIR=include/veldran-1 \
    -UCMAKE_INSTALL_BINDIR -UCMAKE_INSTALL_LIBDIR >/dev/null
cmake --build "$b" >/dev/null
cmake --install "$b" >/dev/null
mv "$work/prefix" "$work/moved"
m=$work/moved

[ -f "$m/share/doc/veldran_dir/LICENSE" ] || fail "no licence in the install"
[ -f "$m/include/veldran-1/veldran/dir.h" ] || fail "no header under the include directory asked for"
env -u LD_LIBRARY_PATH "$m/bin/veldran-ls" "$src" >"$work/listed" || fail "the moved tool does not run"
grep -qx CMakeLists.txt "$work/listed" || fail "the moved tool did not list $src"

pc=$(find "$m" -name veldran-dir.pc)
[ -n "$pc" ] || fail "no .pc file in the install"
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH
# shellcheck disable=SC2046,SC2086 # one word per flag
"$cc" ${CFLAGS:-} -Wall -Wextra -Werror -o "$work/consumer" "$src/tests/consumer/main.c" \
    $(pkg-config --cflags --libs veldran-dir) -Wl,-rpath,"$(pkg-config --variable=libdir veldran-dir)" ${LDFLAGS:-}
env -u LD_LIBRARY_PATH "$work/consumer" "$src" >/dev/null || fail "the consumer built through the moved .pc does not run"

cmake --install "$b" --component runtime --prefix "$work/runtime" >/dev/null
[ -n "$(find "$work/runtime" -name 'libveldran_dir.so.[0-9]*')" ] || fail "a runtime install has no library"
[ -z "$(find "$work/runtime" -name libveldran_dir.so)" ] || fail "a runtime install carries the development link"
[ -z "$(find "$work/runtime" -name veldran-ls)" ] || fail "a runtime install carries the tool"
rm -rf "$work"
echo "relocate: configured for /usr, an install elsewhere refused before writing by every install script, /usr/./ taken as /usr; a nested BINDIR and an absolute LIBDIR: the tool runs; then for a prefix that was moved: the tool runs, a consumer builds through the .pc and runs; a runtime install has neither the development link nor the tool"
