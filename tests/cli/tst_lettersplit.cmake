# Runs the real tavohz-cli from the program folder, and the file naming of the core.
tavo_add_test(tst_lettersplit SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_lettersplit.cpp)
add_dependencies(tst_lettersplit tavohz-cli)
