# What `make install`, `make package` and `make windows-package` ship.
# Linux: the programs in bin/, README, LICENSE and the ppdev note under
# share/doc/lpt-eeprom/, the man page made from `lpt-eeprom --help`, the udev
# rule; packaged as a .deb. Windows: one flat folder in a zip, both programs
# and README.txt and LICENSE.txt in Windows text (CRLF, UTF-8 with a BOM).
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME lpt-eeprom)
set(CPACK_PACKAGE_VENDOR "lpt-eeprom developers")
set(CPACK_PACKAGE_CONTACT "lpt-eeprom developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "reads and writes 25-series and 93-series serial EEPROMs on a parallel port")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  install(TARGETS lpt-eeprom lpt-eeprom-gui lpt-eeprom-workbench RUNTIME DESTINATION .)
  set(windows_text ${CMAKE_BINARY_DIR}/windows-text)
  foreach(pair "packaging/windows/README.txt=README.txt" "LICENSE=LICENSE.txt")
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 from)
    list(GET pair 1 to)
    lpt_windows_text(${PROJECT_SOURCE_DIR}/${from} ${windows_text}/${to})
    install(FILES ${windows_text}/${to} DESTINATION .)
  endforeach()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGE_FILE_NAME lpt-eeprom-${PROJECT_VERSION}-windows)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

install(TARGETS lpt-eeprom lpt-eeprom-gui lpt-eeprom-workbench RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md LICENSE packaging/ppdev-access.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Relative to the prefix: udev reads /usr/lib/udev/rules.d (the package) and
# /usr/local/lib/udev/rules.d (the default `make install`).
set(LPT_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING "Where the udev rule is installed")
install(FILES packaging/70-lpt-eeprom-ppdev.rules DESTINATION ${LPT_UDEV_RULES_DIR})

# The man page is made from the program's own --help, its commands' --help
# included, so the two cannot drift apart.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(HELP2MAN AND GZIP)
  set(man_page ${CMAKE_BINARY_DIR}/man/$<CONFIG>/lpt-eeprom.1.gz)
  add_custom_command(
    OUTPUT ${man_page}
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DGZIP=${GZIP}
            -DPROGRAM=$<TARGET_FILE:lpt-eeprom> -DVERSION=${PROJECT_VERSION} -DOUTPUT=${man_page}
            -P ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
    DEPENDS lpt-eeprom ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
    COMMENT "Man page from lpt-eeprom --help"
    VERBATIM)
  add_custom_target(lpt-eeprom-man ALL DEPENDS ${man_page})
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man or gzip not found: no man page (scripts/install-deps installs them)")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "lpt-eeprom developers")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_PACKAGE_DESCRIPTION
    "lpt-eeprom reads, writes, verifies and erases small serial EEPROMs (25010,
25020, 25040, 93C46 to 93C86) held in a socket wired to a PC parallel port,
from a window (lpt-eeprom-gui) or the command line (lpt-eeprom). A simulated
socket lets both run without a port.")
# Run-time dependencies (Qt 6 Widgets, the C++ library) as dpkg-shlibdeps
# finds them in the built programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
