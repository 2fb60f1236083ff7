#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# A program of two units that include <veldran/dir.hpp>, one built with
# exceptions and one without, linked in both orders at -O0 and -O2: the two
# units define no name of the header's in common, and each program lists a
# directory through both units' range-for loops alike.
#   mixed_modes.sh CXX "CXXFLAGS" NM INCLUDE_DIR GENERATED_INCLUDE_DIR LIBRARY
set -u
cxx=$1 flags=$2 nm=$3 inc=$4 gen=$5 lib=$6
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "mixed modes: $*"; fails=$((fails + 1)); }
for opt in -O0 -O2; do
    # shellcheck disable=SC2086 # one word per flag
    $cxx $flags -std=c++17 $opt -I"$inc" -I"$gen" -fno-exceptions -c -o "$tmp/without.o" "$here/mixed/without_exceptions.cpp" &&
        $cxx $flags -std=c++17 $opt -I"$inc" -I"$gen" -c -o "$tmp/with.o" "$here/mixed/with_exceptions.cpp" ||
        { fail "$opt: a unit does not compile"; continue; }
    # The header's weak definitions in each unit; none may be in both.
    for o in with without; do
        "$nm" -P --defined-only "$tmp/$o.o" | awk '$1 ~ /7veldran/ && $2 ~ /^[WVuw]$/ { print $1 }' | sort -u >"$tmp/$o.names"
    done
    shared=$(comm -12 "$tmp/with.names" "$tmp/without.names")
    [ -z "$shared" ] || fail "$opt: both units define $(echo "$shared" | tr '\n' ' ')"
    for order in "with without" "without with"; do
        set -- $order
        # shellcheck disable=SC2086
        $cxx $flags -o "$tmp/program" "$tmp/$1.o" "$tmp/$2.o" "$lib" -Wl,-rpath,"$(dirname "$lib")" ||
            { fail "$opt, $order: does not link"; continue; }
        if out=$("$tmp/program" "$here" 2>&1); then
            echo "ok: $opt, linked $1 first: $out entries through each unit"
        else
            fail "$opt, linked $1 first: exit $?: $out"
        fi
    done
done
[ "$fails" -eq 0 ]
