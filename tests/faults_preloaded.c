/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * Preloaded into a program under test (the listing tool, the examples) to
 * give it faults that no file system makes on demand; see fault_core.h.
 * Each is armed by an environment variable and applies to every stream:
 *
 *   VELDRAN_FAULT_LONG_AT=K   the reader yields, before the K-th real entry
 *                             (0 = first), one entry whose name is 2,000 bytes
 *   VELDRAN_FAULT_EIO_AFTER=N after N entries every read fails with EIO, or
 *                             with ENAMETOOLONG where
 *   VELDRAN_FAULT_TOOLONG=1   is set too
 *   VELDRAN_FAULT_CLOSE=1     closedir closes, then reports -1 with EIO
 */
#define _GNU_SOURCE
#include "fault_core.h"

#include <errno.h>

static long armed(const char *name)
{
    const char *v = getenv(name);
    return v != NULL && *v != '\0' ? strtol(v, NULL, 10) : -1;
}

/* Entries yielded so far by the stream read last; a new stream starts over. */
static DIR *current;
static long yielded;

struct dirent *readdir(DIR *d)
{
    static struct dirent *(*real)(DIR *);
    static union {
        struct dirent entry;
        char bytes[offsetof(struct dirent, d_name) + 2048];
    } slot;
    static char long_name[2000];
    long long_at = armed("VELDRAN_FAULT_LONG_AT");
    long eio_after = armed("VELDRAN_FAULT_EIO_AFTER");
    struct dirent *e;

    if (real == NULL)
        real = (struct dirent * (*)(DIR *)) fault_next_definition((void *)&readdir);
    if (d != current) {
        current = d;
        yielded = 0;
    }
    if (eio_after >= 0 && yielded >= eio_after) {
        errno = armed("VELDRAN_FAULT_TOOLONG") == 1 ? ENAMETOOLONG : EIO;
        return NULL;
    }
    if (long_at >= 0 && yielded == long_at) {
        memset(long_name, 'L', sizeof long_name);
        yielded++; /* so that it comes once */
        return fault_entry(&slot, sizeof slot, long_name, sizeof long_name);
    }
    e = real(d);
    if (e != NULL)
        yielded++;
    return e;
}

int closedir(DIR *d)
{
    static int (*real)(DIR *);
    int rc;
    if (real == NULL)
        real = (int (*)(DIR *))fault_next_definition((void *)&closedir);
    if (d == current)
        current = NULL;
    rc = real(d);
    if (rc == 0 && armed("VELDRAN_FAULT_CLOSE") == 1) {
        errno = EIO;
        return -1;
    }
    return rc;
}
