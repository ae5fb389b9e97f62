# The fault injection replaces the C library's write functions inside the test
# program, so its source is part of the program and its symbols are exported.
tavo_add_test(tst_faults SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_faults.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/FileFaults.cpp ${CMAKE_SOURCE_DIR}/tests/support/FileFaults.h)
target_link_options(tst_faults PRIVATE -rdynamic)
target_link_libraries(tst_faults PRIVATE ${CMAKE_DL_LIBS})
