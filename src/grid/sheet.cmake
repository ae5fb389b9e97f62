# The sheet model and its files: GUI-free, in the core library.
target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NumberFormat.cpp ${CMAKE_CURRENT_LIST_DIR}/NumberFormat.h
  ${CMAKE_CURRENT_LIST_DIR}/Sheet.cpp ${CMAKE_CURRENT_LIST_DIR}/Sheet.h
  ${CMAKE_CURRENT_LIST_DIR}/SheetFile.cpp ${CMAKE_CURRENT_LIST_DIR}/SheetFile.h
  ${CMAKE_CURRENT_LIST_DIR}/SheetNotifier.h
  ${CMAKE_CURRENT_LIST_DIR}/SheetSettings.h
  ${CMAKE_CURRENT_LIST_DIR}/SheetStyle.cpp ${CMAKE_CURRENT_LIST_DIR}/SheetStyle.h
  ${CMAKE_CURRENT_LIST_DIR}/SheetTypes.h
)
