/* SPDX-License-Identifier: BSD-2-Clause */
/* Counts the entries of a directory; "." and ".." are always among them. */
#include <veldran/dir.h>

#include <errno.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : ".";
    VELDRAN_DIR_cursor *dir = NULL;
    int n = 0;
    while (VELDRAN_DIR_read(&dir, path) != NULL)
        ++n;
    if (errno != 0 || dir == NULL || !VELDRAN_DIR_end(&dir) || n < 2) {
        perror(path);
        return 1;
    }
    printf("%d\n", n);
    return 0;
}
