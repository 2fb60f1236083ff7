# SPDX-License-Identifier: BSD-2-Clause
# Packages: Debian binary packages split as Debian ships a library, a .tar.gz
# of the install tree and a source .tar.gz.  See the package preset.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libveldran-dir${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libveldran-dir-dev)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME veldran-ls)

# Each package carries the licence and the change log in its doc directory.
if(VELDRAN_DIR_DISTRO_LAYOUT)
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/pkgdoc/changelog)
  configure_file(cmake/changelog.Debian.in ${changelog} @ONLY)
  add_custom_command(OUTPUT ${changelog}.gz COMMAND gzip -9nkf ${changelog} DEPENDS ${changelog} VERBATIM)
  add_custom_target(veldran_dir_pkgdoc ALL DEPENDS ${changelog}.gz)
  foreach(comp RUNTIME DEV TOOLS)
    string(TOLOWER ${comp} component)
    set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${comp}_PACKAGE_NAME})
    install(FILES LICENSE DESTINATION ${doc} RENAME copyright COMPONENT ${component})
    install(FILES ${changelog}.gz DESTINATION ${doc} COMPONENT ${component})
  endforeach()
endif()

set(CPACK_PACKAGE_NAME veldran-dir)
set(CPACK_PACKAGE_VENDOR "the veldran-dir developers")
set(CPACK_PACKAGE_CONTACT "veldran-dir developers <veldran-dir@example.org>")
# CPack puts any summary but its default before each package's description;
# the first line of each description below is that package's own synopsis.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME veldran-dir-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/corpus/" "\\\\.swp$" "~$")

# DEB: one package per component; the install tree's .tar.gz stays whole.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_COMPONENTS_ALL runtime dev tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "list the entries of a directory by name - shared library
veldran-dir lists the entries of a directory by name, one name per call,
behind a plain C interface of two functions: every entry that the system's
directory reader yields, with the end of a listing told apart from a
failure through errno, and no allocation per entry.

This package contains the shared library.")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON) # only this package has a shared library
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/triggers)

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "list the entries of a directory by name - development files
veldran-dir lists the entries of a directory by name, one name per call,
behind a plain C interface of two functions, with a header-only C++17
interface over it.

This package contains the headers, the static library, the CMake package,
the pkg-config file and the manual pages of the interfaces.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "list the entries of directories in the reader's order
veldran-ls prints every entry of each directory it is given, . and ..
included, in the order that the system's directory reader yields them,
one name per line or ended by a NUL byte.")
# dpkg-shlibdeps finds the library of this same build here, but cannot see the
# runtime package's shlibs file before that is installed: the dependency on
# it is stated, the rest computed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_CURRENT_BINARY_DIR})
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME} (>= ${PROJECT_VERSION})")

include(CPack)
cpack_add_component(runtime DISPLAY_NAME "Shared library")
cpack_add_component(dev DISPLAY_NAME "Development files" DEPENDS runtime)
cpack_add_component(tools DISPLAY_NAME "veldran-ls" DEPENDS runtime)
