# Runs the real tavohz-cli on copies of the demo engagement.
tavo_add_test(tst_secondrequests SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_secondrequests.cpp)
add_dependencies(tst_secondrequests tavohz-cli)
