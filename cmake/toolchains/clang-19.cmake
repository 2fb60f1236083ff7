# SPDX-License-Identifier: BSD-2-Clause
# clang 19 (Debian's clang-19), with the system's C++ library: the compiler
# of the coverage build, whose MC/DC coverage clang 14 lacks.
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
