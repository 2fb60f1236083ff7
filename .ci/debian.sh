#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The Debian packages as Debian builds them: dpkg-buildpackage in a clean
# copy of the tree makes the source package and the binary ones, running the
# suite as it goes.  A second build, later, from another directory, with
# another umask, locale and time zone and without the tests, must give the
# same bytes; lintian on the .changes must report no error or warning; then
# autopkgtest installs the packages and runs debian/tests, and a purge must
# leave none of their files behind.
#   debian.sh OUT_DIR    (the packages are left there)
set -eu
. "$(dirname "$0")/lib.sh"
out=$1
python3 "$top/.ci/changelog.py" --check

build() { # DIR UMASK LOCALE TZ [DEB_BUILD_OPTIONS]
    copy_tree "$1/veldran-dir"
    if ! (cd "$1/veldran-dir" && umask "$2" && LC_ALL=$3 TZ=$4 DEB_BUILD_OPTIONS=${5:-} \
        dpkg-buildpackage -us -uc) >"$1/log" 2>&1; then
        cat "$1/log"; echo "debian: dpkg-buildpackage failed in $1"; exit 1
    fi
}
build "$tmp/a" 022 C.UTF-8 UTC
echo "debian: built, $(grep -h 'tests passed' "$tmp/a/log")"
sleep 2 # so that anything stamped with the time of the build differs
build "$tmp/another/place/b" 002 C Pacific/Kiritimati nocheck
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

# What is built against the library depends on one whose contract it relies
# on: VELDRAN_DIR_read's last changed in 1.4.0 (a name that starts with NUL).
depends=$(dpkg-deb -f "$out"/veldran-ls_*.deb Depends)
case ", $depends," in
*", libveldran-dir1 (>= 1.4.0),"*) echo "debian: veldran-ls depends on $depends" ;;
*) echo "debian: veldran-ls depends on '$depends', not on libveldran-dir1 (>= 1.4.0)"; exit 1 ;;
esac

# The packages' own tests, on this machine (the null runner), then a purge
# that must leave nothing, however the tests ended.
names="libveldran-dir1 libveldran-dir-dev veldran-ls"
purge() {
    rc=$?
    # shellcheck disable=SC2086 # one word per package
    dpkg -L $names 2>/dev/null | sort -u >"$tmp/files" || true
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $names >/dev/null || rc=1
    left=
    while IFS= read -r f; do
        [ -n "$f" ] && [ "$f" != /. ] || continue
        if [ -L "$f" ] || [ -f "$f" ]; then
            left="$left $f"
        elif [ -d "$f" ] && ! dpkg -S "$f" >/dev/null 2>&1 && [ -z "$(ls -A "$f")" ]; then
            left="$left $f/"
        fi
    done <"$tmp/files"
    if [ -n "$left" ]; then
        echo "debian: left behind after the purge:$left"
        rc=1
    else
        echo "debian: purged $names; none of their files is left"
    fi
    rm -rf "$tmp"
    exit $rc
}
trap purge EXIT
debs=
for p in $names; do debs="$debs $(ls "$out/${p}_"*.deb)"; done
# shellcheck disable=SC2086 # one word per package
autopkgtest $debs "$tmp/a/veldran-dir" -- null >"$tmp/autopkgtest.log" 2>&1 ||
    { cat "$tmp/autopkgtest.log"; echo "debian: autopkgtest failed"; exit 1; }
grep -E '^use +' "$tmp/autopkgtest.log" | sed 's/^/debian: autopkgtest: /'
