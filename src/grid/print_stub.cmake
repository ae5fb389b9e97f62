# Stand-in for the printing commands; removed with its source when printing lands.
target_sources(tavo_widgets PRIVATE ${CMAKE_CURRENT_LIST_DIR}/GridPrintCommandsStub.cpp)
