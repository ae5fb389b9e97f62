# Real ledgers through the real tavohz-cli, as a user imports them.
tavo_add_test(tst_realledgers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_realledgers.cpp)
add_dependencies(tst_realledgers tavohz-cli)
