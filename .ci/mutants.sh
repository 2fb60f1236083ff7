#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The sweep of slips before a release (CONTRIBUTING.md): every slip of
# .ci/mutants.py's catalogue, made one at a time in a scratch copy of the
# tree under build/mutants, each killed by a test or listed as equivalent.
#   mutants.sh [FILE[:LINE,...]...]    (default: the library, its headers and the tool)
set -eu
cd "$(dirname "$0")/.."
sh .ci/install-packages.sh cmake ninja-build g++ ccache libgtest-dev googletest pkg-config python3 valgrind
exec python3 .ci/mutants.py "$@"
