#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The shared library is libveldran_dir.so.1, exports exactly the two
# operations, unversioned, and needs nothing but the C library.  NM and
# READELF may name a cross toolchain's.
set -eu
lib=$1
nm=${NM:-nm}
readelf=${READELF:-readelf}

got=$("$nm" -D --defined-only "$lib" | awk '{print $NF}' | sort | tr '\n' ' ')
[ "$got" = "VELDRAN_DIR_end VELDRAN_DIR_read " ] || { echo "exports: unexpected: $got"; exit 1; }

if "$readelf" --dyn-syms -W "$lib" | grep -q 'VELDRAN_DIR_[a-z]*@'; then
    echo "exports: symbols carry a version tag"; exit 1
fi

soname=$("$readelf" -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libveldran_dir.so.1 ] || { echo "exports: SONAME is '$soname', not libveldran_dir.so.1"; exit 1; }

needed=$("$readelf" -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
for n in $needed; do
    case $n in
    libc.so.*) ;;
    *) echo "exports: needs $n"; exit 1 ;;
    esac
done
echo "exports: $soname: $got; needs: $needed"
