#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# changelog.py --check bites, on copies of the files it reads: it passes on
# the tree as it is, and fails when the project's version is an older
# release's, or one NEWS.md does not name, or debian/changelog is stale; and
# the changelog it writes stamps releases of one day apart, in order.
set -eu
cd "$(dirname "$0")/.."
. .ci/lib.sh
copy() {
    rm -rf "$tmp/t"
    mkdir -p "$tmp/t/.ci" "$tmp/t/debian" "$tmp/t/include/veldran"
    cp .ci/changelog.py "$tmp/t/.ci/"
    cp NEWS.md "$tmp/t/"
    cp include/veldran/version.h "$tmp/t/include/veldran/"
    cp debian/changelog debian/control "$tmp/t/debian/"
}
version=$(project_version .)
older=$(sed -n 's/^## \([^ ]*\) (.*/\1/p' NEWS.md | sed -n 2p)
[ -n "$version" ] && [ -n "$older" ] || { echo "changelog: no version in include/veldran/version.h, or no older release in NEWS.md"; exit 1; }
copy
python3 "$tmp/t/.ci/changelog.py" --check >/dev/null || { echo "changelog: the tree as it is fails"; exit 1; }
for other in "$older" 99.0.0; do
    copy
    set_version "$tmp/t" "$other"
    if python3 "$tmp/t/.ci/changelog.py" --check >/dev/null 2>&1; then
        echo "changelog: the project at $other, NEWS.md's newest at $version, and the check passed"; exit 1
    fi
done
copy
sed -i '0,/^- /s//- Stale. /' "$tmp/t/NEWS.md"
if python3 "$tmp/t/.ci/changelog.py" --check >/dev/null 2>&1; then
    echo "changelog: NEWS.md changed after debian/changelog was written, and the check passed"; exit 1
fi
# Releases of one day get distinct stamps, each newer one later: with the
# newest two releases moved to the day of the third, every stamp of the
# changelog written is later than the next one's.
copy
third=$(sed -n 's/^## [^ ]* (\(.*\))$/\1/p' NEWS.md | sed -n 3p)
awk -v day="$third" 'n < 2 && /^## / { sub(/\(.*\)/, "(" day ")"); n++ } { print }' NEWS.md >"$tmp/t/NEWS.md"
[ "$(grep -c "^## .* ($third)\$" "$tmp/t/NEWS.md")" -ge 3 ] || { echo "changelog: no three releases on $third in the copy"; exit 1; }
python3 "$tmp/t/.ci/changelog.py"
sed -n 's/^ -- .*  //p' "$tmp/t/debian/changelog" | while IFS= read -r stamp; do date -u -d "$stamp" +%s; done >"$tmp/stamps"
sort -n -r -u "$tmp/stamps" | cmp -s - "$tmp/stamps" ||
    { echo "changelog: the stamps of releases on one day are not distinct and ordered:"; grep '^ -- ' "$tmp/t/debian/changelog" | head -n 4; exit 1; }
echo "changelog: --check fails at $older, at 99.0.0 and on a stale debian/changelog; passes at $version; releases of one day are stamped in order"
