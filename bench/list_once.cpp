// SPDX-License-Identifier: BSD-2-Clause
// Lists DIR once with one variant, then prints the entries seen and the peak
// resident memory; run under callgrind to count instructions.
//
//   list_once VARIANT DIR
#include "variants.h"

#include <stdio.h>
#include <string.h>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: list_once VARIANT DIR\n");
        return 2;
    }
    size_t n;
    const bench::Variant *v = bench::variants(&n);
    for (size_t i = 0; i < n; ++i) {
        if (strcmp(v[i].name, argv[1]) != 0)
            continue;
        bench::Result r = v[i].list(argv[2]);
        struct rusage ru;
        getrusage(RUSAGE_SELF, &ru);
        printf("entries %ld\nmaxrss_kib %ld\n", r.entries, ru.ru_maxrss);
        return 0;
    }
    fprintf(stderr, "list_once: unknown variant '%s'\n", argv[1]);
    return 2;
}
