# The import command test runs the real tavohz-cli from the program folder.
tavo_add_test(tst_importcli SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_importcli.cpp)
add_dependencies(tst_importcli tavohz-cli)
