#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Shows that the ABI gate still fails on a change of the public interface: a
# throwaway copy of the tree whose VELDRAN_DIR_end takes another parameter
# type is built and must not pass abi-check.sh.
set -eu
. "$(dirname "$0")/lib.sh"
copy_tree "$tmp"
for f in "$tmp/include/veldran/dir.h" "$tmp/src/dir.cpp"; do
    sed -i 's/VELDRAN_DIR_end(VELDRAN_DIR_cursor \*\*handle)/VELDRAN_DIR_end(VELDRAN_DIR_cursor *const *handle)/' "$f"
done
grep -q 'VELDRAN_DIR_cursor \*const \*handle' "$tmp/include/veldran/dir.h"
cmake -S "$tmp" -B "$tmp/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DVELDRAN_DIR_BUILD_TOOLS=OFF >/dev/null
cmake --build "$tmp/build" --target veldran_dir_shared >/dev/null
if sh "$top/.ci/abi-check.sh" "$tmp/build/libveldran_dir.so" "$tmp/include" >"$tmp/report"; then
    echo "abi: the gate passed a changed public interface"; exit 1
fi
sed 's/^/abi (changed copy): /' "$tmp/report"
echo "abi: the gate fails on a changed public interface, as it must"
