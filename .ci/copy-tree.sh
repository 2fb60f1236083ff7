#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The tracked files as they stand in the work tree, copied to DEST, for the
# steps of .ci/run that build a copy.
#   copy-tree.sh DEST
set -eu
. "$(dirname "$0")/lib.sh"
rm -rf "$1"
copy_tree "$1"
