/* SPDX-License-Identifier: BSD-2-Clause */
/* The version macros as a caller sees them, printed for the test to compare
 * with the project's version; version_check.cpp is the same from C++. */
#include <veldran/dir.h>

#include <stdio.h>

int main(void)
{
    printf("%d.%d.%d %d\n", VELDRAN_DIR_VERSION_MAJOR, VELDRAN_DIR_VERSION_MINOR,
           VELDRAN_DIR_VERSION_PATCH, VELDRAN_DIR_VERSION);
#if VELDRAN_DIR_VERSION >= 10600
    puts("usable in #if");
#endif
    return 0;
}
