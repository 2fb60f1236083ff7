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
 *
 * and one count that only the kernel keeps:
 *
 *   VELDRAN_COUNT_WRITES=FILE at exit, the number of write system calls the
 *                             program made until then, as /proc/self/io has
 *                             it, is written to FILE; without /proc/self/io,
 *                             nothing
 */
#define _GNU_SOURCE
#include "fault_core.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

static long armed(const char *name)
{
    const char *v = getenv(name);
    return v != NULL && *v != '\0' ? strtol(v, NULL, 10) : -1;
}

/* Registered at the program's first read, so that at exit it runs after the
 * program's own last flush but before the handlers registered earlier (a
 * coverage profile's, say) write; its own write comes after the count. */
static void count_writes(void)
{
    const char *to = getenv("VELDRAN_COUNT_WRITES");
    char io[1024], line[32];
    ssize_t n;
    int fd;
    const char *at;
    if (to == NULL || (fd = open("/proc/self/io", O_RDONLY)) < 0)
        return;
    n = read(fd, io, sizeof io - 1);
    close(fd);
    if (n <= 0)
        return;
    io[n] = '\0';
    if ((at = strstr(io, "syscw: ")) == NULL)
        return;
    snprintf(line, sizeof line, "%ld\n", strtol(at + 7, NULL, 10));
    if ((fd = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644)) >= 0) {
        ssize_t written = write(fd, line, strlen(line)); /* a short file fails the check */
        (void)written;
        close(fd);
    }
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

    if (real == NULL) {
        real = (struct dirent * (*)(DIR *)) fault_next_definition((void *)&readdir);
        if (getenv("VELDRAN_COUNT_WRITES") != NULL)
            atexit(count_writes);
    }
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
