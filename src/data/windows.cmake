# The record-grid input windows and the base-information dialog: the GUI-free
# fill and write-back of a grid go to the core, the windows to the widgets.
target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RecordMarks.cpp ${CMAKE_CURRENT_LIST_DIR}/RecordMarks.h
  ${CMAKE_CURRENT_LIST_DIR}/RecordSaver.cpp ${CMAKE_CURRENT_LIST_DIR}/RecordSaver.h
  ${CMAKE_CURRENT_LIST_DIR}/TypedCells.cpp ${CMAKE_CURRENT_LIST_DIR}/TypedCells.h
  ${CMAKE_CURRENT_LIST_DIR}/RecordGridFill.cpp ${CMAKE_CURRENT_LIST_DIR}/RecordGridFill.h
)
target_sources(tavo_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frmBaseInfHZ.cpp ${CMAKE_CURRENT_LIST_DIR}/frmBaseInfHZ.h
)
target_sources(tavo_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RecordGridWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/RecordGridWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/RecordGridBankWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/RecordGridBankWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/frmRSEdit.cpp ${CMAKE_CURRENT_LIST_DIR}/frmRSEdit.h
  ${CMAKE_CURRENT_LIST_DIR}/frmWLInput.cpp ${CMAKE_CURRENT_LIST_DIR}/frmWLInput.h
  ${CMAKE_CURRENT_LIST_DIR}/frmBankSavingInput.cpp ${CMAKE_CURRENT_LIST_DIR}/frmBankSavingInput.h
  ${CMAKE_CURRENT_LIST_DIR}/frmBankLoadInput.cpp ${CMAKE_CURRENT_LIST_DIR}/frmBankLoadInput.h
)
