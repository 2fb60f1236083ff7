#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Embedded in a parent with its tests, tool and install turned on, the suite
# (but the soak and the consumer projects, which the test step runs, the
# embedding ones among them) passes in the parent's build, a Debug one, quick
# to make, and writes nothing into the source tree.  The
# source is a committed copy of the tree, so that what the other steps make
# in the checkout meanwhile cannot be taken for the build's doing.
#   embed.sh BUILD_DIR [CTEST ARGUMENTS...]
set -eu
. "$(dirname "$0")/lib.sh"
b=$1
shift
src=$tmp/source
checkout_of_tree "$src"
rm -rf "$b"
cmake -S "$top/tests/consumer/embed" -B "$b" -DVELDRAN_DIR_SOURCE="$src" -DCMAKE_BUILD_TYPE=Debug \
    -DVELDRAN_DIR_BUILD_TESTING=ON -DVELDRAN_DIR_BUILD_TOOLS=ON -DVELDRAN_DIR_INSTALL=ON
cmake --build "$b"
VELDRAN_DIR_REQUIRE_FUSE=1 ctest --test-dir "$b" --output-on-failure --no-tests=error -LE 'consume|soak' "$@"
wrote=$(git -C "$src" status --porcelain --ignored --untracked-files=all)
if [ -n "$wrote" ]; then
    echo "embed: the build wrote into the source tree:"; echo "$wrote"; exit 1
fi
echo "embed: the suite passed in the parent's build; the source tree is as it was"
