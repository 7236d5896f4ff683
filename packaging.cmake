# Installs the programs, their manual pages (man/) and the package's copyright and changelog, and
# packs them as a .deb and a .tar.gz; on Windows, one release zip: at its top what a modder
# opens (ztd-audit.exe, the page, README.txt and the sample archive), and in listing-tools/ the
# two programs that read hand-made listings, with a readme of their own:
#   cmake --install build/release --prefix P;  cpack --config build/release/CPackConfig.cmake
# ZTD_PAGE names the page that the web preset built (build/web/ztd-audit.html), which a native
# build cannot make itself: it goes into the zip beside ztd-audit.exe, and into share/ztd-audit/.
set(ZTD_PAGE "" CACHE FILEPATH "ztd-audit.html of the web preset, to install and pack; empty: none")
if(ZTD_PAGE AND NOT EXISTS ${ZTD_PAGE})
  message(FATAL_ERROR "ZTD_PAGE=${ZTD_PAGE}: no such file; build it with cmake --workflow --preset web")
endif()
if(WIN32)
  install(TARGETS ztd-audit RUNTIME DESTINATION .)
  install(TARGETS refaudit tintaudit RUNTIME DESTINATION listing-tools)
  install(FILES ${PROJECT_BINARY_DIR}/examples/emberoo.ztd DESTINATION .)
  configure_file(packaging/README-listing-tools.txt packaging/listing-tools/README.txt
                 NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/listing-tools/README.txt DESTINATION listing-tools)
  get_property(ZTD_INFLATERS GLOBAL PROPERTY ztd_inflaters)
  # configure_file makes the template's line ends CRLF, not those inside a value.
  string(REPLACE "\n" "\r\n" ZTD_INFLATERS "${ZTD_INFLATERS}")
  # README.txt's section on the page, when the zip carries it, and its first line, which names
  # the page only then.
  set(ZTD_PAGE_README "")
  set(ZTD_README_START "drop your .ztd or its folder onto ztd-audit.exe")
  if(ZTD_PAGE)
    set(ZTD_README_START "open ztd-audit.html, or ${ZTD_README_START}")
    file(READ ${CMAKE_CURRENT_LIST_DIR}/packaging/README-windows-page.txt ZTD_PAGE_README)
    string(REPLACE "\n" "\r\n" ZTD_PAGE_README "${ZTD_PAGE_README}")
  endif()
  configure_file(packaging/README-windows.txt.in packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)
  if(ZTD_PAGE)
    install(FILES ${ZTD_PAGE} DESTINATION . RENAME ztd-audit.html)
  endif()
else()
  install(TARGETS refaudit tintaudit ztd-audit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The changelog is kept by hand; its newest entry must be for the version the programs print.
  set(changelog ${CMAKE_CURRENT_LIST_DIR}/packaging/changelog)
  file(STRINGS ${changelog} newest LIMIT_COUNT 1)
  if(NOT newest MATCHES "^ztd-audit \\(([^)]*)\\)" OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${changelog}: the newest entry is not for version ${PROJECT_VERSION}")
  endif()
  # Both name the package's contact, ZTD_PACKAGE_CONTACT.
  configure_file(${changelog} packaging/changelog @ONLY)
  configure_file(packaging/copyright packaging/copyright @ONLY)
  add_custom_command(OUTPUT packaging/changelog.gz
                     COMMAND gzip -9nkf changelog
                     WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/packaging
                     DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog)
  add_custom_target(changelog ALL DEPENDS packaging/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/ztd-audit)
  if(ZTD_PAGE)
    install(FILES ${ZTD_PAGE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/ztd-audit RENAME ztd-audit.html)
  endif()
endif()

set(CPACK_PACKAGE_NAME ztd-audit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audit a ztd archive's files against its animal's configuration")
# Read here: CPack XML-escapes the text of a CPACK_PACKAGE_DESCRIPTION_FILE (an apostrophe
# would reach the .deb as &apos;).
file(READ ${CMAKE_CURRENT_LIST_DIR}/packaging/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_CONTACT "${ZTD_PACKAGE_CONTACT}")
if(ZTD_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZTD_HOMEPAGE}")
endif()
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR "DEB;TGZ")
endif()
set(CPACK_STRIP_FILES ON)
# The file name and the Architecture field follow dpkg's architecture of the build machine.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The dependencies are what the programs link, with the versions dpkg-shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
