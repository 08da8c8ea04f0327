# Installation: the two programs, the library with its public headers, a CMake package
# (find_package(rtf2html) -> rtf2html::rtf2html), a pkg-config file and the man pages.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS rtf2html rtf2html-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS rtf2html_library EXPORT rtf2htmlTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${RTF2HTML_PUBLIC_INCLUDE}/rtf2html/rtf2html.h
              ${RTF2HTML_PUBLIC_INCLUDE}/rtf2html/sink.h
              ${RTF2HTML_GENERATED_INCLUDE}/rtf2html/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/rtf2html)

set(RTF2HTML_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/rtf2html)
install(EXPORT rtf2htmlTargets NAMESPACE rtf2html:: DESTINATION ${RTF2HTML_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/rtf2htmlConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/rtf2htmlConfig.cmake
                              INSTALL_DESTINATION ${RTF2HTML_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/rtf2htmlConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/rtf2htmlConfig.cmake
              ${CMAKE_BINARY_DIR}/rtf2htmlConfigVersion.cmake
        DESTINATION ${RTF2HTML_CMAKE_DIR})

# The pkg-config file names the install prefix given at install time, so that
# `cmake --install build --prefix DIR` yields a file pointing into DIR.
set(RTF2HTML_PC_PREFIX "@RTF2HTML_PC_PREFIX@")  # filled in at install time
configure_file(${CMAKE_CURRENT_LIST_DIR}/rtf2html.pc.in ${CMAKE_BINARY_DIR}/rtf2html.pc.in2 @ONLY)
install(CODE "
  set(RTF2HTML_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_BINARY_DIR}/rtf2html.pc.in2\" \"${CMAKE_BINARY_DIR}/rtf2html.pc\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/rtf2html.pc\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
")

install(FILES ${CMAKE_SOURCE_DIR}/docs/rtf2html.1 ${CMAKE_SOURCE_DIR}/docs/rtf2html-pack.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
