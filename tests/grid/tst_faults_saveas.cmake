# Save-as under injected write faults: FileFaults replaces the C library's write functions.
tavo_add_test(tst_faults_saveas SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_faults_saveas.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/FileFaults.cpp ${CMAKE_SOURCE_DIR}/tests/support/FileFaults.h)
target_link_options(tst_faults_saveas PRIVATE -rdynamic)
target_link_libraries(tst_faults_saveas PRIVATE ${CMAKE_DL_LIBS})
