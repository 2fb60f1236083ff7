#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# A test script run as where there is no /dev/full (NetBSD): the device
# hidden, and a dd that behaves as NetBSD 6's first on PATH.
#   without-dev-full.sh SCRIPT ARGUMENTS...
here=$(cd "$(dirname "$0")" && pwd)
script=$1
shift
PATH=$here/dd/netbsd:$PATH VELDRAN_DIR_TEST_DEV_FULL=/nonexistent/full exec sh "$script" "$@"
