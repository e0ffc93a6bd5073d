# The Debian packages of the installed tree, built by CPack (scripts/package.sh): their
# dependencies come from the shared libraries the programs link (dpkg-shlibdeps), their
# copyright and changelog lie where Debian keeps them.
set(KESTRONE_MAINTAINER "Kestrone maintainers <${KESTRONE_BUG_ADDRESS}>" CACHE STRING "Maintainer of the Debian package")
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

# Three packages from the one installed tree, one per install component (KestroneInstall.cmake):
#   kestrone      the command line (QtCore only) and the string files every program reads
#   kestrone-gui  the window program, its desktop entry, metainfo, icons and manuals; it reads
#                 the string files of kestrone, so it depends on that very version
#   kestrone-sim  the device simulator, for labs and tests (no Qt)
# A headless machine that installs kestrone gets no window libraries. Each package carries the
# copyright and the changelog in its own doc folder, and its own lintian overrides.
set(KESTRONE_PACKAGE_cli kestrone)
set(KESTRONE_PACKAGE_gui kestrone-gui)
set(KESTRONE_PACKAGE_sim kestrone-sim)
foreach(component IN ITEMS cli gui sim)
  set(package ${KESTRONE_PACKAGE_${component}})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${debian_doc}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/${package}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package} COMPONENT ${component})
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${package})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrone)
set(CPACK_PACKAGE_VENDOR NORVA)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/KestroneDebStrip.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli gui sim)
# Each description's first line is the package's synopsis.
set(kestrone_about "Kestrone finds the network interface boards of point-of-sale printers on the
network and on USB and serial ports, and reads and changes their settings with
the boards' password-protected configuration protocol (UDP port 3289).
.")
set(CPACK_DEBIAN_CLI_DESCRIPTION "set up network interface boards of point-of-sale printers
${kestrone_about}
This package holds the command-line program kestrone, which searches the
network, lists ports, reads boards and changes their settings from scripts,
with its man page and bash completion. It needs no window system.")
set(CPACK_DEBIAN_GUI_DESCRIPTION "set up network interface boards of point-of-sale printers (window)
${kestrone_about}
This package holds the window program KestroneCfg, with its desktop entry,
icons, AppStream metainfo, man page and the user's manual in eleven languages.")
set(CPACK_DEBIAN_SIM_DESCRIPTION "simulated network interface boards for Kestrone's tests
${kestrone_about}
This package holds the device simulator nvcp-sim, which plays one or many
boards on UDP and on pseudo-terminals, for test labs and demonstrations.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRONE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE kestrone)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KESTRONE_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "kestrone (= ${KESTRONE_DEBIAN_VERSION})")
# Qt's own texts (standard buttons) in every language, the CJK font the Chinese and
# Japanese texts need, and the opener through which Help > Manual reaches a PDF viewer.
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-cjk, xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)

# Every file installed belongs to one of the three packages: one installed without a
# component (or with another) would reach none of them.
get_cmake_property(install_components COMPONENTS)
list(REMOVE_ITEM install_components cli gui sim)
if(install_components)
  message(FATAL_ERROR "install() rules of the component(s) ${install_components} reach no Debian package: "
                      "give them COMPONENT cli, gui or sim (cmake/KestroneInstall.cmake)")
endif()
