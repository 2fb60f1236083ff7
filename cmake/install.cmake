# SPDX-License-Identifier: BSD-2-Clause
# Install rules: headers, both libraries, the tool, the CMake package, the
# pkg-config file and the manual pages, all of them in the top directory's
# install script, after the guard of a distribution's layout; the
# subdirectories' scripts install nothing.  Components let the packages
# split them.
install(FILES include/veldran/dir.h include/veldran/dir.hpp include/veldran/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/veldran COMPONENT dev)
install(TARGETS veldran_dir_shared EXPORT veldran_dir_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
install(TARGETS veldran_dir_static EXPORT veldran_dir_targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)

set(veldran_dir_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/veldran_dir)
install(EXPORT veldran_dir_targets NAMESPACE veldran:: FILE veldran_dirTargets.cmake
  DESTINATION ${veldran_dir_cmakedir} COMPONENT dev)
configure_package_config_file(cmake/veldran_dirConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/veldran_dirConfig.cmake
  INSTALL_DESTINATION ${veldran_dir_cmakedir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/veldran_dirConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/veldran_dirConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/veldran_dirConfigVersion.cmake
  DESTINATION ${veldran_dir_cmakedir} COMPONENT dev)

# Relative to the .pc file, so that an install moved or made with --prefix
# still works; a distribution's names its prefix outright, so that pkg-config
# recognises the system directories and leaves them out.
if(veldran_dir_distro_layout)
  set(VELDRAN_DIR_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH veldran_dir_pc_up "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
  string(REGEX REPLACE "/$" "" veldran_dir_pc_up "${veldran_dir_pc_up}")
  set(VELDRAN_DIR_PC_PREFIX "\${pcfiledir}/${veldran_dir_pc_up}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(VELDRAN_DIR_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(VELDRAN_DIR_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
configure_file(cmake/veldran-dir.pc.in ${CMAKE_CURRENT_BINARY_DIR}/veldran-dir.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/veldran-dir.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# Manual pages; a page that documents several names is reached from the
# others through symbolic links.
function(veldran_dir_install_man page component)
  get_filename_component(name ${page} NAME)
  string(REGEX MATCH "[0-9]$" section ${name})
  set(dest ${CMAKE_INSTALL_MANDIR}/man${section})
  install(FILES ${page} DESTINATION ${dest} COMPONENT ${component})
  foreach(link IN LISTS ARGN)
    set(at ${CMAKE_CURRENT_BINARY_DIR}/man/links/${link})
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/man/links)
    file(CREATE_LINK ${name} ${at} SYMBOLIC)
    install(FILES ${at} DESTINATION ${dest} COMPONENT ${component})
  endforeach()
endfunction()

veldran_dir_install_man(man/VELDRAN_DIR_read.3 dev VELDRAN_DIR_end.3)
veldran_dir_install_man(man/veldran_listing.3 dev)
if(TARGET veldran-ls) # the tool and its page together
  install(TARGETS veldran-ls RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  veldran_dir_install_man(man/veldran-ls.1 tools)
endif()

# The installed tests that tests/CMakeLists.txt lists, with what they read,
# their .test files and the runner for systems without
# gnome-desktop-testing-runner; their programs find the library of their
# own prefix, as the tool does.
if(VELDRAN_DIR_INSTALL_TESTS AND veldran_dir_testing)
  set(it ${VELDRAN_DIR_INSTALLED_TESTS_DIR})
  set(it_data ${CMAKE_INSTALL_DATADIR}/installed-tests/veldran-dir)
  foreach(kind TARGETS PROGRAMS DD SOURCES TEST_FILES)
    get_property(installed_${kind} GLOBAL PROPERTY VELDRAN_DIR_INSTALLED_${kind})
  endforeach()
  if(NOT veldran_dir_distro_layout)
    cmake_path(SET from NORMALIZE "${CMAKE_INSTALL_FULL_LIBEXECDIR}/installed-tests/veldran-dir")
    cmake_path(SET to NORMALIZE "${CMAKE_INSTALL_FULL_LIBDIR}")
    cmake_path(RELATIVE_PATH to BASE_DIRECTORY "${from}")
    set_target_properties(${installed_TARGETS} PROPERTIES INSTALL_RPATH "$ORIGIN/${to}")
  endif()
  install(TARGETS ${installed_TARGETS} RUNTIME DESTINATION ${it} LIBRARY DESTINATION ${it} COMPONENT tests)
  list(TRANSFORM installed_PROGRAMS PREPEND tests/)
  list(REMOVE_ITEM installed_PROGRAMS tests/lib.sh) # sourced, not run
  install(PROGRAMS ${installed_PROGRAMS} DESTINATION ${it} COMPONENT tests)
  install(FILES tests/lib.sh DESTINATION ${it} COMPONENT tests)
  foreach(dd IN LISTS installed_DD)
    cmake_path(GET dd PARENT_PATH dir)
    install(PROGRAMS tests/${dd} DESTINATION ${it}/${dir} COMPONENT tests)
  endforeach()
  foreach(source IN LISTS installed_SOURCES)
    cmake_path(GET source PARENT_PATH dir)
    install(FILES ${source} DESTINATION ${it}/source/${dir} COMPONENT tests)
  endforeach()
  install(FILES ${installed_TEST_FILES} DESTINATION ${it_data} COMPONENT tests)
  # The runner finds both directories from its own, wherever the prefix lies.
  cmake_path(SET VELDRAN_DIR_IT_FROM_PREFIX NORMALIZE "${it}")
  cmake_path(SET VELDRAN_DIR_IT_DATA_FROM_PREFIX NORMALIZE "${it_data}")
  configure_file(cmake/run-installed-tests.in ${CMAKE_CURRENT_BINARY_DIR}/run-installed-tests @ONLY)
  install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/run-installed-tests DESTINATION ${it} COMPONENT tests)
endif()

# A distribution's packages carry the licence in their own doc directories.
if(NOT veldran_dir_distro_layout)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT dev)
endif()
