// SPDX-License-Identifier: BSD-2-Clause
#include <veldran/dir.hpp>

#include "version_check.c"
