# The man pages, one scdoc source per program in docs/man/, with the project's version and
# the installed Resources folder filled in, rendered and compressed as Debian ships them.
# Each page is dated with the version's release day: scdoc takes the date from
# SOURCE_DATE_EPOCH, given here, so neither the build day nor the build's environment shows.
find_program(SCDOC scdoc REQUIRED)
find_program(GZIP gzip REQUIRED)

set(KESTRONE_MAN_PAGES kestrone.1 nvcp-sim.1 KestroneCfg.1)
set(KESTRONE_MAN_DIR ${PROJECT_BINARY_DIR}/man)
set(KESTRONE_INSTALL_RESOURCES ${CMAKE_INSTALL_FULL_DATADIR}/kestrone/Resources)

execute_process(COMMAND date -u -d "${KESTRONE_RELEASE_DATE} 00:00:00" +%s
                OUTPUT_VARIABLE KESTRONE_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

set(man_outputs)
foreach(page IN LISTS KESTRONE_MAN_PAGES)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.scd ${KESTRONE_MAN_DIR}/${page}.scd @ONLY)
  add_custom_command(
    OUTPUT ${KESTRONE_MAN_DIR}/${page} ${KESTRONE_MAN_DIR}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KESTRONE_RELEASE_EPOCH} ${SCDOC} < ${page}.scd > ${page}
    # No word is hyphenated: the man macros turn hyphenation back on at .TH, and a program's
    # name broken over two lines ("Ke-stroneCfg") is no longer one to type.
    COMMAND sed -i -e "/^\\.TH /a .nh" ${page}
    COMMAND ${GZIP} -9nfk ${page}
    DEPENDS ${KESTRONE_MAN_DIR}/${page}.scd
    WORKING_DIRECTORY ${KESTRONE_MAN_DIR}
    COMMENT "Man page ${page}"
    VERBATIM)
  list(APPEND man_outputs ${KESTRONE_MAN_DIR}/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_outputs})
