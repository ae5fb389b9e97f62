# Reply tracking: the reply table, the confirmation control sheets (GUI-free
# model, printed sheet, command-line tool) in the core library.
target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ReplyTable.h
  ${CMAKE_CURRENT_LIST_DIR}/AccountSetSchema.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountSetSchema.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlRow.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlRow.h
  ${CMAKE_CURRENT_LIST_DIR}/CurrencyAmounts.cpp ${CMAKE_CURRENT_LIST_DIR}/CurrencyAmounts.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlSummary.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlSummary.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlSheet.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlSheet.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlSheetLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlSheetLayout.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlReport.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlReport.h
  ${CMAKE_CURRENT_LIST_DIR}/ReplySaver.cpp ${CMAKE_CURRENT_LIST_DIR}/ReplySaver.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlCli.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlCli.h
  ${CMAKE_CURRENT_LIST_DIR}/CliArguments.cpp ${CMAKE_CURRENT_LIST_DIR}/CliArguments.h
)
# The two control-sheet windows and the Application operations that open them.
target_sources(tavo_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ControlSummaryPanel.cpp ${CMAKE_CURRENT_LIST_DIR}/ControlSummaryPanel.h
  ${CMAKE_CURRENT_LIST_DIR}/ReplyControlWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/ReplyControlWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/frmWLBack.cpp ${CMAKE_CURRENT_LIST_DIR}/frmWLBack.h
  ${CMAKE_CURRENT_LIST_DIR}/frmBankBack.cpp ${CMAKE_CURRENT_LIST_DIR}/frmBankBack.h
  ${CMAKE_SOURCE_DIR}/src/shell/ApplicationReplies.cpp
)
