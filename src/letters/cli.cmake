# tavohz-cli: the headless letters command, built from the core library only.
add_executable(tavohz-cli
  ${CMAKE_SOURCE_DIR}/src/cli/main.cpp
  ${CMAKE_SOURCE_DIR}/src/cli/LettersCli.cpp ${CMAKE_SOURCE_DIR}/src/cli/LettersCli.h
  ${CMAKE_SOURCE_DIR}/src/cli/SheetOutput.cpp ${CMAKE_SOURCE_DIR}/src/cli/SheetOutput.h)
target_link_libraries(tavohz-cli PRIVATE tavo_core)
target_compile_options(tavohz-cli PRIVATE -Wall -Wextra)
add_dependencies(tavohz-cli tavo_resources)
