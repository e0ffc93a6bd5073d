# What a Linux installation of the project holds, under CMAKE_INSTALL_PREFIX:
#   bin/                              KestroneCfg, kestrone, nvcp-sim
#   share/kestrone/Resources/         the language folders (the programs look there from bin/)
#   share/applications/, share/metainfo/, share/icons/hicolor/
#                                     desktop entry, AppStream metainfo, program icon
#   share/man/man1/                   the man pages
#   share/bash-completion/completions/
#                                     kestrone's bash completion
#   lib/systemd/system/               kestrone-exporter.service
#   share/doc/kestrone/examples/      the exporter's example alert rules
# and the Debian packages built from it with CPack (scripts/package.sh). Each file belongs to
# the install component of the package that carries it: cli (kestrone: the command line and
# the string files every program reads), gui (kestrone-gui: the window program, its desktop
# files and the manuals it opens) and sim (kestrone-sim: the device simulator).
include(GNUInstallDirs)
# KestroneVersion.cmake is included by the top CMakeLists before the targets that use it.
include(${CMAKE_CURRENT_LIST_DIR}/KestroneManPages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/KestroneIcons.cmake)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(datadir ${CMAKE_INSTALL_DATADIR})

set(KESTRONE_COMPONENT_kestrone cli)
set(KESTRONE_COMPONENT_KestroneCfg gui)
set(KESTRONE_COMPONENT_nvcp-sim sim)
foreach(program IN ITEMS KestroneCfg kestrone nvcp-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT ${KESTRONE_COMPONENT_${program}})
  endif()
endforeach()

# Each language's string file from the sources, its manual from the build tree where the
# build makes the manuals, else from the sources.
foreach(language IN LISTS KESTRONE_LANGUAGE_FOLDERS)
  if(TARGET kestrone_manuals)
    set(manual ${PROJECT_BINARY_DIR}/Resources/${language}/manual.pdf)
  else()
    set(manual ${PROJECT_SOURCE_DIR}/Resources/${language}/manual.pdf)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/Resources/${language}/String.ini
          DESTINATION ${datadir}/kestrone/Resources/${language} COMPONENT cli)
  install(FILES ${manual} DESTINATION ${datadir}/kestrone/Resources/${language} COMPONENT gui)
endforeach()

configure_file(${packaging}/appstream/${KESTRONE_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${KESTRONE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${KESTRONE_APP_ID}.metainfo.xml DESTINATION ${datadir}/metainfo
        COMPONENT gui)
install(FILES ${packaging}/desktop/${KESTRONE_APP_ID}.desktop DESTINATION ${datadir}/applications COMPONENT gui)

install(FILES ${KESTRONE_ICON_SOURCE} DESTINATION ${datadir}/icons/hicolor/scalable/apps
        RENAME ${KESTRONE_APP_ID}.svg COMPONENT gui)
foreach(size IN LISTS KESTRONE_ICON_SIZES)
  install(FILES ${KESTRONE_ICON_DIR}/${size}x${size}/${KESTRONE_APP_ID}.png
          DESTINATION ${datadir}/icons/hicolor/${size}x${size}/apps COMPONENT gui)
endforeach()

foreach(page IN LISTS KESTRONE_MAN_PAGES)
  string(REGEX REPLACE "\\.1$" "" program ${page})
  install(FILES ${KESTRONE_MAN_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT ${KESTRONE_COMPONENT_${program}})
endforeach()
install(FILES ${packaging}/bash-completion/kestrone DESTINATION ${datadir}/bash-completion/completions
        COMPONENT cli)

# kestrone exporter as a service, and example Prometheus alert rules for it.
set(KESTRONE_EXPORTER_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}/kestrone)
configure_file(${packaging}/systemd/kestrone-exporter.service.in
               ${PROJECT_BINARY_DIR}/packaging/kestrone-exporter.service @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/kestrone-exporter.service DESTINATION lib/systemd/system COMPONENT cli)
install(FILES ${packaging}/prometheus/kestrone-exporter.rules.yml DESTINATION ${datadir}/doc/kestrone/examples
        COMPONENT cli)
include(${CMAKE_CURRENT_LIST_DIR}/KestronePackage.cmake)
