#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Installs the Debian packages in DIR with apt, uses them as a user would from
# a directory outside the checkout with no path variables set (the README's
# examples built through pkg-config and find_package, veldran-ls, the manual
# pages), then purges them and checks that none of their files is left.  The
# purge runs however the steps before it ended.
#   package-roundtrip.sh DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
debs=("$(cd "$1" && pwd)"/*.deb)
names=()
for d in "${debs[@]}"; do
    names+=("$(dpkg-deb -f "$d" Package)")
done
work=$(mktemp -d)

purge() {
    local rc=$? left=() f
    # Every file the packages installed, taken before they go.
    dpkg -L "${names[@]}" 2>/dev/null | sort -u >"$work/files" || true
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${names[@]}" >/dev/null || rc=1
    while IFS= read -r f; do
        [ -n "$f" ] && [ "$f" != /. ] || continue
        if [ -L "$f" ] || [ -f "$f" ]; then
            left+=("$f")
        elif [ -d "$f" ] && ! dpkg -S "$f" >/dev/null 2>&1 && [ -z "$(ls -A "$f")" ]; then
            left+=("$f/")
        fi
    done <"$work/files"
    if [ ${#left[@]} -gt 0 ]; then
        echo "package: left behind after the purge: ${left[*]}"
        rc=1
    else
        echo "package: purged ${names[*]}; none of their files is left"
    fi
    rm -rf "$work"
    exit $rc
}
trap purge EXIT

# What a distribution's packages carry: no maintainer script (a trigger runs
# ldconfig), Multi-Arch, a machine-readable copyright file.
for d in "${debs[@]}"; do
    p=$(dpkg-deb -f "$d" Package)
    scripts=$(dpkg-deb --ctrl-tarfile "$d" | tar t | grep -E '(pre|post)(inst|rm)$' || true)
    [ -z "$scripts" ] || { echo "package: $p has maintainer scripts: $scripts"; exit 1; }
    case $p in
    libveldran-dir*) [ "$(dpkg-deb -f "$d" Multi-Arch)" = same ] ||
        { echo "package: $p is not Multi-Arch: same"; exit 1; } ;;
    esac
    dpkg-deb --fsys-tarfile "$d" | tar xO "./usr/share/doc/$p/copyright" | head -n 1 |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        { echo "package: $p has no machine-readable copyright file"; exit 1; }
done
echo "package: no maintainer scripts; Multi-Arch: same; DEP-5 copyright files"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${debs[@]}" >/dev/null
echo "package: installed ${names[*]}"

# What is built against the library depends on one whose contract it relies
# on: VELDRAN_DIR_read's last changed in 1.4.0 (a name that starts with NUL).
depends=$(dpkg-deb -f "$(printf '%s\n' "${debs[@]}" | grep '/veldran-ls_')" Depends)
case ", $depends," in
*", libveldran-dir1 (>= 1.4.0),"*) echo "package: veldran-ls depends on $depends" ;;
*) echo "package: veldran-ls depends on '$depends', not on libveldran-dir1 (>= 1.4.0)"; exit 1 ;;
esac
grep -qx 'activate-noawait ldconfig' "$(dpkg-query --control-path libveldran-dir1 triggers)" ||
    { echo "package: libveldran-dir1 has no ldconfig trigger"; exit 1; }
for p in libveldran-dir1 libveldran-dir-dev; do
    [ "$(dpkg-query -W -f='${Multi-Arch}' "$p")" = same ] || { echo "package: $p installed without Multi-Arch: same"; exit 1; }
done
echo "package: an ldconfig trigger; both library packages installed as Multi-Arch: same"

# The README's C and C++ examples, as a reader would copy them.
for lang in c cpp; do
    for n in $(seq "$(sh "$top/tests/extract.sh" "$top/README.md" $lang)"); do
        sh "$top/tests/extract.sh" "$top/README.md" $lang "$n" >"$work/example_${lang}_$n.$lang"
    done
done
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(readme_examples LANGUAGES C CXX)
find_package(veldran_dir 1.4 REQUIRED)
file(GLOB examples ${CMAKE_SOURCE_DIR}/example_*.c ${CMAKE_SOURCE_DIR}/example_*.cpp)
foreach(src IN LISTS examples)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE veldran::dir)
  target_compile_features(${name} PRIVATE cxx_std_17)
endforeach()
CMAKE

cd "$work"
unset PKG_CONFIG_PATH CMAKE_PREFIX_PATH LD_LIBRARY_PATH CPATH LIBRARY_PATH
# The system directories are left out: nothing to add but the library.
cflags=$(pkg-config --cflags veldran-dir) libs=$(pkg-config --libs veldran-dir)
[ -z "$(echo $cflags)" ] && [ "$(echo $libs)" = -lveldran_dir ] ||
    { echo "package: pkg-config prints '$cflags' and '$libs'"; exit 1; }
echo "package: pkg-config --cflags prints nothing, --libs prints $libs"
built=0
for src in example_*.c example_*.cpp; do
    [ -e "$src" ] || continue
    case $src in
    *.c) cc -Wall -Wextra -o "${src%.*}.pc" "$src" $(pkg-config --cflags --libs veldran-dir) ;;
    *) c++ -std=c++17 -Wall -Wextra -o "${src%.*}.pc" "$src" $(pkg-config --cflags --libs veldran-dir) ;;
    esac
    "./${src%.*}.pc" /usr/include >/dev/null
    built=$((built + 1))
done
[ "$built" -ge 2 ] || { echo "package: found only $built examples in the README"; exit 1; }
echo "package: $built README examples built with pkg-config and run"

cmake -S . -B cmake-build >/dev/null
cmake --build cmake-build >/dev/null
for exe in cmake-build/example_*; do
    "$exe" /usr/include >/dev/null
done
echo "package: the same examples built with find_package and run"

veldran-ls /usr/include >/dev/null
for page in VELDRAN_DIR_read VELDRAN_DIR_end veldran_listing veldran-ls; do
    echo "package: man -w $page: $(man -w "$page")"
done
# The link works by its own path too, from a directory outside the man tree.
man -l "$(dpkg -L libveldran-dir-dev | grep '/VELDRAN_DIR_end\.3')" | grep -q VELDRAN_DIR_end
echo "package: man -l on the installed VELDRAN_DIR_end page shows the page"
