# SPDX-License-Identifier: BSD-2-Clause
# The source tarball, veldran-dir-VERSION.tar.gz in the build directory, made
# by the dist target from git's HEAD, as dist.cmake says.  The
# Debian packages are made by debian/ (dpkg-buildpackage).
set(veldran_dir_dist veldran-dir-${PROJECT_VERSION})
find_package(Git QUIET)
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR} -DNAME=${veldran_dir_dist}
    -DOUT=${PROJECT_BINARY_DIR}/${veldran_dir_dist}.tar.gz
    -DGIT=${GIT_EXECUTABLE} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/dist.cmake
  COMMENT "Source tarball ${PROJECT_BINARY_DIR}/${veldran_dir_dist}.tar.gz" VERBATIM)
