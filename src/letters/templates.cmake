# The program that writes our letter and envelope templates at build time
# (resources/templates.cmake runs it). It lives outside the program folder.
add_executable(tavohz-templates ${CMAKE_CURRENT_LIST_DIR}/MakeTemplates.cpp)
target_link_libraries(tavohz-templates PRIVATE tavo_core)
set_target_properties(tavohz-templates PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")
