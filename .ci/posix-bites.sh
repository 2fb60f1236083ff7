#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Shows that the strict builds still refuse what POSIX does not promise: a
# throwaway copy of the tree whose src/dir.cpp calls a glibc extension
# compiles as the compiler takes it by default, but fails to build in the
# posix (glibc) and musl presets.
set -eu
. "$(dirname "$0")/lib.sh"
copy_tree "$tmp"
# strchrnul is a GNU extension that musl offers too, both only on request.
sed -i 's|^    errno = 0;$|    errno = 0;\n    (void)strchrnul(path, 0);|' "$tmp/src/dir.cpp"
grep -q strchrnul "$tmp/src/dir.cpp"
c++ -std=c++17 -fsyntax-only -I"$tmp/include" "$tmp/src/dir.cpp"
echo "posix (changed copy): the compiler as it stands takes the extension"
for preset in posix musl; do
    cmake --preset "$preset" -S "$tmp" -DBUILD_TESTING=OFF >/dev/null
    if cmake --build "$tmp/build/$preset" >"$tmp/$preset.log" 2>&1; then
        echo "posix: the $preset build passed a glibc extension"; exit 1
    fi
    grep -m1 "strchrnul" "$tmp/$preset.log" | sed "s|^|posix ($preset, changed copy): |"
done
echo "posix: the strict builds fail on a glibc extension, as they must"
