# Kills a process in the middle of a save: needs the fault injection of FileFaults.
tavo_add_test(tst_hostile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hostile.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/FileFaults.cpp ${CMAKE_SOURCE_DIR}/tests/support/FileFaults.h)
target_link_options(tst_hostile PRIVATE -rdynamic)
target_link_libraries(tst_hostile PRIVATE ${CMAKE_DL_LIBS})
