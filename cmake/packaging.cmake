# SPDX-License-Identifier: BSD-2-Clause
# The source tarball, veldran-dir-VERSION.tar.gz in the build directory, made
# by the dist target: in a checkout, the tracked files of HEAD (git archive);
# elsewhere, the source tree but what builds leave in it (CPack).  The Debian
# packages are made by debian/ (dpkg-buildpackage).
set(veldran_dir_dist veldran-dir-${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/.git)
  add_custom_target(dist
    COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_CURRENT_SOURCE_DIR} archive --format=tar.gz
      --prefix=${veldran_dir_dist}/ -o ${PROJECT_BINARY_DIR}/${veldran_dir_dist}.tar.gz HEAD
    COMMENT "Source tarball ${PROJECT_BINARY_DIR}/${veldran_dir_dist}.tar.gz, from git's HEAD" VERBATIM)
else()
  set(CPACK_PACKAGE_NAME veldran-dir)
  set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
  set(CPACK_SOURCE_GENERATOR TGZ)
  set(CPACK_SOURCE_PACKAGE_FILE_NAME ${veldran_dir_dist})
  # What builds leave in the tree is what .gitignore names, so its patterns
  # are the one list: each becomes a regular expression, one with a leading
  # '/' anchored at the source tree, so that the names of the directories
  # above it cannot match.  CPack writes these patterns into its
  # configuration file as they stand and reads them back from there, so each
  # backslash is doubled.
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\\\\\1" veldran_dir_src_re "${CMAKE_CURRENT_SOURCE_DIR}")
  set(CPACK_SOURCE_IGNORE_FILES)
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/.gitignore veldran_dir_ignored REGEX "^[^#]")
  foreach(glob IN LISTS veldran_dir_ignored)
    string(REGEX REPLACE "([][+.()^$?|\\])" "\\\\\\\\\\1" re "${glob}")
    string(REPLACE "*" "[^/]*" re "${re}")
    if(NOT re MATCHES "/$")
      set(re "${re}$")
    endif()
    if(re MATCHES "^/")
      set(re "^${veldran_dir_src_re}${re}")
    else()
      set(re "/${re}")
    endif()
    list(APPEND CPACK_SOURCE_IGNORE_FILES "${re}")
  endforeach()
  include(CPack)
  add_custom_target(dist COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake
    COMMENT "Source tarball ${PROJECT_BINARY_DIR}/${veldran_dir_dist}.tar.gz" VERBATIM)
endif()
