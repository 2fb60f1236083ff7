# SPDX-License-Identifier: BSD-2-Clause
# clang, with the system's C++ library.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
