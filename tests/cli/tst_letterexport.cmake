# Runs the real tavohz-cli from the program folder, and LibreOffice on what it wrote.
tavo_add_test(tst_letterexport SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_letterexport.cpp)
add_dependencies(tst_letterexport tavohz-cli)
