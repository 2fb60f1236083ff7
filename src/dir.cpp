// SPDX-License-Identifier: BSD-2-Clause
#include "veldran/dir.h"

#include <dirent.h>
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

// The library is compiled hidden; this marks the two names that are not.
#define VELDRAN_DIR_EXPORT __attribute__((visibility("default")))

struct VELDRAN_DIR_cursor {
    DIR *stream;
    char name_buf[VELDRAN_DIR_NAME_MAX + 1];
    size_t name_len; // of the name in name_buf; every byte after it is zero
};

extern "C" VELDRAN_DIR_EXPORT const char *
VELDRAN_DIR_read(VELDRAN_DIR_cursor **handle, const char *path)
{
    if (handle == nullptr || path == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    errno = 0;

    if (*handle == nullptr) {
        VELDRAN_DIR_cursor *c = static_cast<VELDRAN_DIR_cursor *>(malloc(sizeof *c));
        *handle = c;
        if (c == nullptr) {
            errno = ENOMEM;
            return nullptr;
        }
        memset(c, 0, sizeof *c);
        c->stream = opendir(path);
        if (c->stream == nullptr) {
            int saved = errno; // free may clobber the open's error
            free(c);
            *handle = nullptr;
            errno = saved;
            return nullptr;
        }
    }

    VELDRAN_DIR_cursor *c = *handle;
    const struct dirent *e = readdir(c->stream);
    if (e == nullptr) {
        // ENAMETOOLONG with an open listing promises a skip that moves on; a
        // reader's own may come back on every call, so it must not pass as one.
        if (errno == ENAMETOOLONG)
            errno = EIO;
        return nullptr;
    }

    // d_name's declared size need not bound the name, so it is reached as
    // bytes of the record.  The scan stops one byte past the longest name: an
    // over-long name is never read further than the byte that shows it.
    const char *name = reinterpret_cast<const char *>(e) + offsetof(struct dirent, d_name);
    size_t len = strnlen(name, VELDRAN_DIR_NAME_MAX + 1);
    // A cut-off name could be another entry's name; refuse it rather than lie.
    // An empty one is no entry's name at all (a reader that put a NUL byte
    // first): the reader's fault, so it is reported as a read error.
    if (len > VELDRAN_DIR_NAME_MAX || len == 0) {
        memset(c->name_buf, 0, c->name_len);
        c->name_len = 0;
        errno = len == 0 ? EIO : ENAMETOOLONG;
        return nullptr;
    }
    // Everything past the old name is zero already: write the new name and
    // clear only what is left of a longer old one, terminator included.
    memcpy(c->name_buf, name, len);
    if (c->name_len > len)
        memset(c->name_buf + len, 0, c->name_len - len);
    c->name_len = len;
    return c->name_buf;
}

extern "C" VELDRAN_DIR_EXPORT int
VELDRAN_DIR_end(VELDRAN_DIR_cursor **handle)
{
    if (handle == nullptr || *handle == nullptr) {
        errno = EINVAL;
        return 0;
    }

    int rc = closedir((*handle)->stream);
    int saved = errno; // keep the close's error across free
    free(*handle);
    errno = saved;

    if (rc == 0)
        return 1;
    if (rc != -1)
        errno = EINVAL;
    return 0;
}
