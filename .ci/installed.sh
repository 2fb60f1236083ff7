#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The installed tests travel: a copy of the tree configured with
# VELDRAN_DIR_INSTALL_TESTS=ON, installed to a prefix, then the copy and its
# build removed; the suite passes there under gnome-desktop-testing-runner
# and under its own runner.
set -eu
. "$(dirname "$0")/lib.sh"
copy_tree "$tmp/src"
cmake -S "$tmp/src" -B "$tmp/build" -DCMAKE_BUILD_TYPE=Release -DVELDRAN_DIR_INSTALL_TESTS=ON \
    -DCMAKE_INSTALL_PREFIX="$tmp/prefix" >"$tmp/configure.log" || { cat "$tmp/configure.log"; exit 1; }
cmake --build "$tmp/build" >"$tmp/build.log" || { cat "$tmp/build.log"; exit 1; }
cmake --install "$tmp/build" >/dev/null
rm -rf "$tmp/src" "$tmp/build"
# Each tree that a test could reach back into is gone; the runners' own
# working directories are made under TMPDIR.
XDG_DATA_DIRS=$tmp/prefix/share gnome-desktop-testing-runner veldran-dir >"$tmp/gdtr.log" 2>&1 ||
    { cat "$tmp/gdtr.log"; echo "installed: gnome-desktop-testing-runner failed"; exit 1; }
grep '^SUMMARY' "$tmp/gdtr.log" | sed 's/^/installed: gnome-desktop-testing-runner: /'
sh "$tmp/prefix/libexec/installed-tests/veldran-dir/run-installed-tests" >"$tmp/run.log" 2>&1 ||
    { cat "$tmp/run.log"; echo "installed: run-installed-tests failed"; exit 1; }
tail -n 1 "$tmp/run.log" | sed 's/^/installed: /'
