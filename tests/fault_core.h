/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * What the two fault injectors share.  Each overrides the C library's
 * readdir and closedir (and more) for the library under test:
 *
 *   faults_linked.cpp     linked into fault_test, armed by the test through
 *                         globals (faults_linked.h), for the GoogleTest cases;
 *   faults_preloaded.c    preloaded into a program run as a user runs it (the
 *                         tool's and the examples' scripts), armed by
 *                         environment variables.
 *
 * C and C++ alike include this.
 */
#ifndef VELDRAN_DIR_FAULT_CORE_H
#define VELDRAN_DIR_FAULT_CORE_H

#include <dirent.h>
#include <dlfcn.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

/* The next definition after `self`'s, found under the symbol name that
 * `self` carries.  That name is whatever the system headers mapped the
 * function to, so no versioned name is spelled here. */
static inline void *fault_next_definition(void *self)
{
    Dl_info info;
    void *next;
    if (dladdr(self, &info) == 0 || info.dli_sname == NULL)
        abort();
    next = dlsym(RTLD_NEXT, info.dli_sname);
    if (next == NULL)
        abort();
    return next;
}

/* An entry named by the `len` bytes at `name`, built in `slot`, `size`
 * bytes aligned for a struct dirent; the name may be longer than d_name's
 * declared size, as a reader's records may be. */
static inline struct dirent *fault_entry(void *slot, size_t size, const char *name, size_t len)
{
    struct dirent *e = (struct dirent *)slot;
    if (len >= size - offsetof(struct dirent, d_name))
        abort();
    memset(slot, 0, size);
    e->d_ino = 1;
    memcpy((char *)slot + offsetof(struct dirent, d_name), name, len);
    return e;
}

#endif
