# The start-up test also runs the program itself (without a display).
tavo_add_test(tst_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_startup.cpp)
add_dependencies(tst_startup tavohz)
