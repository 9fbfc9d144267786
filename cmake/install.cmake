# Install rules and the Debian package.
#
#   cmake --install build --prefix DIR   bin/talno, share/man/man1/talno.1,
#                                        share/doc/talno/ (README and its
#                                        pictures, copyright),
#                                        share/applications/ (two menu
#                                        entries),
#                                        share/icons/hicolor/ (its icon)
#   make package                         build-release/talno_X.Y.Z_<arch>.deb
#
# The package's staging tree gets what Debian asks of a package on top of the
# plain install (cmake/debian-staging.cmake): a compressed manual page and a
# compressed changelog (changelog.gz: the package is native, its version has
# no Debian revision).

# The maintainer is the Upstream-Contact of docs/copyright, written there
# alone: the package's Maintainer field, its changelog and the manual page's
# BUGS section take it from there.
file(STRINGS ${CMAKE_SOURCE_DIR}/docs/copyright TALNO_CONTACT
     REGEX "^Upstream-Contact: " LIMIT_COUNT 1)
string(REPLACE "Upstream-Contact: " "" TALNO_CONTACT "${TALNO_CONTACT}")
if(NOT TALNO_CONTACT MATCHES "^TALNO developers <[^ @<>]+@[^ @<>]+>$")
  message(FATAL_ERROR "docs/copyright: no Upstream-Contact of the form "
                      "'TALNO developers <address>' (found '${TALNO_CONTACT}')")
endif()

install(TARGETS talno RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The paper printers' module, which the program loads when it prints on
# paper.
install(TARGETS talno-paper
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/${TALNO_PAPER_MODULE_DIR})
configure_file(${CMAKE_SOURCE_DIR}/docs/talno.1.in ${CMAKE_BINARY_DIR}/talno.1
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/talno.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Two menu entries that open TALNO in a terminal, working in ~/talno: the
# program, and its bank editor.
install(FILES ${CMAKE_SOURCE_DIR}/docs/talno.desktop
              ${CMAKE_SOURCE_DIR}/docs/talno-edit.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon of the menu entries (Icon=talno), in the icon theme every desktop
# falls back to: the drawing, and the PNG tools/make-icon makes from it.
install(FILES ${CMAKE_SOURCE_DIR}/docs/icons/talno.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/docs/icons/talno-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME talno.png)
# The README's pictures, at the same place relative to it.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

configure_file(${CMAKE_SOURCE_DIR}/docs/changelog.in
               ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talno)
set(CPACK_PACKAGE_VENDOR "TALNO developers")
set(CPACK_PACKAGE_CONTACT "${TALNO_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "TALNO keeps a bank of true/false and multiple-choice examination questions
in plain text files and prints test papers, answer keys, question listings
and test headings from it. It is worked with single keys on an 80x25 colour
text screen in any terminal, and prints laid-out PDF pages to a CUPS queue
or a folder, or plain text to a file, a printer device or a print command
such as lp.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# shlibdeps finds the libraries (ncursesw, cairo, fontconfig, libcups); the
# pages are drawn in DejaVu Sans Mono, which no library pulls in. CUPS
# itself is only needed to print on a queue.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian-staging.cmake)
set(CPACK_TALNO_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog)
set(CPACK_TALNO_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_TALNO_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_TALNO_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_TALNO_PAPER_MODULE
    ${CMAKE_INSTALL_LIBDIR}/${TALNO_PAPER_MODULE_DIR}/talno-paper.so)
# lintian's answer to a false alarm about the module, with its path in the
# package.
configure_file(${CMAKE_SOURCE_DIR}/docs/lintian-overrides.in
               ${CMAKE_BINARY_DIR}/debian/lintian-overrides @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME talno)
set(CPACK_TALNO_OBJCOPY ${CMAKE_OBJCOPY})
include(CPack)
