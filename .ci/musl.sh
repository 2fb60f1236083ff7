#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# What the musl build's own tests cannot show: the README's C example linked
# statically against that build's library, run on the cases its loop must
# handle but the injected ones, which no module can be preloaded into.
#   musl.sh BUILD_DIR
set -eu
. "$(dirname "$0")/lib.sh"
b=$(cd "$1" && pwd)
sh "$top/tests/extract.sh" "$top/README.md" c 1 >"$tmp/example.c"
musl-gcc -std=c99 -pedantic -O2 -Wall -Wextra -Werror -I"$top/include" -I"$b/include" -static \
    -o "$tmp/example-static" "$tmp/example.c" "$b/libveldran_dir.a"
file "$tmp/example-static" | grep -q 'statically linked'
echo "musl: the README's C example, static"
sh "$top/tests/example.sh" - skips "$tmp/example-static"
