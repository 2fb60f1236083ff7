# SPDX-License-Identifier: BSD-2-Clause
# Packages: Debian binary packages split as Debian ships a library, built by
# cmake/debian/build-debs.sh with control files of our own, and a source
# .tar.gz through CPack.  See the package preset.
set(veldran_dir_packages runtime libveldran-dir${PROJECT_VERSION_MAJOR} dev libveldran-dir-dev
  tools veldran-ls)

# Each package carries a machine-readable copyright file and the change log
# in its doc directory.
if(VELDRAN_DIR_DISTRO_LAYOUT)
  set(pkgdoc ${CMAKE_CURRENT_BINARY_DIR}/pkgdoc)
  configure_file(cmake/changelog.Debian.in ${pkgdoc}/changelog @ONLY)
  add_custom_command(OUTPUT ${pkgdoc}/changelog.gz COMMAND gzip -9nkf ${pkgdoc}/changelog
    DEPENDS ${pkgdoc}/changelog VERBATIM)
  add_custom_target(veldran_dir_pkgdoc ALL DEPENDS ${pkgdoc}/changelog.gz)

  # The licence's text, from its conditions on, as a DEP-5 License paragraph.
  file(READ LICENSE licence)
  string(FIND "${licence}" "Redistribution" at)
  string(SUBSTRING "${licence}" ${at} -1 terms)
  string(REGEX REPLACE "\n+$" "" terms "${terms}")
  string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REGEX REPLACE "\n" "\n " terms "${terms}")
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" notice "${licence}")
  file(WRITE ${pkgdoc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: veldran-dir
Upstream-Contact: veldran-dir developers <veldran-dir@example.org>

Files: *
Copyright: ${CMAKE_MATCH_1}
License: BSD-2-Clause

License: BSD-2-Clause
 ${terms}
")
  while(veldran_dir_packages)
    list(POP_FRONT veldran_dir_packages component package)
    set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
    install(FILES ${pkgdoc}/copyright ${pkgdoc}/changelog.gz DESTINATION ${doc} COMPONENT ${component})
  endwhile()

  find_program(VELDRAN_DIR_DPKG_DEB dpkg-deb)
  if(VELDRAN_DIR_DPKG_DEB)
    get_property(veldran_dir_built GLOBAL PROPERTY VELDRAN_DIR_DIST_TARGETS)
    add_custom_target(veldran_dir_debs ALL
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/build-debs.sh
        ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${PROJECT_VERSION}
      COMMENT "Debian packages" VERBATIM)
    add_dependencies(veldran_dir_debs veldran_dir_shared veldran_dir_static veldran_dir_pkgdoc
      ${veldran_dir_built})
    if(TARGET veldran-ls)
      add_dependencies(veldran_dir_debs veldran-ls)
    endif()
  endif()
endif()

set(CPACK_PACKAGE_NAME veldran-dir)
set(CPACK_PACKAGE_VENDOR "the veldran-dir developers")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_GENERATOR TGZ)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME veldran-dir-${PROJECT_VERSION})
# Anchored at the source tree, so that the names of the directories above it
# (a checkout under build/, say) cannot match.
# CPack writes these patterns into its configuration file as they stand and
# reads them back from there, so each backslash of a regular expression is doubled.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\\\\\1" veldran_dir_src_re "${CMAKE_CURRENT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${veldran_dir_src_re}/\\\\.git/" "^${veldran_dir_src_re}/build/"
  "^${veldran_dir_src_re}/corpus/" "\\\\.swp$" "~$")
include(CPack)
