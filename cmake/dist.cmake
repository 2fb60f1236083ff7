# SPDX-License-Identifier: BSD-2-Clause
# The source tarball NAME.tar.gz at OUT, with its files under NAME/: exactly
# what `git archive HEAD` packs of SOURCE_DIR, which must be a git checkout of
# its own.  Uncommitted changes to tracked files refuse it, unless
# VELDRAN_DIR_DIST_ALLOW_DIRTY is set in the environment: then HEAD is packed
# without them, and they are named.  The same commit gives the same bytes.
#   cmake -DSOURCE_DIR=... -DNAME=... -DOUT=... -DGIT=... -P dist.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE "${OUT}")
file(REAL_PATH "${SOURCE_DIR}" source)
set(how "Make the tarball in a git checkout of the sources: cmake --build BUILD --target dist")
if(NOT GIT)
  message(FATAL_ERROR "dist: git was not found, and the tarball holds what git's HEAD holds; no tarball made")
endif()

# git is asked of this directory alone: whatever repository the environment
# names (as git itself does for a hook run in a linked worktree) is no
# business of the tarball's.
execute_process(COMMAND "${GIT}" rev-parse --local-env-vars
  OUTPUT_VARIABLE repository_vars RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dist: git rev-parse --local-env-vars failed; no tarball made")
endif()
string(REGEX MATCHALL "[A-Z_]+" repository_vars "${repository_vars}")
foreach(v IN LISTS repository_vars ITEMS GIT_CEILING_DIRECTORIES GIT_DISCOVERY_ACROSS_FILESYSTEM)
  unset(ENV{${v}})
endforeach()
# git_in_source OUTPUT_VARIABLE ARGS...: git run in the source directory;
# its failure, with what it said, ends the script.
function(git_in_source out)
  execute_process(COMMAND "${GIT}" -c core.quotePath=false ${ARGN} WORKING_DIRECTORY "${source}"
    OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "dist: git ${command} failed in ${source}: ${error}no tarball made")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${GIT}" rev-parse --show-toplevel WORKING_DIRECTORY "${source}"
  OUTPUT_VARIABLE toplevel OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE error RESULT_VARIABLE rc)
if(rc EQUAL 0)
  file(REAL_PATH "${toplevel}" toplevel)
endif()
# A tarball unpacked inside another project's checkout is no checkout of its own.
if(NOT rc EQUAL 0 OR NOT toplevel STREQUAL source)
  if(NOT rc EQUAL 0)
    string(PREPEND error "(git: ")
    string(REGEX REPLACE "\n$" ") " error "${error}")
  else()
    set(error "(it lies inside the checkout ${toplevel}) ")
  endif()
  message(FATAL_ERROR "dist: ${source} is no git checkout of its own ${error}such as an unpacked "
    "tarball, an export or a copy, so which of its files are the sources is not known; no tarball made. ${how}")
endif()

git_in_source(changed status --porcelain --untracked-files=no)
if(NOT changed STREQUAL "")
  if("$ENV{VELDRAN_DIR_DIST_ALLOW_DIRTY}" STREQUAL "")
    message(FATAL_ERROR "dist: tracked files with changes not committed, which the tarball of HEAD "
      "would leave out:\n${changed}no tarball made. Commit them, or pack HEAD without them: "
      "VELDRAN_DIR_DIST_ALLOW_DIRTY=1 cmake --build BUILD --target dist")
  endif()
  message(STATUS "dist: HEAD packed without these changes, which are not committed:\n${changed}")
endif()

git_in_source(unused archive --format=tar.gz --prefix=${NAME}/ -o ${OUT} HEAD)
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tzf "${OUT}"
  OUTPUT_VARIABLE entries RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "dist: the archive git made cannot be read back; no tarball made")
endif()
# The build names its files through CMake's lists and paths, which split at
# ';' and give '[', ']' and '\' meanings of their own; a control character
# would end a line of the listing above.  Such names are shown with '?'.
string(ASCII 1 c1)
string(ASCII 9 c9)
string(ASCII 11 c11)
string(ASCII 31 c31)
string(ASCII 127 del)
string(REGEX REPLACE "[][\\;${c1}-${c9}${c11}-${c31}${del}]" "${c1}" marked "${entries}")
if(NOT marked STREQUAL entries)
  file(REMOVE "${OUT}")
  string(REGEX MATCHALL "[^\n]*${c1}[^\n]*" refused "${marked}")
  string(REPLACE "${c1}" "?" refused "${refused}")
  list(JOIN refused "\n  " refused)
  message(FATAL_ERROR "dist: HEAD holds names the build cannot carry (a control character, a "
    "backslash, ';', '[' or ']'):\n  ${refused}\nno tarball made")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${entries}")
set(count 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^${NAME}/")
    file(REMOVE "${OUT}")
    message(FATAL_ERROR "dist: HEAD holds a name with a newline, which the build cannot carry "
      "(its line '${line}'); no tarball made")
  elseif(NOT line MATCHES "/$")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
message(STATUS "dist: ${OUT}, the ${count} files of HEAD (git archive)")
