#include "veldran/dir.h"

#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#define VELDRAN_DIR_EXPORT __attribute__((visibility("default")))

struct VELDRAN_DIR_cursor {
    DIR *stream;
    char name_buf[VELDRAN_DIR_NAME_MAX + 1];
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
    if (e == nullptr)
        return nullptr;

    // strncpy zero-fills the tail, so no byte of an earlier, longer name survives.
    const char *name = e->d_name;
    strncpy(c->name_buf, name, VELDRAN_DIR_NAME_MAX);
    c->name_buf[VELDRAN_DIR_NAME_MAX] = '\0';
    // A cut-off name could be another entry's name; refuse it rather than lie.
    if (c->name_buf[VELDRAN_DIR_NAME_MAX - 1] != '\0' && name[VELDRAN_DIR_NAME_MAX] != '\0') {
        memset(c->name_buf, 0, sizeof c->name_buf);
        errno = ENAMETOOLONG;
        return nullptr;
    }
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
