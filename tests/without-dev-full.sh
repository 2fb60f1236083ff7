#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# A test script's write-error checks, the ones that differ, run as where
# there is no /dev/full (NetBSD): the device hidden, and a dd that behaves as
# NetBSD 6's first on PATH.
#   without-dev-full.sh SCRIPT ARGUMENTS...
here=$(cd "$(dirname "$0")" && pwd)
script=$1
shift
PATH=$here/dd/netbsd:$PATH VELDRAN_DIR_TEST_DEV_FULL=/nonexistent/full VELDRAN_DIR_TEST_ONLY_WRITES=1 \
    exec sh "$script" "$@"
