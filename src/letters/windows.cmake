# The letter windows: the window both kinds share and its two configurations.
target_sources(tavo_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LetterWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/LetterWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/frmWLPrint.cpp ${CMAKE_CURRENT_LIST_DIR}/frmWLPrint.h
  ${CMAKE_CURRENT_LIST_DIR}/frmBankPrint.cpp ${CMAKE_CURRENT_LIST_DIR}/frmBankPrint.h
)
