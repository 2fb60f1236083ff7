#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The ABI gate: LIB against the committed baseline, over the types that the
# public headers declare (the cursor's private layout may change).
#   abi-check.sh LIB [INCLUDE_DIR]    (INCLUDE_DIR: the headers LIB was built with)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# The baseline is named after the SONAME, which the major version gives.
major=$(sed -n 's/^#define VELDRAN_DIR_VERSION_MAJOR \([0-9][0-9]*\)$/\1/p' "$top/include/veldran/version.h")
abidiff --headers-dir1 "$top/include" --headers-dir2 "${2:-$top/include}" \
    "$top/abi/libveldran_dir.so.$major.abi" "$1"
