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

foreach(program IN ITEMS KestroneCfg kestrone nvcp-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

foreach(page IN LISTS KESTRONE_MAN_PAGES)
  install(FILES ${KESTRONE_MAN_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
