# SPDX-License-Identifier: BSD-2-Clause
# The source tarball, veldran-dir-VERSION.tar.gz in the build directory, made
# by the dist target: in a checkout, the tracked files of HEAD (git archive);
# elsewhere, the source tree but what builds leave in it (dist.cmake).  The Debian
# packages are made by debian/ (dpkg-buildpackage).
set(veldran_dir_dist veldran-dir-${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/.git)
  add_custom_target(dist
    COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_CURRENT_SOURCE_DIR} archive --format=tar.gz
      --prefix=${veldran_dir_dist}/ -o ${PROJECT_BINARY_DIR}/${veldran_dir_dist}.tar.gz HEAD
    COMMENT "Source tarball ${PROJECT_BINARY_DIR}/${veldran_dir_dist}.tar.gz, from git's HEAD" VERBATIM)
else()
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR} -DNAME=${veldran_dir_dist}
      -DOUT=${PROJECT_BINARY_DIR}/${veldran_dir_dist}.tar.gz -DWORK=${PROJECT_BINARY_DIR}/dist-stage
      -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/dist.cmake
    COMMENT "Source tarball ${PROJECT_BINARY_DIR}/${veldran_dir_dist}.tar.gz" VERBATIM)
endif()
