#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The tool's --version is the project's version, exactly.
#   tool-version.sh VERSION COMMAND...
want="veldran-ls $1"
shift
[ -z "${VELDRAN_DIR_TEST_LAUNCHER:-}" ] || set -- $VELDRAN_DIR_TEST_LAUNCHER "$@"
got=$("$@" --version) || { echo "FAIL: $* --version failed"; exit 1; }
[ "$got" = "$want" ] || { echo "FAIL: --version printed '$got', not '$want'"; exit 1; }
echo "ok: --version printed '$got'"
