# SPDX-License-Identifier: BSD-2-Clause
# The source tarball outside a checkout: every file of the source tree but
# what .gitignore names, under NAME/ in OUT, staged in WORK.  No path is read
# as a pattern, so the tree's own name, whatever it holds ('[', '+', '*'),
# changes nothing; any step that fails stops with no tarball.
#   cmake -DSOURCE_DIR=... -DNAME=... -DOUT=... -DWORK=... -P dist.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE "${OUT}")
execute_process(COMMAND find . ! -type d WORKING_DIRECTORY "${SOURCE_DIR}"
  OUTPUT_VARIABLE found RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dist: find failed in ${SOURCE_DIR}")
endif()
string(REPLACE "\n./" "\n/" found "\n${found}")
string(REPLACE "\n" ";" found "${found}")

# What builds leave in the tree is what .gitignore names: each pattern becomes
# a regular expression over the path from the tree's top, written with a
# leading '/'; a pattern with a leading '/' is anchored there.
file(STRINGS "${SOURCE_DIR}/.gitignore" ignored REGEX "^[^#]")
set(res "^/\\.git/" "^/\\.git$") # a checkout's own, where git is missing
foreach(glob IN LISTS ignored)
  string(REGEX REPLACE "([][+.()^$?|\\])" "\\\\\\1" re "${glob}")
  string(REPLACE "*" "[^/]*" re "${re}")
  if(NOT re MATCHES "/$")
    set(re "${re}$")
  endif()
  if(re MATCHES "^/")
    set(re "^${re}")
  else()
    set(re "/${re}")
  endif()
  list(APPEND res "${re}")
endforeach()

set(files)
foreach(f IN LISTS found)
  if(f STREQUAL "")
    continue()
  endif()
  set(keep TRUE)
  foreach(re IN LISTS res)
    if(f MATCHES "${re}")
      set(keep FALSE)
      break()
    endif()
  endforeach()
  if(keep)
    string(SUBSTRING "${f}" 1 -1 f)
    list(APPEND files "${f}")
  endif()
endforeach()
if(NOT "CMakeLists.txt" IN_LIST files)
  message(FATAL_ERROR "dist: no CMakeLists.txt found in ${SOURCE_DIR}; no tarball made")
endif()
list(SORT files)

set(stage "${WORK}/${NAME}")
file(REMOVE_RECURSE "${WORK}")
set(listed)
foreach(f IN LISTS files)
  get_filename_component(dir "${f}" DIRECTORY)
  file(COPY "${SOURCE_DIR}/${f}" DESTINATION "${stage}/${dir}")
  string(APPEND listed "${NAME}/${f}\n")
endforeach()
file(WRITE "${WORK}/files" "${listed}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${OUT}" --files-from=files
  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${WORK}")
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "dist: tar failed; no tarball made")
endif()
list(LENGTH files count)
message(STATUS "dist: ${OUT}, ${count} files")
