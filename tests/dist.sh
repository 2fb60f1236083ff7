#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The source tarball, made from lists only:
# - in a checkout, the tracked files and MANIFEST, which lists them all;
# - in that tarball unpacked under a path with glob and regex characters
#   ('[x]', 'c++'), among a build tree under an IDE's name, a Python cache, a
#   FIFO, a file named 'draft[' and what the fuzz recipe and editors leave,
#   exactly the same files, within a minute;
# - with a listed file missing, or with no MANIFEST (a git archive export),
#   no tarball and a message that says why.
# The tracked files are this checkout's, as they stand in the work tree;
# without git the test is skipped.
#   dist.sh SOURCE_DIR WORK_DIR [CMAKE OPTIONS...]
set -eu
src=$1 work=$2
shift 2
fail() { echo "dist: $*"; exit 1; }
command -v git >/dev/null && git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "dist: $src is no git checkout, so its tracked files are unknown; skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
listed() { tar tzf "$1" | sed 's|^veldran-dir-[0-9.]*/||; /\/$/d; /^$/d' | LC_ALL=C sort; }
# dist BUILD_DIR LOG: the dist target, within a minute where timeout(1) is there.
dist() {
    limit=
    command -v timeout >/dev/null && limit="timeout 60"
    $limit cmake --build "$1" --target dist >"$2" 2>&1
}

c=$work/checkout
mkdir "$c"
git -C "$src" ls-files -z | (cd "$src" && xargs -0 tar cf -) | (cd "$c" && tar xf -)
(cd "$c" && git init -q && git add -A && git -c user.name=t -c user.email=t@invalid commit -q -m tree)
(cd "$c" && git ls-files && echo MANIFEST) | LC_ALL=C sort >"$work/want"
cmake -S "$c" -B "$c/build" "$@" -DBUILD_TESTING=OFF -DVELDRAN_DIR_BUILD_TOOLS=OFF >/dev/null
dist "$c/build" "$work/log" || { cat "$work/log"; fail "the dist target failed in a checkout"; }
set -- "$c"/build/veldran-dir-*.tar.gz
tarball=$1
listed "$tarball" >"$work/got"
cmp -s "$work/got" "$work/want" ||
    { diff "$work/got" "$work/want" || true; fail "from a checkout, not the tracked files and MANIFEST (< tarball, > want)"; }

t=$work/a[x]/c++
mkdir -p "$t"
tar xzf "$tarball" -C "$t"
set -- "$t"/veldran-dir-*
u=$1
LC_ALL=C sort "$u/MANIFEST" | cmp -s - "$work/want" || fail "MANIFEST does not list the tarball's files"
mkdir "$u/__pycache__" "$u/corpus" "$u/sub"
touch "$u/draft[" "$u/__pycache__/stats.cpython-311.pyc" "$u/corpus/input" "$u/crash-0123" \
    "$u/sub/notes.swp" "$u/sub/notes~"
mkfifo "$u/fifo"
cmake -S "$u" -B "$u/cmake-build-debug" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF \
    -DVELDRAN_DIR_BUILD_TOOLS=OFF >/dev/null
dist "$u/cmake-build-debug" "$work/log" || { cat "$work/log"; fail "the dist target failed in the unpacked tarball"; }
set -- "$u"/cmake-build-debug/veldran-dir-*.tar.gz
listed "$1" >"$work/got"
cmp -s "$work/got" "$work/want" ||
    { diff "$work/got" "$work/want" || true; fail "from the unpacked tarball, not the files MANIFEST lists (< tarball, > want)"; }

mv "$u/NEWS.md" "$u/NEWS.md.moved"
if dist "$u/cmake-build-debug" "$work/log"; then fail "a listed file was missing, and dist went ahead"; fi
grep -q 'missing.*' "$work/log" && grep -q '^ *NEWS\.md$' "$work/log" ||
    { cat "$work/log"; fail "a missing file is not named"; }
[ -z "$(ls "$u"/cmake-build-debug/veldran-dir-*.tar.gz 2>/dev/null)" ] || fail "a tarball was left with a file missing"
mv "$u/NEWS.md.moved" "$u/NEWS.md"

rm "$u/MANIFEST"
if dist "$u/cmake-build-debug" "$work/log"; then fail "a tree without MANIFEST, outside a checkout, gave a tarball"; fi
grep -q 'neither a git checkout nor an unpacked release tarball' "$work/log" ||
    { cat "$work/log"; fail "a tree without a list is refused without saying why"; }

echo "dist: in a checkout, the $(wc -l <"$work/want") tracked files and MANIFEST; in that tarball unpacked among a build tree, a cache, a FIFO and 'draft[', the same; a missing file or no MANIFEST refused"
rm -rf "$work"
