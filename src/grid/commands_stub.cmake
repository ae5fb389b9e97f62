# Stand-ins for the printing and export commands; each is replaced (file and
# fragment removed) when the real commands land.
target_sources(tavo_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GridCommands.h
  ${CMAKE_CURRENT_LIST_DIR}/GridPrintCommandsStub.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridExportCommandsStub.cpp
)
