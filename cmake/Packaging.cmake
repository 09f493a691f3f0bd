# What `make install`, `make package` and `make windows-package` ship.
# Linux: the programs in bin/, README, LICENSE and the ppdev note under
# share/doc/lpt-eeprom/, the man page made from `lpt-eeprom --help`, the udev
# rule; packaged as a .deb. Windows: one flat folder in a zip, both programs
# and README.txt and LICENSE.txt in Windows text (CRLF, UTF-8 with a BOM).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/PackageText.cmake)

set(CPACK_PACKAGE_NAME lpt-eeprom)
# The project's own address, which no person owns: the package's Maintainer,
# the changelog's and the copyright file's contact.
set(LPT_CONTACT "lpt-eeprom developers <maintainers@lpt-eeprom.invalid>")
set(CPACK_PACKAGE_VENDOR "lpt-eeprom developers")
set(CPACK_PACKAGE_CONTACT "${LPT_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "reads and writes 25-series and 93-series serial EEPROMs on a parallel port")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  install(TARGETS lpt-eeprom lpt-eeprom-gui lpt-eeprom-workbench RUNTIME DESTINATION .)
  set(windows_text ${CMAKE_BINARY_DIR}/windows-text)
  lpt_wrap("${LPT_PARTS_TEXT}" 76 LPT_PARTS)
  lpt_wrap("${LPT_EXIT_CODES_TEXT}" 76 LPT_EXIT_CODES)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
                 ${CMAKE_BINARY_DIR}/README.txt @ONLY)
  foreach(pair "${CMAKE_BINARY_DIR}/README.txt=README.txt" "${PROJECT_SOURCE_DIR}/LICENSE=LICENSE.txt")
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 from)
    list(GET pair 1 to)
    lpt_windows_text(${from} ${windows_text}/${to})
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

# Debian's two files in the same folder: the changelog (packaging/changelog,
# whose newest entry must be this version), compressed as Debian policy
# asks, and the copyright file in the machine-readable format, made from
# LICENSE.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^lpt-eeprom \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins \"${changelog_top}\": give version "
                      "${PROJECT_VERSION} an entry at its top")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_SOURCE_DIR}/LICENSE)
find_program(GZIP gzip)
set(debian_doc ${CMAKE_BINARY_DIR}/debian-doc)
file(MAKE_DIRECTORY ${debian_doc})
execute_process(COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog
                OUTPUT_FILE ${debian_doc}/changelog.gz RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip packaging/changelog failed: ${failed}")
endif()
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" copyright_line "${license}")
set(copyright_holder "${CMAKE_MATCH_1}")
# The licence text as a field's continuation lines: each line indented, an
# empty line as " .".
string(REGEX REPLACE "^MIT License\n+Copyright \\(c\\) [^\n]+\n+" "" license_body "${license}")
string(STRIP "${license_body}" license_body)
string(REGEX REPLACE "\n" "\n " license_body "${license_body}")
string(REPLACE "\n \n" "\n .\n" license_body "${license_body}")
string(REPLACE "\n \n" "\n .\n" license_body "${license_body}")
file(WRITE ${debian_doc}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: lpt-eeprom\n"
     "Upstream-Contact: ${LPT_CONTACT}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${copyright_holder}\n"
     "License: MIT\n"
     "\n"
     "License: MIT\n"
     " ${license_body}\n")
install(FILES ${debian_doc}/copyright ${debian_doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Relative to the prefix: udev reads /usr/lib/udev/rules.d (the package) and
# /usr/local/lib/udev/rules.d (the default `make install`).
set(LPT_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING "Where the udev rule is installed")
install(FILES packaging/70-lpt-eeprom-ppdev.rules DESTINATION ${LPT_UDEV_RULES_DIR})

# The man pages are made from each program's own --help (lpt-eeprom's with
# its commands' --help), so that the pages and the programs cannot drift
# apart.
find_program(HELP2MAN help2man)
find_program(AWK NAMES awk mawk gawk)
set(see_also_doc "The README and the note on ppdev access (ppdev-access.txt) in \
share/doc/lpt-eeprom/ under the installation prefix, /usr for the package.")
function(lpt_man_page target summary commands see_also)
  set(man_page ${CMAKE_BINARY_DIR}/man/$<CONFIG>/${target}.1.gz)
  add_custom_command(
    OUTPUT ${man_page}
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DGZIP=${GZIP} -DAWK=${AWK}
            -DWRAP=${PROJECT_SOURCE_DIR}/packaging/wrap-help.awk
            -DPROGRAM=$<TARGET_FILE:${target}> -DVERSION=${PROJECT_VERSION}
            "-DSUMMARY=${summary}" -DCOMMANDS=${commands} "-DSEE_ALSO=${see_also}"
            -DOUTPUT=${man_page} -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
            ${PROJECT_SOURCE_DIR}/packaging/wrap-help.awk
    COMMENT "Man page from ${target} --help"
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${man_page})
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
if(HELP2MAN AND GZIP AND AWK)
  lpt_man_page(lpt-eeprom "read and write serial EEPROMs in a parallel-port socket" ON
               "lpt-eeprom-gui(1), lpt-eeprom-workbench(1). ${see_also_doc}")
  lpt_man_page(lpt-eeprom-gui "the operator window for serial EEPROMs in a parallel-port socket"
               OFF "lpt-eeprom(1), lpt-eeprom-workbench(1). ${see_also_doc}")
  lpt_man_page(lpt-eeprom-workbench
               "read, edit, write and verify serial EEPROMs in a parallel-port socket" OFF
               "lpt-eeprom(1), lpt-eeprom-gui(1). ${see_also_doc}")
  add_custom_target(lpt-eeprom-pages DEPENDS lpt-eeprom-man lpt-eeprom-gui-man
                                             lpt-eeprom-workbench-man)
else()
  message(WARNING "help2man, gzip or awk not found: no man pages (scripts/install-deps installs them)")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LPT_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
lpt_wrap("lpt-eeprom reads, writes, verifies and erases small serial EEPROMs - \
${LPT_PARTS_TEXT} - held in a socket wired to a PC parallel port, from three programs: the \
operator window (lpt-eeprom-gui), the workbench (lpt-eeprom-workbench) and the command line \
(lpt-eeprom). A simulated socket lets all three run without a port." 72 CPACK_PACKAGE_DESCRIPTION)
# Run-time dependencies (Qt 6 Widgets, the C++ library) as dpkg-shlibdeps
# finds them in the built programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
