#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Of the hash-mismatch lines in llvm-cov's dump FILE, those that are not the
# placeholder record (hash 0) of an inline function that a program includes
# but never uses, whose counts come from the programs that use it: prints
# them and fails if there is any.
#   mismatches.sh FILE
if grep -v 'with hash = 0x0$' "$1"; then
    echo "coverage: profile records that do not match their programs"
    exit 1
fi
echo "coverage: $(wc -l <"$1") placeholder records of inline functions a program includes but never uses"
