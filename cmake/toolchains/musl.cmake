# SPDX-License-Identifier: BSD-2-Clause
# musl, a second C library, through Debian's musl-tools.  Its musl-gcc points
# GCC at musl's headers and start files for C and C++ sources alike; the
# library and the tool use nothing of the C++ runtime, so none is needed.
set(CMAKE_C_COMPILER musl-gcc)
set(CMAKE_CXX_COMPILER musl-gcc)
