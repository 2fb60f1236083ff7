/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * Preloaded into veldran-ls by its test: the reader yields an entry named
 * "make-me-long" with a name longer than any file system here allows, so
 * that the tool's handling of a skipped entry can be seen.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

static struct dirent *(*real_readdir)(DIR *);

struct dirent *readdir(DIR *d)
{
    static union {
        struct dirent entry;
        char bytes[offsetof(struct dirent, d_name) + 2048];
    } slot;
    if (real_readdir == NULL) {
        /* The next definition under this one's symbol name, whatever the
         * system headers mapped readdir to. */
        Dl_info info;
        if (dladdr((void *)&readdir, &info) == 0 || info.dli_sname == NULL)
            abort();
        real_readdir = (struct dirent * (*)(DIR *)) dlsym(RTLD_NEXT, info.dli_sname);
        if (real_readdir == NULL)
            abort();
    }
    struct dirent *e = real_readdir(d);
    if (e == NULL || strcmp(e->d_name, "make-me-long") != 0)
        return e;
    memcpy(&slot.entry, e, offsetof(struct dirent, d_name));
    memset(slot.bytes + offsetof(struct dirent, d_name), 'L', 2000);
    slot.bytes[offsetof(struct dirent, d_name) + 2000] = '\0';
    return &slot.entry;
}
