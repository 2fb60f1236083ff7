# SPDX-License-Identifier: BSD-2-Clause
# clang 19 with LLVM's C++ library (Debian's libc++-19-dev and libc++abi-19-dev), to
# catch what only GCC and libstdc++ accept.
# The clang preset passes -stdlib=libc++ in its own CMAKE_CXX_FLAGS and
# CMAKE_EXE_LINKER_FLAGS, beside the sanitizers; a build without the preset
# passes it the same way.
include(${CMAKE_CURRENT_LIST_DIR}/clang-19.cmake)
# The library itself is linked as C and needs no C++ runtime.
# No GoogleTest binaries exist for this toolchain: the tests build it from source.
set(VELDRAN_DIR_GTEST_FROM_SOURCE ON)
