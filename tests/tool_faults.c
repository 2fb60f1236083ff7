/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * Preloaded into a program under test (the listing tool, the README's
 * examples) to give it faults that no file system makes on demand.  Each is
 * armed by an environment variable and applies to every directory stream:
 *
 *   VELDRAN_FAULT_LONG_AT=K   the reader yields, before the K-th real entry
 *                             (0 = first), one entry whose name is 2,000 bytes
 *   VELDRAN_FAULT_EIO_AFTER=N after N entries every read fails with EIO, or
 *                             with ENAMETOOLONG where
 *   VELDRAN_FAULT_TOOLONG=1   is set too
 *   VELDRAN_FAULT_CLOSE=1     closedir closes, then reports -1 with EIO
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

/* The next definition under this one's symbol name, whatever the system
 * headers mapped the function to. */
static void *next_definition(void *self)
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
    long long_at = armed("VELDRAN_FAULT_LONG_AT");
    long eio_after = armed("VELDRAN_FAULT_EIO_AFTER");
    struct dirent *e;

    if (real == NULL)
        real = (struct dirent * (*)(DIR *)) next_definition((void *)&readdir);
    if (d != current) {
        current = d;
        yielded = 0;
    }
    if (eio_after >= 0 && yielded >= eio_after) {
        errno = armed("VELDRAN_FAULT_TOOLONG") == 1 ? ENAMETOOLONG : EIO;
        return NULL;
    }
    if (long_at >= 0 && yielded == long_at) {
        memset(&slot, 0, sizeof slot);
        slot.entry.d_ino = 1;
        memset(slot.bytes + offsetof(struct dirent, d_name), 'L', 2000);
        yielded++; /* so that it comes once */
        return &slot.entry;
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
        real = (int (*)(DIR *))next_definition((void *)&closedir);
    if (d == current)
        current = NULL;
    rc = real(d);
    if (rc == 0 && armed("VELDRAN_FAULT_CLOSE") == 1) {
        errno = EIO;
        return -1;
    }
    return rc;
}
