# SPDX-License-Identifier: BSD-2-Clause
# Run in the parent's build tree: a second configure still passes the
# parent's checks, the parent's ctest holds its own three tests and nothing of
# veldran-dir's, they pass, and installing installs nothing, or with
# -DINSTALLS=ON (the parent set VELDRAN_DIR_INSTALL) the library's whole
# development set and nothing of the tool, which is not built.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} . OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
if(NOT listed MATCHES "Total Tests: 3\n")
  message(FATAL_ERROR "the parent's ctest does not hold just its own tests:\n${listed}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --output-on-failure COMMAND_ERROR_IS_FATAL ANY)

set(stage ${CMAKE_CURRENT_BINARY_DIR}/stage)
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install . --prefix ${stage} OUTPUT_QUIET
  COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed RELATIVE ${stage} ${stage}/*)
if(NOT INSTALLS)
  if(installed)
    message(FATAL_ERROR "embedded, it installed: ${installed}")
  endif()
  message(STATUS "embedded: 3 tests of the parent's own, nothing installed")
  return()
endif()
set(want include/veldran/dir.h include/veldran/dir.hpp lib/libveldran_dir.a lib/libveldran_dir.so
  lib/cmake/veldran_dir/veldran_dirConfig.cmake lib/pkgconfig/veldran-dir.pc
  share/man/man3/VELDRAN_DIR_read.3 share/man/man3/VELDRAN_DIR_end.3 share/man/man3/veldran_listing.3)
foreach(f IN LISTS want)
  if(NOT f IN_LIST installed)
    message(FATAL_ERROR "embedded with VELDRAN_DIR_INSTALL, it did not install ${f}:\n${installed}")
  endif()
endforeach()
foreach(f IN LISTS installed)
  if(f MATCHES "veldran-ls")
    message(FATAL_ERROR "the tool is not built, yet ${f} was installed")
  endif()
endforeach()
message(STATUS "embedded with VELDRAN_DIR_INSTALL: the library's set, nothing of the tool")
