# SPDX-License-Identifier: BSD-2-Clause
# Run in the parent's build tree: a second configure still passes the
# parent's checks, the parent's ctest holds its own TESTS tests and nothing
# of veldran-dir's, they pass, no kind of the library was built but those
# in BUILT, and installing installs nothing, or with -DINSTALLS=ON (the
# parent set VELDRAN_DIR_INSTALL) the library's whole development set and
# nothing of the tool, which is not built.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" BUILT "${BUILT}")
execute_process(COMMAND ${CMAKE_COMMAND} . OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
if(NOT listed MATCHES "Total Tests: ${TESTS}\n")
  message(FATAL_ERROR "the parent's ctest does not hold just its own tests:\n${listed}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --output-on-failure COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE shared_built LIST_DIRECTORIES false ${CMAKE_CURRENT_BINARY_DIR}/veldran-dir/libveldran_dir.so*
  ${CMAKE_CURRENT_BINARY_DIR}/_deps/libveldran_dir.so*)
file(GLOB_RECURSE static_built LIST_DIRECTORIES false ${CMAKE_CURRENT_BINARY_DIR}/veldran-dir/libveldran_dir.a
  ${CMAKE_CURRENT_BINARY_DIR}/_deps/libveldran_dir.a)
foreach(kind shared static)
  if(kind IN_LIST BUILT AND NOT ${kind}_built)
    message(FATAL_ERROR "the ${kind} library, which the parent links, was not built")
  elseif(NOT kind IN_LIST BUILT AND ${kind}_built)
    message(FATAL_ERROR "the ${kind} library was built, though the parent asked for none: ${${kind}_built}")
  endif()
endforeach()

set(stage ${CMAKE_CURRENT_BINARY_DIR}/stage)
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install . --prefix ${stage} OUTPUT_QUIET
  COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed RELATIVE ${stage} ${stage}/*)
if(NOT INSTALLS)
  if(installed)
    message(FATAL_ERROR "embedded, it installed: ${installed}")
  endif()
  message(STATUS "embedded: ${TESTS} tests of the parent's own, only the ${BUILT} library built, nothing installed")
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
