/* SPDX-License-Identifier: BSD-2-Clause */
/* The version macros as a caller sees them, against the project's version
 * that the build passes in; version_check.cpp is the same from C++. */
#include <veldran/dir.h>

#include <stdio.h>
#include <string.h>

#define VELDRAN_CHECK_STR(n) #n
#define VELDRAN_CHECK_VERSION(major, minor, patch) \
    VELDRAN_CHECK_STR(major) "." VELDRAN_CHECK_STR(minor) "." VELDRAN_CHECK_STR(patch)

int main(void)
{
    const char *seen = VELDRAN_CHECK_VERSION(VELDRAN_DIR_VERSION_MAJOR, VELDRAN_DIR_VERSION_MINOR,
                                             VELDRAN_DIR_VERSION_PATCH);
    int usable_in_if = 0;
#if VELDRAN_DIR_VERSION >= 10600
    usable_in_if = 1;
#endif
    printf("%s %d, the project's %s %d; usable in #if: %s\n", seen, VELDRAN_DIR_VERSION,
           VELDRAN_DIR_TEST_VERSION, VELDRAN_DIR_TEST_VERSION_NUMBER, usable_in_if ? "yes" : "no");
    return strcmp(seen, VELDRAN_DIR_TEST_VERSION) == 0 &&
                   VELDRAN_DIR_VERSION == VELDRAN_DIR_TEST_VERSION_NUMBER && usable_in_if
               ? 0
               : 1;
}
