# SPDX-License-Identifier: BSD-2-Clause
# The source tarball NAME.tar.gz at OUT, with its files under NAME/.  What it
# holds comes from a list, never from looking at the tree:
# - in a git checkout of SOURCE_DIR, the files of HEAD (git archive), and
#   MANIFEST, the list of them all, MANIFEST included;
# - in an unpacked tarball, the files its MANIFEST lists, each of which must
#   be there; nothing else in the tree (build trees, caches, FIFOs) is read;
# - anywhere else there is no list, and no tarball is made.
#   cmake -DSOURCE_DIR=... -DNAME=... -DOUT=... -DWORK=... [-DGIT=...] -P dist.cmake
cmake_minimum_required(VERSION 3.25)
# WORK/NAME may be a link to the source tree, left by a run cut short: it is
# removed as a link before anything is removed below WORK.
function(clean_work)
  if(IS_SYMLINK "${WORK}/${NAME}")
    file(REMOVE "${WORK}/${NAME}")
  endif()
  file(REMOVE_RECURSE "${WORK}")
endfunction()
file(REMOVE "${OUT}")
clean_work()
file(MAKE_DIRECTORY "${WORK}")
file(REAL_PATH "${SOURCE_DIR}" source)

set(checkout FALSE)
if(GIT)
  execute_process(COMMAND "${GIT}" rev-parse --show-toplevel WORKING_DIRECTORY "${source}"
    OUTPUT_VARIABLE toplevel OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0)
    file(REAL_PATH "${toplevel}" toplevel)
    # A tarball unpacked inside another project's checkout is no checkout of its own.
    if(toplevel STREQUAL source)
      set(checkout TRUE)
    endif()
  endif()
endif()

if(checkout)
  execute_process(COMMAND "${GIT}" -c core.quotePath=false ls-tree -r --name-only HEAD
    WORKING_DIRECTORY "${source}" OUTPUT_VARIABLE tracked RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dist: git ls-tree failed in ${source}; no tarball made")
  endif()
  # git quotes a name it cannot show on one line; MANIFEST has one per line.
  if(tracked MATCHES "(^|\n)\"")
    message(FATAL_ERROR "dist: a tracked file's name holds a newline, a tab, a quote or a backslash, "
      "which MANIFEST cannot list; no tarball made")
  endif()
  if(tracked MATCHES "(^|\n)MANIFEST\n")
    message(FATAL_ERROR "dist: MANIFEST is tracked, but the tarball makes its own; no tarball made")
  endif()
  string(APPEND tracked "MANIFEST\n")
  file(WRITE "${WORK}/MANIFEST" "${tracked}")
  execute_process(COMMAND "${GIT}" archive --format=tar.gz --prefix=${NAME}/
      --add-file=${WORK}/MANIFEST -o ${OUT} HEAD
    WORKING_DIRECTORY "${source}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE "${OUT}")
    message(FATAL_ERROR "dist: git archive failed; no tarball made")
  endif()
  string(REGEX MATCHALL "\n" lines "${tracked}")
  list(LENGTH lines count)
  clean_work()
  message(STATUS "dist: ${OUT}, from git's HEAD: ${count} files")
  return()
endif()

if(NOT EXISTS "${source}/MANIFEST")
  message(FATAL_ERROR "dist: ${source} is neither a git checkout nor an unpacked release tarball "
    "(it has no MANIFEST), so which of its files are the sources is unknown; no tarball made. "
    "Make the tarball in a git checkout: cmake --build BUILD --target dist")
endif()

# Each line a path; a path with a character that CMake's lists treat
# specially is refused rather than split or joined.
file(READ "${source}/MANIFEST" listed)
foreach(c "\\" ";" "[" "]")
  string(FIND "${listed}" "${c}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "dist: MANIFEST names a file with '${c}', which this script cannot carry; no tarball made")
  endif()
endforeach()
if(NOT listed MATCHES "\n$")
  message(FATAL_ERROR "dist: MANIFEST does not end with a newline: cut short?; no tarball made")
endif()
string(REGEX REPLACE "\n$" "" lines "${listed}")
string(REPLACE "\n" ";" lines "${lines}")
set(missing "")
set(count 0)
set(files "")
foreach(f IN LISTS lines)
  if(f STREQUAL "" OR f MATCHES "^/" OR f MATCHES "(^|/)\\.\\.?(/|$)")
    message(FATAL_ERROR "dist: MANIFEST holds '${f}', which is no path inside the tree; no tarball made")
  endif()
  if(NOT IS_SYMLINK "${source}/${f}" AND (NOT EXISTS "${source}/${f}" OR IS_DIRECTORY "${source}/${f}"))
    string(APPEND missing "\n  ${f}")
  endif()
  string(APPEND files "${NAME}/${f}\n")
  math(EXPR count "${count} + 1")
endforeach()
if(NOT missing STREQUAL "")
  message(FATAL_ERROR "dist: files that MANIFEST lists are missing from ${source}:${missing}\nno tarball made")
endif()

# The tree is reached through a link named as the tarball's top directory,
# so that each file is read where it is and stored under that name.
file(CREATE_LINK "${source}" "${WORK}/${NAME}" SYMBOLIC)
file(WRITE "${WORK}/files" "${files}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${OUT}" --files-from=files
  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc)
clean_work()
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "dist: tar failed; no tarball made")
endif()
message(STATUS "dist: ${OUT}, the ${count} files MANIFEST lists")
