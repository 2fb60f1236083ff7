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
  # Anchored at the source tree, so that the names of the directories above it
  # cannot match.  CPack writes these patterns into its configuration file as
  # they stand and reads them back from there, so each backslash is doubled.
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\\\\\1" veldran_dir_src_re "${CMAKE_CURRENT_SOURCE_DIR}")
  set(CPACK_SOURCE_IGNORE_FILES "^${veldran_dir_src_re}/build/" "^${veldran_dir_src_re}/obj-"
    "^${veldran_dir_src_re}/corpus/" "\\\\.swp$" "~$")
  include(CPack)
  add_custom_target(dist COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake
    COMMENT "Source tarball ${PROJECT_BINARY_DIR}/${veldran_dir_dist}.tar.gz" VERBATIM)
endif()
