#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Builds the Debian packages from the install rules of a build configured for
# a distribution (the package preset), with control files of our own: a
# symbols file, an ldconfig trigger and no maintainer script.
#   build-debs.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
src=$1 build=$2 version=$3
arch=$(dpkg --print-architecture)
work=$build/debian
rm -rf "$work" "$build"/*.deb
mkdir -p "$work/debian"

maintainer="veldran-dir developers <veldran-dir@example.org>"
homepage="https://veldran-dir.example.org/"
intro="veldran-dir lists the entries of a directory by name, one name per call,
behind a plain C interface of two functions: every entry that the system's
directory reader yields, with the end of a listing told apart from a
failure through errno, and no allocation per entry."

# dpkg-shlibdeps and dpkg-gensymbols read the source package's control file
# and find each package's tree, and its symbols, under debian/.
cat >"$work/debian/control" <<CONTROL
Source: veldran-dir

Package: libveldran-dir1
Architecture: any

Package: libveldran-dir-dev
Architecture: any

Package: veldran-ls
Architecture: any
CONTROL

stage() { # package component
    local root=$work/debian/$1
    DESTDIR=$root cmake --install "$build" --component "$2" >/dev/null
    mkdir -p "$root/DEBIAN"
}
# Stripped as Debian's own tools strip, with the compiler's notes.
strip_elf() {
    local f
    while IFS= read -r -d '' f; do
        case $(file -b "$f") in
        *"current ar archive"*)
            strip --strip-debug --remove-section=.comment --remove-section=.note \
                --enable-deterministic-archives "$f" ;;
        ELF*)
            strip --strip-unneeded --remove-section=.comment --remove-section=.note "$f" ;;
        esac
    done < <(find "$work/debian" -type f \( -name '*.so.*' -o -name '*.a' -o -path '*/bin/*' \) -print0)
}
stage libveldran-dir1 runtime
stage libveldran-dir-dev dev
stage veldran-ls tools
strip_elf

lib=debian/libveldran-dir1/DEBIAN
cp "$src/cmake/debian/symbols" "$work/$lib/symbols"
echo "libveldran_dir 1 libveldran-dir1 (>= 1.0.0)" >"$work/$lib/shlibs"
echo "activate-noawait ldconfig" >"$work/$lib/triggers"

cd "$work"
so=$(find debian/libveldran-dir1 -name 'libveldran_dir.so.1.*' -type f)
# The symbols file must name exactly what the library exports.
dpkg-gensymbols -q -c4 -plibveldran-dir1 -v"$version" -Pdebian/libveldran-dir1 \
    -I"$lib/symbols" -e"$so" -O/dev/null
depends() { dpkg-shlibdeps -O -e"$1" 2>/dev/null | sed -n 's/^shlibs:Depends=//p'; }
runtime_depends=$(depends "$so")
tools_depends=$(depends debian/veldran-ls/usr/bin/veldran-ls)

control() { # package multi-arch section depends synopsis description
    local root=debian/$1
    {
        echo "Package: $1"
        echo "Source: veldran-dir"
        echo "Version: $version"
        echo "Architecture: $arch"
        echo "Multi-Arch: $2"
        echo "Maintainer: $maintainer"
        echo "Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)"
        echo "Depends: $4"
        echo "Section: $3"
        echo "Priority: optional"
        echo "Homepage: $homepage"
        echo "Description: $5"
        printf '%s\n' "$6" | sed 's/^$/./; s/^/ /'
    } >"$root/DEBIAN/control"
    (cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z |
        xargs -0r md5sum >DEBIAN/md5sums)
    dpkg-deb --root-owner-group -Zxz --build "$root" "$build/${1}_${version}_${arch}.deb" >/dev/null
    echo "debian: $build/${1}_${version}_${arch}.deb"
}
control libveldran-dir1 same libs "$runtime_depends" \
    "list the entries of a directory by name - shared library" "$intro

This package contains the shared library."
control libveldran-dir-dev same libdevel "libveldran-dir1 (= $version)" \
    "list the entries of a directory by name - development files" "$intro
A header-only C++17 interface comes with it.

This package contains the headers, the static library, the CMake package,
the pkg-config file and the manual pages of the interfaces."
control veldran-ls foreign utils "$tools_depends" \
    "list the entries of directories in the reader's order" "veldran-ls prints every entry of each directory it is given, . and ..
included, in the order that the system's directory reader yields them,
one name per line or ended by a NUL byte; on a terminal, bytes that are
not part of a printable character are shown as '?'."
