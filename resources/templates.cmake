# Our letter and envelope templates, written into the program folder by the
# template program built from src/tools (the templates are code, the files
# are made from it). Each file is saved atomically by the program itself.
set(_templates
  "${TAVO_PROGRAM_DIR}/template_letter.ss6"
  "${TAVO_PROGRAM_DIR}/template_bletter.ss6"
  "${TAVO_PROGRAM_DIR}/template_bletter2.ss6"
  "${TAVO_PROGRAM_DIR}/template_env.ss6")
add_custom_command(OUTPUT ${_templates}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${TAVO_PROGRAM_DIR}"
  COMMAND tavohz-templates "${TAVO_PROGRAM_DIR}"
  DEPENDS tavohz-templates
  COMMENT "Writing the letter and envelope templates"
  VERBATIM)
add_custom_target(tavo_templates DEPENDS ${_templates})
add_dependencies(tavo_resources tavo_templates)
