# The Debian package of the installed tree, built by CPack (scripts/package.sh): its
# dependencies come from the shared libraries the programs link (dpkg-shlibdeps), its
# copyright and changelog lie where Debian keeps them.
set(KESTRONE_MAINTAINER "Kestrone maintainers <kestrone@norva.example>" CACHE STRING "Maintainer of the Debian package")
set(KESTRONE_DEBIAN_REVISION 1)
set(KESTRONE_DEBIAN_VERSION ${PROJECT_VERSION}-${KESTRONE_DEBIAN_REVISION})

execute_process(COMMAND date -u -R -d "${KESTRONE_RELEASE_DATE} 12:00:00"
                OUTPUT_VARIABLE KESTRONE_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(debian_doc ${PROJECT_BINARY_DIR}/packaging/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${debian_doc}/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${debian_doc}/changelog.Debian.gz
  COMMAND ${GZIP} -9nf -k changelog.Debian
  DEPENDS ${debian_doc}/changelog.Debian
  WORKING_DIRECTORY ${debian_doc}
  VERBATIM)
add_custom_target(kestrone_debian_changelog ALL DEPENDS ${debian_doc}/changelog.Debian.gz)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${debian_doc}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrone)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kestrone)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrone)
set(CPACK_PACKAGE_VENDOR NORVA)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/KestroneDebStrip.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up network interface boards of point-of-sale printers")
# CPack puts the summary first, as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kestrone finds the network interface boards of point-of-sale printers on the
network and on USB and serial ports, and reads and changes their settings with
the boards' password-protected configuration protocol (UDP port 3289).
.
This package holds the window program KestroneCfg, the command-line program
kestrone, which reads boards, lists ports and searches the network from
scripts, and the device simulator nvcp-sim for tests and demonstrations.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRONE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KESTRONE_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (standard buttons) in every language, the CJK font the Chinese and
# Japanese texts need, and the opener through which Help > Manual reaches a PDF viewer.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-cjk, xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
