#!/usr/bin/env python3
"""Turns the results that bench/run collected into docs/performance.md and plot data."""
import argparse
import datetime
import json
import os
import platform
import re
import statistics

p = argparse.ArgumentParser()
p.add_argument("--results", required=True)
p.add_argument("--big", type=int, required=True)
p.add_argument("--huge", type=int, required=True)
p.add_argument("--fs", required=True)
p.add_argument("--markdown", required=True)
p.add_argument("--plot-data", required=True)
a = p.parse_args()

bench = json.load(open(os.path.join(a.results, "bench.json")))
ns = {}  # (variant, n) -> median ns per entry
for b in bench["benchmarks"]:
    if b.get("aggregate_name", "median") != "median" or b.get("error_occurred"):
        continue
    variant, n = b["run_name"].split("/")
    ns[(variant, int(n))] = b["per_entry"] * 1e9
order = ["readdir", "veldran", "getdents64", "glib", "std_filesystem"]
variants = [v for v in order if any(k[0] == v for k in ns)]
sizes = sorted({k[1] for k in ns})


def ratio(v, n, base="readdir"):
    if (v, n) in ns and (base, n) in ns:
        return ns[(v, n)] / ns[(base, n)]
    return None


def fmt(x, form=".2f"):
    return "–" if x is None else format(x, form)


cg = {}
for line in open(os.path.join(a.results, "callgrind.txt")):
    v, n, ir = line.split()
    cg[(v, int(n))] = int(ir)


def ir_per_entry(v):
    if a.big > 1000:  # the marginal cost, free of start-up and opendir
        return (cg[(v, a.big)] - cg[(v, 1000)]) / (a.big - 1000)
    return cg[(v, 1000)] / 1002


rss = dict(tuple(map(int, l.split())) for l in open(os.path.join(a.results, "rss.txt")))

cpu = "unknown"
try:
    m = re.search(r"model name\s*:\s*(.*)", open("/proc/cpuinfo").read())
    cpu = m.group(1) if m else cpu
except OSError:
    pass

out = []
w = out.append
w("# Performance\n")
w("Written by `bench/run`; do not edit by hand. Run `bench/run` to reproduce.\n")
w(f"- Date: {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC")
w(f"- Machine: {cpu}, {os.cpu_count()} CPUs, {platform.system()} {platform.release()} {platform.machine()}")
w(f"- Fixture file system: {a.fs}; empty files named like `file-00000042.dat`")
reps = bench["benchmarks"][0].get("repetitions", 1) if bench["benchmarks"] else 0
w(f"- Medians of {reps} repetitions, interleaved at random in one run\n")
w("Every variant reads each name's first byte. `std_filesystem` and `glib` skip `.` and `..`;")
w("they are counted as entries all the same, so that per-entry figures compare.\n")
w("![nanoseconds per entry against entries](performance.svg)\n")
w("## Nanoseconds per entry\n")
w("| variant | " + " | ".join(f"N = {n:,}" for n in sizes) + " |")
w("|---" * (len(sizes) + 1) + "|")
for v in variants:
    w(f"| {v} | " + " | ".join(fmt(ns.get((v, n)), ".1f") for n in sizes) + " |")
w("\n## Ratio to the plain `readdir` loop\n")
w("| variant | " + " | ".join(f"N = {n:,}" for n in sizes) + " |")
w("|---" * (len(sizes) + 1) + "|")
for v in variants:
    w(f"| {v} | " + " | ".join(fmt(ratio(v, n)) for n in sizes) + " |")

w("\n## Targets\n")
big_sizes = [n for n in sizes if n >= 100000] or [max(sizes)]
rows = []
for n in big_sizes:
    rows.append((f"library / readdir at N = {n:,}", ratio("veldran", n), "≤ 1.08", lambda r: r <= 1.08))
    rows.append((f"library / getdents64 at N = {n:,}", ratio("veldran", n, "getdents64"), "≤ 1.10", lambda r: r <= 1.10))
    rows.append((f"std::filesystem / library at N = {n:,}", ratio("std_filesystem", n, "veldran"), "≥ 1.9", lambda r: r >= 1.9))
    rows.append((f"library / GLib at N = {n:,}", ratio("veldran", n, "glib"), "≤ 1.03", lambda r: r <= 1.03))
lo, hi = 1000, max(sizes)
if ("veldran", lo) in ns and ("veldran", hi) in ns and hi > lo:
    rows.append((f"library ns/entry at N = {hi:,} over N = {lo:,}", ns[("veldran", hi)] / ns[("veldran", lo)], "≤ 1.15", lambda r: r <= 1.15))
growth = rss.get(a.huge, 0) - rss.get(1000, 0)
rows.append((f"peak RSS, {a.huge:,} entries minus 1,000 entries (KiB)", float(growth), "≤ 256", lambda r: r <= 256))
w("| target | measured | goal | met |")
w("|---|---|---|---|")
for name, val, goal, ok in rows:
    w(f"| {name} | {fmt(val)} | {goal} | {'–' if val is None else ('yes' if ok(val) else 'no')} |")

w("\n## Instructions per entry (callgrind, user space)\n")
if a.big > 1000:
    w(f"Marginal cost: instructions of a listing of {a.big:,} entries minus one of 1,000, per extra entry.\n")
w("| variant | instructions per entry |")
w("|---|---|")
for v in ("readdir", "veldran"):
    w(f"| {v} | {ir_per_entry(v):.1f} |")
w(f"\nThe library's extra {ir_per_entry('veldran') - ir_per_entry('readdir'):.1f} instructions per entry are "
  "the copy of each name into the cursor, which always writes all 1,024 bytes and the terminator.\n")

w("## Peak resident memory (library, whole process)\n")
w("| entries | peak RSS (KiB) |")
w("|---|---|")
for n in sorted(rss):
    w(f"| {n:,} | {rss[n]:,} |")

w("\n## The listing tool against `ls -f` and `find` (hyperfine)\n")
w("| entries | command | mean (ms) | ± σ (ms) | relative to `ls -f` |")
w("|---|---|---|---|---|")
for n in sorted({a.big, a.huge}):
    path = os.path.join(a.results, f"tools.{n}.json")
    if not os.path.exists(path):
        continue
    res = json.load(open(path))["results"]
    ls = next(r["mean"] for r in res if r["command"].startswith("ls "))
    for r in res:
        cmd = r["command"].split()[0].split("/")[-1]
        w(f"| {n:,} | `{cmd}` | {r['mean'] * 1e3:.1f} | {r['stddev'] * 1e3:.1f} | {r['mean'] / ls:.2f} |")
open(a.markdown, "w").write("\n".join(out) + "\n")

with open(a.plot_data, "w") as f:
    f.write("# N " + " ".join(variants) + "\n")
    for n in sizes:
        if n == 0:
            continue  # no place on a log axis
        f.write(f"{n + 2} " + " ".join(fmt(ns.get((v, n)), ".3f").replace("–", "NaN") for v in variants) + "\n")
