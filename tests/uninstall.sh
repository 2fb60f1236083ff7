#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The README's uninstall recipe, as a user runs it after an install to a
# prefix laid out as Debian's /usr/local is, its directories there and empty:
# afterwards the prefix is as it was, the project's own directories gone and
# none of the others.
#   uninstall.sh BUILD_DIR PREFIX README
set -eu
build=$1 prefix=$2 readme=$3
rm -rf "$prefix"
for d in bin etc include lib lib/cmake lib/pkgconfig sbin share share/doc share/man \
    share/man/man1 share/man/man3 src; do
    mkdir -p "$prefix/$d"
done
(cd "$prefix" && find . | sort) >"$prefix.before"
cmake --install "$build" --prefix "$prefix" >/dev/null
test -f "$prefix/include/veldran/dir.h" || { echo "uninstall: the install wrote no header"; exit 1; }
recipe=$(sh "$(dirname "$0")/extract.sh" "$readme" sh 'To uninstall')
[ -n "$recipe" ] || { echo "uninstall: no recipe found in $readme"; exit 1; }
# ldconfig is the system's business, not this prefix's: the test leaves it out.
printf '%s\n' "$recipe" | sed "s|build/release/install_manifest.txt|$build/install_manifest.txt|g; s|^ldconfig\$|:|" | sh
(cd "$prefix" && find . | sort) >"$prefix.after"
if ! cmp -s "$prefix.before" "$prefix.after"; then
    echo "uninstall: the prefix differs from before the install (< before, > after):"
    diff "$prefix.before" "$prefix.after" || [ $? = 1 ]
    exit 1
fi
rm -rf "$prefix" "$prefix.before" "$prefix.after"
echo "uninstall: the recipe removed every file and directory of the install, and nothing else"
