/* SPDX-License-Identifier: BSD-2-Clause */
/* The public header on its own, as a C caller sees it. */
#include <veldran/dir.h>

typedef char name_max_is_1024[VELDRAN_DIR_NAME_MAX == 1024 ? 1 : -1];

const char *(*const check_read)(VELDRAN_DIR_cursor **, const char *) = VELDRAN_DIR_read;
int (*const check_end)(VELDRAN_DIR_cursor **) = VELDRAN_DIR_end;
