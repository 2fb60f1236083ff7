# SPDX-License-Identifier: BSD-2-Clause
# 32-bit big-endian PowerPC Linux with Debian's cross compiler; tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc)

set(VELDRAN_DIR_TRIPLE powerpc-linux-gnu)
set(CMAKE_C_COMPILER ${VELDRAN_DIR_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VELDRAN_DIR_TRIPLE}-g++)

set(VELDRAN_DIR_SYSROOT /usr/${VELDRAN_DIR_TRIPLE} CACHE PATH "Target libraries for the emulator")
set(CMAKE_FIND_ROOT_PATH ${VELDRAN_DIR_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VELDRAN_DIR_QEMU qemu-ppc)
if(VELDRAN_DIR_QEMU)
  # Cached, so that CI runs the target's programs by the same command.
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VELDRAN_DIR_QEMU};-L;${VELDRAN_DIR_SYSROOT}"
      CACHE STRING "How the target's programs run here")
endif()
# No GoogleTest binaries exist for this toolchain: the tests build it from source.
set(VELDRAN_DIR_GTEST_FROM_SOURCE ON)
