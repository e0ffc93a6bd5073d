# The man pages, one scdoc source per program in docs/man/, with the project's version and
# the installed Resources folder filled in, rendered and compressed as Debian ships them.
find_program(SCDOC scdoc REQUIRED)
find_program(GZIP gzip REQUIRED)

set(KESTRONE_MAN_PAGES kestrone.1 nvcp-sim.1 KestroneCfg.1)
set(KESTRONE_MAN_DIR ${PROJECT_BINARY_DIR}/man)
set(KESTRONE_INSTALL_RESOURCES ${CMAKE_INSTALL_FULL_DATADIR}/kestrone/Resources)

set(man_outputs)
foreach(page IN LISTS KESTRONE_MAN_PAGES)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.scd ${KESTRONE_MAN_DIR}/${page}.scd @ONLY)
  add_custom_command(
    OUTPUT ${KESTRONE_MAN_DIR}/${page} ${KESTRONE_MAN_DIR}/${page}.gz
    COMMAND ${SCDOC} < ${page}.scd > ${page}
    COMMAND ${GZIP} -9nfk ${page}
    DEPENDS ${KESTRONE_MAN_DIR}/${page}.scd
    WORKING_DIRECTORY ${KESTRONE_MAN_DIR}
    COMMENT "Man page ${page}"
    VERBATIM)
  list(APPEND man_outputs ${KESTRONE_MAN_DIR}/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_outputs})
