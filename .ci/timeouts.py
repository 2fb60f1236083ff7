#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Every test of a build has a timeout of its own, so that a looping fault
# fails in seconds rather than at ctest's default of 25 minutes.
#   ctest --show-only=json-v1 | timeouts.py
import json
import sys

tests = json.load(sys.stdin)["tests"]
bare = [t["name"] for t in tests
        if not any(p["name"] == "TIMEOUT" for p in t.get("properties", []))]
if bare:
    sys.exit("timeouts: no TIMEOUT on " + ", ".join(bare))
print(f"timeouts: every test has one (longest {max(p['value'] for t in tests for p in t['properties'] if p['name'] == 'TIMEOUT')} s)")
