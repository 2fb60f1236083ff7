#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The README's uninstall recipe, as a user runs it after an install to a
# prefix of their own: afterwards nothing of the install is left, not even
# the directories it made.
#   uninstall.sh BUILD_DIR PREFIX README
set -eu
build=$1 prefix=$2 readme=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
recipe=$(awk '/^To uninstall/ { on = 1 } on && /^```sh$/ { grab = 1; next }
              grab && /^```$/ { exit } grab { print }' "$readme")
[ -n "$recipe" ] || { echo "uninstall: no recipe found in $readme"; exit 1; }
printf '%s\n' "$recipe" | sed "s|build/release/install_manifest.txt|$build/install_manifest.txt|g" | sh
if [ -e "$prefix" ]; then
    echo "uninstall: left behind:"; find "$prefix"; exit 1
fi
echo "uninstall: the recipe removed every file and directory of the install"
