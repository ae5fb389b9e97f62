# The check command test runs the real tavohz-cli from the program folder.
tavo_add_test(tst_checkcli SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_checkcli.cpp)
add_dependencies(tst_checkcli tavohz-cli)
