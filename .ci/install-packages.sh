#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Installs those of the named Debian packages that are missing: apt-get
# update once, then one apt-get install, without what they only recommend.
# Without root, names them and fails.
#   install-packages.sh PACKAGE...
set -eu
# One query for all: dpkg-query costs a tenth of a second a call.
installed=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "$@" 2>/dev/null |
    awk '$1 == "ii" { printf "%s ", $2 }')"
missing=
for p in "$@"; do
    case $installed in *" $p "*) ;; *) missing="$missing $p" ;; esac
done
[ -n "$missing" ] || exit 0
if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
    echo "please install:$missing" >&2
    exit 1
fi
echo "installing:$missing"
# Another package manager at work holds dpkg's lock: apt waits for it, up to
# ten minutes, rather than give up at once.
wait_lock="-o DPkg::Lock::Timeout=600"
failed() {
    echo "install-packages: apt-get $1 failed; if another package manager held dpkg's lock, it did for ten minutes" >&2
    exit 1
}
# shellcheck disable=SC2086 # one word per option
apt-get $wait_lock update -qq || failed update
# shellcheck disable=SC2086 # one word per option and package
DEBIAN_FRONTEND=noninteractive apt-get $wait_lock install -y -qq --no-install-recommends $missing || failed install
