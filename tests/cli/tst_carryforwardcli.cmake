# The carry-forward command test runs the real tavohz-cli from the program folder.
tavo_add_test(tst_carryforwardcli SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_carryforwardcli.cpp)
add_dependencies(tst_carryforwardcli tavohz-cli)
