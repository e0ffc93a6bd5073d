# Run by CPack on the staged tree before it packs it: strips the programs as Debian's own
# packaging does (symbols, and the compiler's .comment and .note sections).
file(GLOB programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*)
foreach(program IN LISTS programs)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
