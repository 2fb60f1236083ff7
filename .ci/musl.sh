#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# A second C library: the library and veldran-ls built against musl (the
# musl preset), the tool's own test script run against that tool, and the
# README's C example built against that library, static and shared, run on
# the cases its loop must handle.  The helpers the scripts preload or run are
# built with musl too.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset musl
b=$PWD/build/musl
mkdir -p "$b/check"
flags=(-O2 -Wall -Wextra -Werror)
musl-gcc "${flags[@]}" -shared -fPIC -o "$b/check/tool_faults.so" tests/tool_faults.c
musl-gcc "${flags[@]}" -o "$b/check/pty_run" tests/pty_run.c

echo "musl: veldran-ls"
sh tests/veldran-ls.sh "$b/check/tool_faults.so" "$b/check/pty_run" "$b/tools/veldran-ls"

awk '/^```c$/ { on = 1; next } /^```/ { if (on) exit } on { print }' README.md >"$b/check/example.c"
cflags=(-std=c99 -pedantic "${flags[@]}" -Iinclude)
musl-gcc "${cflags[@]}" -o "$b/check/example-shared" "$b/check/example.c" \
    -L"$b" -Wl,-rpath,"$b" -lveldran_dir
musl-gcc "${cflags[@]}" -static -o "$b/check/example-static" "$b/check/example.c" "$b/libveldran_dir.a"
file "$b/check/example-static" | grep -q 'statically linked'
echo "musl: the README's C example, shared"
sh tests/example.sh "$b/check/tool_faults.so" skips "$b/check/example-shared"
echo "musl: the README's C example, static"
sh tests/example.sh - skips "$b/check/example-static"
