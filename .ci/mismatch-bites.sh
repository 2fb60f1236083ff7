#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The coverage step's rule for mismatched profile records bites: placeholder
# records pass, and one real mismatch among them fails.
set -eu
cd "$(dirname "$0")/.."
. .ci/lib.sh
placeholder="hash-mismatch: No profile record found for 'veldran::listing::next' with hash = 0x0"
printf '%s\n%s\n' "$placeholder" "$placeholder" >"$tmp/placeholders"
sh .ci/mismatches.sh "$tmp/placeholders" >/dev/null || { echo "mismatch: placeholders alone failed"; exit 1; }
{ cat "$tmp/placeholders"
  echo "hash-mismatch: No profile record found for 'VELDRAN_DIR_read' with hash = 0x5b0ac7e9f1d2a4c3"
} >"$tmp/real"
if sh .ci/mismatches.sh "$tmp/real" >/dev/null; then echo "mismatch: a real mismatch passed"; exit 1; fi
echo "mismatch: placeholder records pass, a real mismatch among them fails"
