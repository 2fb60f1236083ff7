// SPDX-License-Identifier: BSD-2-Clause
// The ratio of two variants' times, measured in pairs: each pair lists DIR
// once with each variant, in turns (A then B, B then A), and its ratio is
// A's time over B's.  What drifts across a run (the clock, the caches, other
// work on the machine) falls on both sides of a pair alike, which timing the
// variants in runs of their own cannot promise.
//
//   paired A B DIR PAIRS    prints one ratio per line
#include "variants.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

bench::ListFn find(const char *name)
{
    size_t n;
    const bench::Variant *v = bench::variants(&n);
    for (size_t i = 0; i < n; ++i)
        if (strcmp(v[i].name, name) == 0)
            return v[i].list;
    return nullptr;
}

double seconds(bench::ListFn list, const char *dir, unsigned long *sink)
{
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    bench::Result r = list(dir);
    clock_gettime(CLOCK_MONOTONIC, &b);
    *sink += r.sum + static_cast<unsigned long>(r.entries);
    return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: paired A B DIR PAIRS\n");
        return 2;
    }
    bench::ListFn a = find(argv[1]), b = find(argv[2]);
    long pairs = strtol(argv[4], nullptr, 10);
    if (a == nullptr || b == nullptr || pairs < 1) {
        fprintf(stderr, "paired: unknown variant, or no pairs\n");
        return 2;
    }
    unsigned long sink = 0;
    seconds(a, argv[3], &sink); // once each, so that neither meets a cold cache
    seconds(b, argv[3], &sink);
    for (long i = 0; i < pairs; ++i) {
        double ta, tb;
        if (i % 2 == 0) {
            ta = seconds(a, argv[3], &sink);
            tb = seconds(b, argv[3], &sink);
        } else {
            tb = seconds(b, argv[3], &sink);
            ta = seconds(a, argv[3], &sink);
        }
        printf("%.6f\n", ta / tb);
    }
    return sink == 0 ? 1 : 0; // every listing saw "." and ".."
}
