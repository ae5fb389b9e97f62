# The control-sheet command test runs the real tavohz-cli from the program folder.
tavo_add_test(tst_controlcli SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_controlcli.cpp)
add_dependencies(tst_controlcli tavohz-cli)
