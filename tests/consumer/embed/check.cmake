# SPDX-License-Identifier: BSD-2-Clause
# Run in the parent's build tree: the parent's ctest holds its own three tests
# and nothing of veldran-dir's, they pass, and installing installs nothing.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
if(NOT listed MATCHES "Total Tests: 3\n")
  message(FATAL_ERROR "the parent's ctest does not hold just its own tests:\n${listed}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --output-on-failure COMMAND_ERROR_IS_FATAL ANY)

file(REMOVE_RECURSE ${CMAKE_CURRENT_BINARY_DIR}/stage)
execute_process(COMMAND ${CMAKE_COMMAND} --install . --prefix ${CMAKE_CURRENT_BINARY_DIR}/stage
  COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed ${CMAKE_CURRENT_BINARY_DIR}/stage/*)
if(installed)
  message(FATAL_ERROR "embedded, it installed: ${installed}")
endif()
message(STATUS "embedded: 3 tests of the parent's own, nothing installed")
