# SPDX-License-Identifier: BSD-2-Clause
# A consumer project configured, built and tested as `ctest --build-and-test`
# would, but built by `cmake --build`, which takes the job count that
# CMAKE_BUILD_PARALLEL_LEVEL gives: ctest's build passes none, which is one
# job with make and every core with Ninja.
#   cmake -P build-and-test.cmake -- SOURCE BINARY GENERATOR TARGET [OPTION...] [--test COMMAND...]
# TARGET is - for the default; each OPTION goes to the configure; COMMAND runs
# in BINARY once the build is done.
cmake_minimum_required(VERSION 3.25)
math(EXPR last "${CMAKE_ARGC} - 1")
set(words)
set(seen_dashes OFF)
foreach(i RANGE ${last})
  if(seen_dashes)
    list(APPEND words "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(seen_dashes ON)
  endif()
endforeach()
list(LENGTH words count)
if(count LESS 4)
  message(FATAL_ERROR "usage: cmake -P build-and-test.cmake -- SOURCE BINARY GENERATOR TARGET [OPTION...] [--test COMMAND...]")
endif()
list(POP_FRONT words source binary generator target)
set(options)
set(test)
set(into options)
foreach(word IN LISTS words)
  if(word STREQUAL "--test" AND into STREQUAL "options")
    set(into test)
  else()
    list(APPEND ${into} "${word}")
  endif()
endforeach()

function(step what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${binary} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} of ${source} in ${binary} failed: ${rc}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${binary})
step("the configure" ${CMAKE_COMMAND} -S ${source} -B ${binary} -G ${generator} ${options})
set(build ${CMAKE_COMMAND} --build ${binary})
if(NOT target STREQUAL "-")
  list(APPEND build --target ${target})
endif()
step("the build" ${build})
if(test)
  step("the test" ${test})
endif()
