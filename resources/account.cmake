# The blank account set "hz.sHZ" and the demo engagement "demo.cfz", built from
# SQL at build time with the sqlite3 shell. Each is written to a temporary file
# and renamed into place, so a failed build never leaves a half-made file.
find_program(TAVO_SQLITE3 sqlite3 REQUIRED)

set(_schema "${CMAKE_CURRENT_SOURCE_DIR}/schema.sql")
set(_reads ".read '${_schema}'")
foreach(_script IN LISTS TAVO_SCHEMA_SCRIPTS)
  list(APPEND _reads ".read '${_script}'")
endforeach()
list(APPEND _reads "PRAGMA user_version = ${TAVO_ACCOUNT_SET_VERSION};")
set(_schema_files "${_schema}" ${TAVO_SCHEMA_SCRIPTS})
set(_demo "${CMAKE_SOURCE_DIR}/examples/demo.sql")
set(_blank "${TAVO_PROGRAM_DIR}/hz.sHZ")
set(_demo_out "${TAVO_PROGRAM_DIR}/demo.cfz")

add_custom_command(OUTPUT "${_blank}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${TAVO_PROGRAM_DIR}"
  COMMAND ${CMAKE_COMMAND} -E rm -f "${_blank}.part"
  COMMAND ${TAVO_SQLITE3} -bail "${_blank}.part" ${_reads}
  COMMAND ${CMAKE_COMMAND} -E rename "${_blank}.part" "${_blank}"
  DEPENDS ${_schema_files}
  COMMENT "Building the blank account set hz.sHZ"
  VERBATIM)

add_custom_command(OUTPUT "${_demo_out}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${TAVO_PROGRAM_DIR}"
  COMMAND ${CMAKE_COMMAND} -E rm -f "${_demo_out}.part"
  COMMAND ${TAVO_SQLITE3} -bail "${_demo_out}.part" ${_reads} ".read '${_demo}'"
  COMMAND ${CMAKE_COMMAND} -E rename "${_demo_out}.part" "${_demo_out}"
  DEPENDS ${_schema_files} "${_demo}"
  COMMENT "Building the demo engagement demo.cfz"
  VERBATIM)

add_custom_target(tavo_account_sets DEPENDS "${_blank}" "${_demo_out}")
add_dependencies(tavo_resources tavo_account_sets)
