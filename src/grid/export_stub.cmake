# Stand-in for the export command; removed with its source when export lands.
target_sources(tavo_widgets PRIVATE ${CMAKE_CURRENT_LIST_DIR}/GridExportCommandsStub.cpp)
