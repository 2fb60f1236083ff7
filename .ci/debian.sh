#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The Debian packages as Debian builds them: dpkg-buildpackage in a clean
# copy of the tree makes the source package and the binary ones.  A second
# build, later, from another directory, with another umask, locale and time
# zone, must give the same bytes; lintian on the .changes must report no
# error or warning; then the packages are installed, used and purged.
#   debian.sh OUT_DIR    (the packages are left there)
set -eu
. "$(dirname "$0")/lib.sh"
out=$1
python3 "$top/.ci/changelog.py" --check

build() { # DIR UMASK LOCALE TZ
    copy_tree "$1/veldran-dir"
    if ! (cd "$1/veldran-dir" && umask "$2" && LC_ALL=$3 TZ=$4 dpkg-buildpackage -us -uc) >"$1/log" 2>&1; then
        cat "$1/log"; echo "debian: dpkg-buildpackage failed in $1"; exit 1
    fi
}
build "$tmp/a" 022 C.UTF-8 UTC
sleep 2 # so that anything stamped with the time of the build differs
build "$tmp/another/place/b" 002 C Pacific/Kiritimati
set --
for deb in "$tmp"/a/*.deb; do
    cmp "$deb" "$tmp/another/place/b/${deb##*/}" || { echo "debian: ${deb##*/} differs between two builds"; exit 1; }
    set -- "$@" "${deb##*/}"
done
[ $# -ge 3 ] || { echo "debian: only $# packages: $*"; exit 1; }
echo "debian: two builds, in other directories, times, umasks and locales, gave the same $# packages: $*"

# lintian refuses nothing as root but warns that it runs as root; E: and W: tags fail.
lintian --tag-display-limit 0 -I "$tmp"/a/*.changes >"$tmp/lintian" 2>&1 || true
sed -i '/running with root/d' "$tmp/lintian"
cat "$tmp/lintian"
if grep -q '^[EW]:' "$tmp/lintian"; then
    echo "debian: lintian reports errors or warnings"; exit 1
fi
echo "debian: lintian on the source and binary packages: $(grep -c '^[IPX]:' "$tmp/lintian") info tags, no error or warning"

rm -rf "$out"
mkdir -p "$out"
cp "$tmp"/a/*.deb "$tmp"/a/*.dsc "$tmp"/a/*.tar.* "$tmp"/a/*.changes "$tmp"/a/*.buildinfo "$out"/
mkdir "$tmp/use"
for p in libveldran-dir1 libveldran-dir-dev veldran-ls; do cp "$out/${p}_"*.deb "$tmp/use/"; done
bash "$top/.ci/package-roundtrip.sh" "$tmp/use"
