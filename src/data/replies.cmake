# Reply tracking: the reply table, the confirmation control sheets (GUI-free
# model, printed sheet, command-line tool) in the core library.
target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ReplyTable.h
  ${CMAKE_CURRENT_LIST_DIR}/AccountSetSchema.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountSetSchema.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlRow.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlRow.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlSummary.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlSummary.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlSheet.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlSheet.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlSheetLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlSheetLayout.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlReport.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlReport.h
  ${CMAKE_CURRENT_LIST_DIR}/ReplySaver.cpp ${CMAKE_CURRENT_LIST_DIR}/ReplySaver.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlCli.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlCli.h
)
