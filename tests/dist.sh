#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The source tarball made outside a checkout, from a tree whose path holds
# glob and regex characters ('[x]', 'c++'), with a build directory and what
# the fuzz recipe and editors leave inside it: the tracked files, each once,
# and nothing else.  The tracked files come from the checkout the suite runs
# in; without one the test is skipped.
#   dist.sh SOURCE_DIR WORK_DIR [CMAKE OPTIONS...]
set -eu
src=$1 work=$2
shift 2
fail() { echo "dist: $*"; exit 1; }
command -v git >/dev/null && git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "dist: $src is no git checkout, so its tracked files are unknown; skipped"; exit 77; }
rm -rf "$work"
t=$work/a[x]/c++/veldran-dir
mkdir -p "$t"
git -C "$src" ls-files -z | (cd "$src" && xargs -0 tar cf -) | (cd "$t" && tar xf -)
(cd "$t" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$work/want"
mkdir "$t/corpus" "$t/sub"
touch "$t/corpus/input" "$t/crash-0123" "$t/sub/notes.swp" "$t/sub/notes~"
cmake -S "$t" -B "$t/build/dist" "$@" -DBUILD_TESTING=OFF -DVELDRAN_DIR_BUILD_TOOLS=OFF >/dev/null
cmake --build "$t/build/dist" --target dist >"$work/log" 2>&1 || { cat "$work/log"; fail "the dist target failed"; }
set -- "$t"/build/dist/veldran-dir-*.tar.gz
[ -f "$1" ] || fail "no tarball in $t/build/dist"
tar tzf "$1" | sed 's|^veldran-dir-[0-9.]*/||; /\/$/d; /^$/d' | LC_ALL=C sort >"$work/got"
if ! cmp -s "$work/got" "$work/want"; then
    echo "dist: the tarball does not hold exactly the tracked files (< tarball, > tracked):"
    diff "$work/got" "$work/want" || true
    exit 1
fi
echo "dist: made outside a checkout under $t: the $(wc -l <"$work/want") tracked files and nothing else"
rm -rf "$work"
