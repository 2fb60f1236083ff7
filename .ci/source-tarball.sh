#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The source tarball (the package workflow's dist target) holds the tracked
# files and nothing else, whatever the directories above the checkout are
# called, and where it is unpacked it builds and passes its tests.
set -eu
. "$(dirname "$0")/lib.sh"
git clone -q "$top" "$tmp/build/veldran-dir"
cd "$tmp/build/veldran-dir"
touch stray.txt.orig # untracked: must stay out
cmake --workflow --preset package >/dev/null
tarball=$(ls build/package/veldran-dir-*.tar.gz)
tar tzf "$tarball" | sed 's|^veldran-dir-[0-9.]*/||; /\/$/d; /^$/d' | LC_ALL=C sort >"$tmp/listed"
git ls-files | LC_ALL=C sort >"$tmp/tracked"
if ! cmp -s "$tmp/listed" "$tmp/tracked"; then
    echo "source: $tarball does not hold exactly the tracked files (< tarball, > tracked):"
    diff "$tmp/listed" "$tmp/tracked" || true
    exit 1
fi
mkdir "$tmp/unpacked"
tar xzf "$tarball" -C "$tmp/unpacked"
cd "$tmp/unpacked"/veldran-dir-*
cmake --preset test >/dev/null
cmake --build --preset test >/dev/null
ctest --preset test -LE 'consume|soak' >"$tmp/ctest.log" 2>&1 || { cat "$tmp/ctest.log"; exit 1; }
echo "source: $(wc -l <"$tmp/listed") tracked files in the tarball, made under build/; unpacked, $(grep 'tests passed' "$tmp/ctest.log")"
