#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Programs of two units that include <veldran/dir.hpp>, built differently:
# with exceptions and without; with libstdc++'s two string ABIs; and, where
# the compiler is clang, without C++ exceptions but with -fexceptions.  Each
# pair is linked in both orders at -O0 and -O2: the two units define no name
# of the header's in common, and each program lists a directory through both
# units' range-for loops alike.
#   mixed_modes.sh CXX COMPILER_ID "CXXFLAGS" NM INCLUDE_DIR LIBRARY
set -u
cxx=$1 id=$2 flags=$3 nm=$4 inc=$5 lib=$6
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "mixed modes: $*"; fails=$((fails + 1)); }
# How the unit with main() and the unit it calls are built.
set -- "|-fno-exceptions" "-D_GLIBCXX_USE_CXX11_ABI=0|" "|-D_GLIBCXX_USE_CXX11_ABI=0 -fno-exceptions"
[ "$id" = Clang ] && set -- "$@" "|-fexceptions -fno-cxx-exceptions"
for pair in "$@"; do
    main_flags=${pair%%|*} other_flags=${pair#*|}
    for opt in -O0 -O2; do
        what="${main_flags:-default} with ${other_flags:-default}, $opt"
        # shellcheck disable=SC2086 # one word per flag
        $cxx $flags -std=c++17 $opt -I"$inc" $main_flags -c -o "$tmp/main.o" "$here/mixed/main.cpp" &&
            $cxx $flags -std=c++17 $opt -I"$inc" $other_flags -c -o "$tmp/other.o" "$here/mixed/other.cpp" ||
            { fail "$what: a unit does not compile"; continue; }
        # The header's weak definitions in each unit; none may be in both.
        for o in main other; do
            "$nm" -P --defined-only "$tmp/$o.o" >"$tmp/$o.nm" || { fail "$what: $nm failed on $o.o"; continue 2; }
            awk '$1 ~ /7veldran/ && $2 ~ /^[WVuw]$/ { print $1 }' "$tmp/$o.nm" | sort -u >"$tmp/$o.names"
        done
        shared=$(comm -12 "$tmp/main.names" "$tmp/other.names")
        [ -z "$shared" ] || fail "$what: both units define $(echo "$shared" | tr '\n' ' ')"
        for order in "main other" "other main"; do
            # shellcheck disable=SC2086
            set -- $order
            # shellcheck disable=SC2086
            $cxx $flags -o "$tmp/program" "$tmp/$1.o" "$tmp/$2.o" "$lib" -Wl,-rpath,"$(dirname "$lib")" ||
                { fail "$what, $1 first: does not link"; continue; }
            if out=$("$tmp/program" "$here" 2>&1); then
                echo "ok: $what, $1 first: $out entries through each unit"
            else
                fail "$what, $1 first: exit $?: $out"
            fi
        done
    done
done
[ "$fails" -eq 0 ]
