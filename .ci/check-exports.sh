#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The shared library LIB exports exactly what src/exports.map lists,
# unversioned, has the SONAME that the major version gives it, and needs
# nothing but the C library.  NM and READELF may name a cross toolchain's.
set -eu
lib=$1
top=$(cd "$(dirname "$0")/.." && pwd)
nm=${NM:-nm}
readelf=${READELF:-readelf}
fail() { echo "exports: $*"; exit 1; }

want=$(sed -n '/global:/,/local:/s/^ *\([A-Za-z_][A-Za-z0-9_]*\);$/\1/p' "$top/src/exports.map" | sort | tr '\n' ' ')
[ -n "$want" ] || fail "src/exports.map lists no global name"
major=$(sed -n 's/^#define VELDRAN_DIR_VERSION_MAJOR \([0-9][0-9]*\)$/\1/p' "$top/include/veldran/version.h")
[ -n "$major" ] || fail "include/veldran/version.h gives no major version"

# Each tool's output is taken whole first, so that its failure fails here.
symbols=$("$nm" -D --defined-only "$lib")
dynsyms=$("$readelf" --dyn-syms -W "$lib")
dynamic=$("$readelf" -d "$lib")

got=$(printf '%s\n' "$symbols" | awk 'NF { print $NF }' | sort | tr '\n' ' ')
[ "$got" = "$want" ] || fail "exports '$got', where src/exports.map lists '$want'"

if printf '%s\n' "$dynsyms" | grep -q 'VELDRAN_DIR_[a-z]*@'; then
    fail "symbols carry a version tag"
fi

soname=$(printf '%s\n' "$dynamic" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libveldran_dir.so.$major" ] || fail "SONAME is '$soname', not libveldran_dir.so.$major"

needed=$(printf '%s\n' "$dynamic" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
for n in $needed; do
    case $n in
    libc.so.*) ;;
    *) fail "needs $n" ;;
    esac
done
echo "exports: $soname: $got; needs: $needed"
