#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Without /dev/full, a sink that takes writes (made by a dd that makes
# nothing) fails a test script before any check, with a message naming it.
#   sink.sh SCRIPT ARGUMENTS...
here=$(cd "$(dirname "$0")" && pwd)
out=$(PATH=$here/dd/inert:$PATH VELDRAN_DIR_TEST_DEV_FULL=/nonexistent/full sh "$@" 2>&1)
rc=$?
printf '%s\n' "$out"
case $out in
*"FAIL: the file past the file-size limit"*"takes writes"*) ;;
*) echo "sink: the sink that takes writes is not named"; exit 1 ;;
esac
[ "$rc" -ne 0 ] || { echo "sink: the script passed with a sink that takes writes"; exit 1; }
case $out in
*"ok: "*) echo "sink: checks ran against a sink that takes writes"; exit 1 ;;
esac
echo "sink: a sink that takes writes fails the script at once, named"
