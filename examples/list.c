/*
 * Prints the entry names of a directory, by default the current one, and exits 1 on failure.
 */
#include <veldran/dir.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : ".";
    VELDRAN_DIR_cursor *dir = NULL;
    const char *name;
    int status = 0;

    while ((name = VELDRAN_DIR_read(&dir, path)) != NULL)
        puts(name);
    if (errno != 0) {
        fprintf(stderr, "%s: %s\n", path, strerror(errno));
        status = 1;
    }
    /* The handle is still NULL when the opening read failed, leaving nothing to end. */
    if (dir != NULL && !VELDRAN_DIR_end(&dir)) {
        fprintf(stderr, "%s: %s\n", path, strerror(errno));
        status = 1;
    }
    dir = NULL; /* the handle is stale after the end */
    return status;
}
