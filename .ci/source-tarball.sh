#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The source tarball (the package workflow's dist target) holds the tracked
# files and nothing else, whatever the directories above the checkout are
# called; where it is unpacked it builds and passes its tests, and a tarball
# made there after a Debian build holds the same files.
set -eu
. "$(dirname "$0")/lib.sh"
# The work tree's tracked files, as every step sees them, made a checkout of
# their own.
copy_tree "$tmp/build/veldran-dir"
cd "$tmp/build/veldran-dir"
git init -q
git add -A
git -c user.name=ci -c user.email=ci@invalid commit -q -m tree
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

# Outside a checkout, after a Debian build and the fuzz recipe's leavings, a
# tarball made there holds the same files: none of what the builds left.
dpkg-buildpackage -us -uc -b >"$tmp/deb.log" 2>&1 || { cat "$tmp/deb.log"; exit 1; }
mkdir -p corpus
touch corpus/input crash-0123 leak-4567
rm -rf build/package
cmake --workflow --preset package >/dev/null
tar tzf build/package/veldran-dir-*.tar.gz | sed 's|^veldran-dir-[0-9.]*/||; /\/$/d; /^$/d' | LC_ALL=C sort >"$tmp/again"
if ! cmp -s "$tmp/listed" "$tmp/again"; then
    echo "source: made outside a checkout after a Debian build, the tarball differs (< from git, > here):"
    diff "$tmp/listed" "$tmp/again" || true
    exit 1
fi
echo "source: made in the unpacked tree after a Debian build, the tarball holds the same $(wc -l <"$tmp/again") files"
