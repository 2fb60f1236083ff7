#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The source tarball and the Debian packages, from the work tree's tracked
# files made a checkout of their own:
# - the tarball (the package workflow's dist target) holds what git archive
#   packs of HEAD and nothing else, whatever the directories above the
#   checkout are called;
# - dpkg-buildpackage makes the packages twice: in the checkout with the
#   nocheck profile, which leaves the tests' package out (and, as a profile
#   must, changes no other), and in the tarball unpacked elsewhere, later,
#   with another umask, locale and time zone, running the suite; the packages
#   both make are the same bytes; DEB_BUILD_OPTIONS=nocheck alone still
#   configures the tests and makes their package;
# - lintian on the second build's .changes reports no error or warning; the
#   tool depends on the library version whose contract it was built against,
#   the newest in the symbols file, and a library with an export that file
#   does not list fails the build;
# - docs/packaging.md's autopkgtest recipe, as written: it installs the
#   packages, runs debian/tests and purges them, leaving none of their files.
#   debian.sh OUT_DIR    (the packages are left there)
set -eu
. "$(dirname "$0")/lib.sh"
out=$1
python3 "$top/.ci/changelog.py" --check
python3 "$top/.ci/contract.py"

a=$tmp/a/veldran-dir
checkout_of_tree "$a"
touch "$a/stray.txt.orig" # untracked: must stay out
(cd "$a" && cmake --workflow --preset package >/dev/null)
tarball=$(ls "$a"/build/package/veldran-dir-*.tar.gz)
tar tzf "$tarball" | sed 's|^veldran-dir-[0-9.]*/||; /\/$/d; /^$/d' | LC_ALL=C sort >"$tmp/listed"
git -C "$a" archive HEAD | tar tf - | sed '/\/$/d' | LC_ALL=C sort >"$tmp/archived"
if ! cmp -s "$tmp/listed" "$tmp/archived"; then
    echo "debian: the tarball does not hold exactly what git archive packs of HEAD (< tarball, > git archive):"
    diff "$tmp/listed" "$tmp/archived" || [ $? = 1 ]
    exit 1
fi
echo "debian: the source tarball holds the $(wc -l <"$tmp/listed") files git archive packs of HEAD, made under build/"
mv "$tarball" "$tmp/"
tarball=$tmp/${tarball##*/}
rm -rf "$a/build" "$a/stray.txt.orig"

# The user's job count, as debhelper takes it (parallel=N), else every core.
jobs=parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
build() { # DIR UMASK LOCALE TZ [nocheck: the build option and the profile]
    if ! (cd "$1" && umask "$2" && LC_ALL=$3 TZ=$4 DEB_BUILD_OPTIONS="${5:-}${5:+ }$jobs" \
        DEB_BUILD_PROFILES="${5:-}" dpkg-buildpackage -us -uc) >"$1.log" 2>&1; then
        cat "$1.log"; echo "debian: dpkg-buildpackage failed in $1"; exit 1
    fi
}
build "$a" 022 C.UTF-8 UTC nocheck
set -- "$tmp"/a/veldran-dir-tests_*.deb
[ ! -e "$1" ] || { echo "debian: the nocheck profile made the tests' package"; exit 1; }
# The option alone only skips running the suite: debian/rules configures the
# tests and the package is listed.
listed=$(cd "$a" && DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES= dh_listpackages) ||
    { echo "debian: dh_listpackages failed"; exit 1; }
configure=$(cd "$a" && DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES= make -s -n -f debian/rules override_dh_auto_configure) ||
    { echo "debian: make -n override_dh_auto_configure failed"; exit 1; }
printf '%s\n' "$listed" | grep -qx veldran-dir-tests ||
    { echo "debian: with DEB_BUILD_OPTIONS=nocheck, dh_listpackages lists: $listed"; exit 1; }
case $configure in *-DVELDRAN_DIR_INSTALL_TESTS=ON*) ;; *) echo "debian: with DEB_BUILD_OPTIONS=nocheck, debian/rules configures: $configure"; exit 1 ;; esac
echo "debian: the nocheck profile leaves veldran-dir-tests out; DEB_BUILD_OPTIONS=nocheck alone configures the tests and lists their package"

# A library that exports a symbol the symbols file does not list fails the
# package build: dh_makeshlibs as debian/rules runs it, in the tree just
# built, its library replaced by one that exports a name more.
lib=$(find "$a/debian/libveldran-dir1" -name 'libveldran_dir.so.*.*')
printf '%s\n' 'extern "C" __attribute__((visibility("default"))) int VELDRAN_DIR_unlisted(void) { return 0; }' \
    >"$tmp/unlisted.cpp"
soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ -n "$soname" ] || { echo "debian: $lib has no SONAME"; exit 1; }
c++ -shared -fPIC -fvisibility=hidden -I"$a/include" -Wl,-soname,"$soname" -o "$lib" \
    "$a/src/dir.cpp" "$tmp/unlisted.cpp"
if (cd "$a" && make -f debian/rules override_dh_makeshlibs) >"$tmp/unlisted.log" 2>&1; then
    echo "debian: a library with an export the symbols file does not list passed dh_makeshlibs"; exit 1
fi
grep -q VELDRAN_DIR_unlisted "$tmp/unlisted.log" ||
    { cat "$tmp/unlisted.log"; echo "debian: dh_makeshlibs failed, but not on the unlisted export"; exit 1; }
echo "debian: a library with an export the symbols file does not list fails the package build"
sleep 2 # so that anything stamped with the time of the build differs
mkdir -p "$tmp/another/place/b"
tar xzf "$tarball" -C "$tmp/another/place/b"
b=$(ls -d "$tmp"/another/place/b/veldran-dir-*)
build "$b" 002 C Pacific/Kiritimati
echo "debian: built in the unpacked tarball, $(grep -h '% tests passed' "$b.log")"
set -- "$tmp"/another/place/b/veldran-dir-tests_*.deb
[ -e "$1" ] || { echo "debian: the second build made no veldran-dir-tests"; exit 1; }
set --
for deb in "$tmp"/a/*.deb; do
    cmp "$deb" "$tmp/another/place/b/${deb##*/}" || { echo "debian: ${deb##*/} differs between two builds"; exit 1; }
    set -- "$@" "${deb##*/}"
done
[ $# -ge 3 ] || { echo "debian: only $# packages: $*"; exit 1; }
echo "debian: two builds, in other directories, times, umasks and locales, with the nocheck profile and without, gave the same $# packages: $*"


# lintian's own verdict: an error or a warning tag, or lintian failing, fails.
if ! lintian --fail-on error,warning --tag-display-limit 0 -I "$tmp"/another/place/b/*.changes >"$tmp/lintian" 2>&1; then
    cat "$tmp/lintian"; echo "debian: lintian reports errors or warnings, or failed"; exit 1
fi
cat "$tmp/lintian"
echo "debian: lintian on the source and binary packages: $(grep -c '^[IPX]:' "$tmp/lintian") info tags, no error or warning"

rm -rf "$out"
mkdir -p "$out"
made=$tmp/another/place/b
cp "$made"/*.deb "$made"/*.dsc "$made"/*.tar.* "$made"/*.changes "$made"/*.buildinfo "$out"/

# What is built against the library depends on one whose contract it relies
# on: the newest version the symbols file names.
contract=$(sed -n 's/^ [^ ]*@Base //p' "$top/debian/libveldran-dir1.symbols" | sort -V | tail -n 1)
depends=$(dpkg-deb -f "$out"/veldran-ls_*.deb Depends)
case ", $depends," in
*", libveldran-dir1 (>= $contract),"*) echo "debian: veldran-ls depends on $depends" ;;
*) echo "debian: veldran-ls depends on '$depends', not on libveldran-dir1 (>= $contract)"; exit 1 ;;
esac

# The packages' own tests, on this machine (the null runner), then a purge
# that must leave nothing, however the tests ended.
names="libveldran-dir1 libveldran-dir-dev veldran-ls veldran-dir-tests"
# installed_files: what dpkg lists of the packages installed, into $tmp/files.
installed_files() {
    : >"$tmp/files.unsorted"
    for p in $(installed); do
        dpkg -L "$p" >>"$tmp/files.unsorted" || { echo "debian: dpkg -L $p failed"; return 1; }
    done
    sort -u "$tmp/files.unsorted" >"$tmp/files"
}
# The packages that are installed, in any state but purged.  dpkg-query
# exits 1 for a name it has never seen; anything else it says fails here.
installed() {
    # shellcheck disable=SC2086 # one word per package
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' $names >"$tmp/query" 2>"$tmp/query.err" || [ $? = 1 ]
    if grep -v '^dpkg-query: no packages found matching ' "$tmp/query.err" >&2; then
        echo "debian: dpkg-query failed" >&2
        return 1
    fi
    awk '$1 !~ /^.n/ { print $2 }' "$tmp/query"
}
purge() {
    rc=$?
    [ -s "$tmp/files" ] || installed_files || rc=1
    left=$(installed) || rc=1
    if [ -n "$left" ]; then
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $left >/dev/null || rc=1
    fi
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
# docs/packaging.md's commands, as written, in the unpacked tree beside the
# packages built there: the test, then (once the files the packages
# installed are known) the purge.
recipe=$(sh "$top/tests/extract.sh" "$top/docs/packaging.md" sh 'To run the packages')
test_line=$(printf '%s\n' "$recipe" | grep '^autopkgtest ')
purge_line=$(printf '%s\n' "$recipe" | grep '^apt-get purge ')
[ "$(printf '%s\n' "$recipe" | wc -l)" -eq 2 ] && [ -n "$test_line" ] && [ -n "$purge_line" ] ||
    { echo "debian: docs/packaging.md's recipe is not an autopkgtest line and a purge line: $recipe"; exit 1; }
# The apt that autopkgtest runs waits for another package manager's lock as
# the install does; its verdict is its status: 16 is a test bed that never
# started, anything else but 0 a test that did not pass.
printf 'DPkg::Lock::Timeout "600";\n' >"$tmp/apt.conf"
rc=0
(cd "$b" && APT_CONFIG=$tmp/apt.conf sh -ec "$test_line") >"$tmp/autopkgtest.log" 2>&1 || rc=$?
case $rc in
0) ;;
16) cat "$tmp/autopkgtest.log"; echo "debian: autopkgtest's test bed never started (exit 16): no test ran"; exit 1 ;;
*) cat "$tmp/autopkgtest.log"; echo "debian: autopkgtest: a test failed (exit $rc)"; exit 1 ;;
esac
grep -E '^(use|installed-tests) +' "$tmp/autopkgtest.log" | sort -u | sed 's/^/debian: autopkgtest: /'
for t in use installed-tests; do
    grep -qE "^$t +PASS" "$tmp/autopkgtest.log" || { cat "$tmp/autopkgtest.log"; echo "debian: autopkgtest: $t did not pass"; exit 1; }
done
installed_files
# With the packages installed, debian/tests/use refuses a source of another
# version than theirs: a copy of the tree that says it is 1.0.0.
other=$tmp/other-version
copy_tree "$other"
set_version "$other" 1.0.0
if (cd "$other" && sh debian/tests/use) >"$tmp/use-other.log" 2>&1; then
    echo "debian: debian/tests/use passed for a source of version 1.0.0 against packages of $(dpkg-query -W -f='${Version}' libveldran-dir1)"
    exit 1
fi
tr '\n' ' ' <"$tmp/use-other.log" | grep -q 'exactly *matches requested version "1.0.0"' ||
    { cat "$tmp/use-other.log"; echo "debian: debian/tests/use failed for another version, but not on the version"; exit 1; }
echo "debian: debian/tests/use refuses a source of another version than the installed packages'"
(cd "$b" && sh -ec "$purge_line") >"$tmp/purge.log" 2>&1 ||
    { cat "$tmp/purge.log"; echo "debian: docs/packaging.md's purge failed"; exit 1; }
left=$(installed) || exit 1
[ -z "$left" ] || { echo "debian: docs/packaging.md's recipe left installed: $left"; exit 1; }
