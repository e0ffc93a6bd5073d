# What a Linux installation of the project holds, under CMAKE_INSTALL_PREFIX:
#   bin/                              KestroneCfg, kestrone, nvcp-sim
#   share/kestrone/Resources/         the language folders (the programs look there from bin/)
#   share/applications/, share/metainfo/, share/icons/hicolor/
#                                     desktop entry, AppStream metainfo, program icon
#   share/man/man1/                   the man pages
#   share/bash-completion/completions/
#                                     kestrone's bash completion
# and the Debian package built from it with CPack (scripts/package.sh).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/KestroneVersion.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/KestroneManPages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/KestroneIcons.cmake)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(datadir ${CMAKE_INSTALL_DATADIR})

foreach(program IN ITEMS KestroneCfg kestrone nvcp-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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
  install(FILES ${PROJECT_SOURCE_DIR}/Resources/${language}/String.ini ${manual}
          DESTINATION ${datadir}/kestrone/Resources/${language})
endforeach()

configure_file(${packaging}/appstream/${KESTRONE_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${KESTRONE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${KESTRONE_APP_ID}.metainfo.xml DESTINATION ${datadir}/metainfo)
install(FILES ${packaging}/desktop/${KESTRONE_APP_ID}.desktop DESTINATION ${datadir}/applications)

install(FILES ${KESTRONE_ICON_SOURCE} DESTINATION ${datadir}/icons/hicolor/scalable/apps
        RENAME ${KESTRONE_APP_ID}.svg)
foreach(size IN LISTS KESTRONE_ICON_SIZES)
  install(FILES ${KESTRONE_ICON_DIR}/${size}x${size}/${KESTRONE_APP_ID}.png
          DESTINATION ${datadir}/icons/hicolor/${size}x${size}/apps)
endforeach()

foreach(page IN LISTS KESTRONE_MAN_PAGES)
  install(FILES ${KESTRONE_MAN_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${packaging}/bash-completion/kestrone DESTINATION ${datadir}/bash-completion/completions)
include(${CMAKE_CURRENT_LIST_DIR}/KestronePackage.cmake)
