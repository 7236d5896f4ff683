# Installs the programs and their manual pages, and packs them as a .deb and a .tar.gz:
#   cmake --install build/release --prefix P;  cpack --config build/release/CPackConfig.cmake
install(TARGETS refaudit tintaudit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(NOT WIN32)
  install(TARGETS ztd-audit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/refaudit.1 man/tintaudit.1 man/ztd-audit.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME ztd-audit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audit a ztd archive's files against its animal's configuration")
set(CPACK_PACKAGE_CONTACT "ztd-audit developers <ztd-audit@localhost>")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
