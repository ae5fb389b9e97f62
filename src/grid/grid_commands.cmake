target_sources(tavo_widgets PRIVATE ${CMAKE_CURRENT_LIST_DIR}/GridCommands.h)
