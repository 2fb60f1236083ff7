#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The ABI gate: LIB against the committed baseline, over the types that the
# public headers declare (the cursor's private layout may change).
#   abi-check.sh LIB [INCLUDE_DIR]    (INCLUDE_DIR: the headers LIB was built with)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
abidiff --headers-dir1 "$top/include" --headers-dir2 "${2:-$top/include}" \
    "$top/abi/libveldran_dir.so.1.abi" "$1"
