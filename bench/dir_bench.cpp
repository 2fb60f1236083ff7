// SPDX-License-Identifier: BSD-2-Clause
// Time per entry of each way of listing a directory, for several sizes.
//
//   dir_bench [--sizes=0,16,1000,100000,1000000] [benchmark flags...]
//
// Fixtures are made once, under $VELDRAN_DIR_BENCH_DIR, a writable tmpfs, or
// the current directory, in that order of preference.
#include "fixture.h"
#include "variants.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<long> parse_sizes(const char *s)
{
    std::vector<long> sizes;
    for (char *end; *s != '\0'; s = *end == ',' ? end + 1 : end) {
        sizes.push_back(strtol(s, &end, 10));
        if (end == s)
            break;
    }
    return sizes;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<long> sizes{0, 16, 1000, 100000, 1000000};
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], "--sizes=", 8) == 0)
            sizes = parse_sizes(argv[i] + 8);
        else
            args.push_back(argv[i]);
    }

    char cwd[4096];
    std::string root = bench::fixture_root(getcwd(cwd, sizeof cwd) ? cwd : ".");
    benchmark::AddCustomContext("fixture_dir", root);
    benchmark::AddCustomContext("fixture_fs", bench::fs_type(root));

    size_t nvariants;
    const bench::Variant *variants = bench::variants(&nvariants);
    for (long n : sizes) {
        std::string dir = bench::fixture(root, n);
        for (size_t v = 0; v < nvariants; ++v) {
            bench::ListFn list = variants[v].list;
            std::string name = std::string(variants[v].name) + "/" + std::to_string(n);
            benchmark::RegisterBenchmark(name.c_str(), [list, dir, n](benchmark::State &state) {
                long entries = 0;
                for (auto _ : state) {
                    bench::Result r = list(dir.c_str());
                    benchmark::DoNotOptimize(r.sum);
                    entries = r.entries;
                }
                if (entries != n + 2)
                    state.SkipWithError("wrong number of entries");
                state.counters["entries"] = double(entries);
                // Seconds per entry; the console shows it with an SI prefix ("n").
                state.counters["per_entry"] = benchmark::Counter(
                    double(entries), benchmark::Counter::kIsIterationInvariantRate |
                                         benchmark::Counter::kInvert);
            })
                ->Unit(benchmark::kMicrosecond)
                // The spread of the repetitions, beside their median.
                ->ComputeStatistics("min", [](const std::vector<double> &v) {
                    return *std::min_element(v.begin(), v.end());
                })
                ->ComputeStatistics("max", [](const std::vector<double> &v) {
                    return *std::max_element(v.begin(), v.end());
                });
        }
    }

    int nargs = int(args.size());
    benchmark::Initialize(&nargs, args.data());
    if (benchmark::ReportUnrecognizedArguments(nargs, args.data()))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
