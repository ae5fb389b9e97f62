# The command-line test runs the real tavohz-cli from the program folder.
tavo_add_test(tst_lettercli SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_lettercli.cpp)
add_dependencies(tst_lettercli tavohz-cli)
