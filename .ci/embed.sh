#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Embedded in a parent with its tests, tool and install turned on, and with
# PRESET's cache variables (as `cmake --preset PRESET -N` lists them), as a
# parent that builds it so would, the suite passes in the parent's build and
# writes nothing into the source tree.  The soak and the consumer projects
# are left to the test step (the embedding ones among them), and the host's
# pairings too, which compile the same units with the same compiler.  The
# source is a committed copy of the tree, so that what the other steps make
# in the checkout meanwhile cannot be taken for the build's doing.
#   embed.sh BUILD_DIR PRESET
set -eu
. "$(dirname "$0")/lib.sh"
b=$1 preset=$2
src=$tmp/source
checkout_of_tree "$src"
(cd "$src" && cmake --preset "$preset" -N) >"$tmp/preset" || { cat "$tmp/preset"; exit 1; }
set --
while IFS= read -r line; do
    case $line in
    'Preset environment variables:') break ;;
    '  '*=\"*\") line=${line#  } value=${line#*=\"} && set -- "$@" "-D${line%%=*}=${value%\"}" ;;
    esac
done <"$tmp/preset"
[ $# -gt 0 ] || { cat "$tmp/preset"; echo "embed: no cache variable in the preset $preset"; exit 1; }
rm -rf "$b"
cmake -S "$top/tests/consumer/embed" -B "$b" -DVELDRAN_DIR_SOURCE="$src" "$@" \
    -DVELDRAN_DIR_BUILD_TESTING=ON -DVELDRAN_DIR_BUILD_TOOLS=ON -DVELDRAN_DIR_INSTALL=ON
cmake --build "$b"
VELDRAN_DIR_REQUIRE_FUSE=1 ctest --test-dir "$b" --output-on-failure --no-tests=error -LE 'consume|soak' \
    -E '^hpp_mixed_modes$'
wrote=$(git -C "$src" status --porcelain --ignored --untracked-files=all)
if [ -n "$wrote" ]; then
    echo "embed: the build wrote into the source tree:"; echo "$wrote"; exit 1
fi
echo "embed: the suite passed in the parent's build, configured as the preset $preset; the source tree is as it was"
