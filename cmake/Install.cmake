# What `cmake --install build --prefix P` and `cpack -G DEB` put where (GNUInstallDirs):
#   bin/freight                               the command
#   lib/libfreightplugin.so.1.0.0, .so.1, .so the plug-in, its SONAME link, the link for -lfreightplugin
#   include/freightplugin/erp_plugin*.h       the public headers
#   lib/pkgconfig/freightplugin.pc            for pkg-config
#   lib/cmake/FreightPlugin/                  for find_package(FreightPlugin)
#   share/man/man1/freight*.1                 the manual pages (cmake/ManPages.cmake)
#   share/doc/freight/                        README and the host-integration guide
# Nothing else is read at run time: the windows' texts are built in, the fonts (Liberation)
# and Qt's own translations come from the system's packages.
include(CMakePackageConfigHelpers)

set(FREIGHT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/FreightPlugin)
set(FREIGHT_INSTALL_HEADERDIR ${CMAKE_INSTALL_INCLUDEDIR}/freightplugin)

set_target_properties(freight_plugin_api PROPERTIES EXPORT_NAME headers)
install(TARGETS freightplugin freight_plugin_api EXPORT FreightPluginTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${FREIGHT_INSTALL_HEADERDIR})
install(TARGETS freight RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/erp_plugin.h ${CMAKE_SOURCE_DIR}/include/erp_plugin_diag.h
              ${CMAKE_BINARY_DIR}/include/erp_plugin_version.h
        DESTINATION ${FREIGHT_INSTALL_HEADERDIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/host-integration.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/freight)

# Debug information stays in the build tree: installed binaries are stripped of it unless the
# build is a Debug build (the RelWithDebInfo plug-in is about 44 MB with it, 4 without).
install(CODE "set(freight_strip \"${CMAKE_STRIP}\")
set(freight_stripped \"${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:freight>;${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:freightplugin>\")")
install(CODE [[
  if(NOT CMAKE_INSTALL_CONFIG_NAME STREQUAL "Debug" AND freight_strip)
    foreach(f ${freight_stripped})
      set(p "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${f}")
      execute_process(COMMAND "${freight_strip}" --strip-debug "${p}" RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot strip ${p}")
      endif()
    endforeach()
  endif()
]])

# The CMake package: imported targets, and a version file (same major version is compatible).
install(EXPORT FreightPluginTargets NAMESPACE FreightPlugin:: DESTINATION ${FREIGHT_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/FreightPluginConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/FreightPluginConfig.cmake
  INSTALL_DESTINATION ${FREIGHT_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/FreightPluginConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/FreightPluginConfig.cmake ${CMAKE_BINARY_DIR}/cmake/FreightPluginConfigVersion.cmake
        DESTINATION ${FREIGHT_INSTALL_CMAKEDIR})

# pkg-config, relocatable: the prefix is found from where the .pc file lies.
file(RELATIVE_PATH FREIGHT_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" FREIGHT_PC_TO_PREFIX "${FREIGHT_PC_TO_PREFIX}")
set(FREIGHT_PLUGIN_SONAME libfreightplugin.so.${PROJECT_VERSION_MAJOR})
set(FREIGHT_PC_DL_LIBS)
foreach(l ${CMAKE_DL_LIBS})
  string(APPEND FREIGHT_PC_DL_LIBS " -l${l}")
endforeach()
string(STRIP "${FREIGHT_PC_DL_LIBS}" FREIGHT_PC_DL_LIBS)
configure_file(${CMAKE_CURRENT_LIST_DIR}/freightplugin.pc.in ${CMAKE_BINARY_DIR}/cmake/freightplugin.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cmake/freightplugin.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# `cpack -G DEB` in the build folder: one package with all of the above under /usr. The
# libraries it links are found by dpkg-shlibdeps; what it opens by name at run time is listed.
set(CPACK_PACKAGE_NAME freight)
set(CPACK_PACKAGE_VENDOR "Freight statement developers")
set(CPACK_PACKAGE_CONTACT "Freight statement developers <freight@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Freight statement plug-in of the ERP and the freight command")
set(CPACK_PACKAGE_DESCRIPTION "The freight statement of raw-material purchases: a plug-in library a host loads with dlopen, the headers, pkg-config and CMake files to build a host, and the freight command (view, report, pick, db, contracts).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Qt's platform plug-ins (windows, or offscreen) and the report's fonts are opened by name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
