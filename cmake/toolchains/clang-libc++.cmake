# SPDX-License-Identifier: BSD-2-Clause
# clang with LLVM's C++ library (Debian's libc++-dev and libc++abi-dev), to
# catch what only GCC and libstdc++ accept.  No GoogleTest is built against
# libc++, so the tests build one from the source tree the system ships.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -stdlib=libc++)
# The library itself is linked as C and needs no C++ runtime.
set(VELDRAN_DIR_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
