#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# SOURCE compiled with COMPILER... fails, and each line of it marked
# "// deleted form" has an error of its own that names a deleted function,
# so that no form compiles and none fails for another reason.
#   deleted_forms.sh SOURCE COMPILER [ARGUMENTS...]
src=$1
shift
out=$("$@" "$src" 2>&1) && { echo "deleted forms: $src compiled"; exit 1; }
fails=0 forms=0
for line in $(grep -n '// deleted form' "$src" | cut -d: -f1); do
    forms=$((forms + 1))
    echo "$out" | grep -q "^$src:$line:[0-9]*: error: .*deleted" ||
        { echo "deleted forms: line $line has no error for a deleted function"; fails=$((fails + 1)); }
done
[ "$forms" -gt 0 ] || { echo "deleted forms: no line of $src is marked"; exit 1; }
[ "$fails" -eq 0 ] || { echo "$out"; exit 1; }
echo "deleted forms: each of the $forms marked lines fails to compile for a deleted function"
