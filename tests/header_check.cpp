// SPDX-License-Identifier: BSD-2-Clause
// The public header on its own, as a C++ caller sees it.
#include <veldran/dir.h>

#include <type_traits>

static_assert(VELDRAN_DIR_NAME_MAX == 1024);
static_assert(std::is_same_v<decltype(&VELDRAN_DIR_read),
                             const char *(*)(VELDRAN_DIR_cursor **, const char *)>);
static_assert(std::is_same_v<decltype(&VELDRAN_DIR_end), int (*)(VELDRAN_DIR_cursor **)>);
