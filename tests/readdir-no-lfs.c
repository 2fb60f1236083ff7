/* SPDX-License-Identifier: BSD-2-Clause */
/* A reader built without 64-bit file offsets, to show what the disk listing
 * guards against: prints the errno it ends with (0 when it read everything). */
#include <dirent.h>
#include <errno.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    DIR *d = opendir(argc > 1 ? argv[1] : ".");
    if (d == NULL)
        return 2;
    errno = 0;
    while (readdir(d) != NULL)
        ;
    printf("%d\n", errno);
    closedir(d);
    return 0;
}
