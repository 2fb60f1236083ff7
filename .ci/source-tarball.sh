#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# The source tarball holds the whole tree whatever the directories above the
# checkout are called: made from a clone under a directory named build, it
# holds src/dir.cpp and the fuzz corpus, and what it holds builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
git clone -q "$top" "$tmp/build/veldran-dir"
# Uncommitted changes too, so that the tree checked is the one being tested.
(cd "$top" && git ls-files -z --modified --others --exclude-standard) |
    (cd "$top" && xargs -0r cp --parents -t "$tmp/build/veldran-dir")
cd "$tmp/build/veldran-dir"
cmake --preset package >/dev/null
(cd build/package && cpack --config CPackSourceConfig.cmake >/dev/null)
tarball=$(ls build/package/veldran-dir-*.tar.gz)
tar tzf "$tarball" >"$tmp/listed"
for f in src/dir.cpp include/veldran/dir.h CMakeLists.txt fuzz/corpus/lengths; do
    grep -q "^veldran-dir-[0-9.]*/$f\$" "$tmp/listed" || { echo "source: $f missing from $tarball"; exit 1; }
done
if grep -q '/build/' "$tmp/listed"; then
    echo "source: $tarball holds a build tree"; exit 1
fi
mkdir "$tmp/unpacked"
tar xzf "$tarball" -C "$tmp/unpacked"
cmake -S "$tmp/unpacked"/veldran-dir-* -B "$tmp/unpacked/build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$tmp/unpacked/build" -j 4 >/dev/null
"$tmp/unpacked/build/tools/veldran-ls" / >/dev/null
echo "source: $(wc -l <"$tmp/listed") entries in the tarball made under build/; it builds"
