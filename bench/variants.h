// SPDX-License-Identifier: BSD-2-Clause
// Ways of listing a directory, each touching every name the same way (its
// first byte) so that none is credited for work it skips.
#pragma once

#include <stddef.h>

namespace bench {

struct Result {
    long entries;       // names seen, "." and ".." included
    unsigned long sum;  // of first bytes, so the work cannot be optimised away
};

using ListFn = Result (*)(const char *path);

struct Variant {
    const char *name;
    ListFn list;
    const char *what;
};

// The available variants; the plain readdir loop, the baseline, comes first.
const Variant *variants(size_t *count);

} // namespace bench
