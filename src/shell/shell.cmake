# Start-up, Application, the main window and its bar, the wait window, mdlCommon.
target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mdlCommon.cpp ${CMAKE_CURRENT_LIST_DIR}/mdlCommon.h
  ${CMAKE_CURRENT_LIST_DIR}/WaitWindowLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/WaitWindowLayout.h
  ${CMAKE_CURRENT_LIST_DIR}/WindowPlacement.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowPlacement.h
  ${CMAKE_CURRENT_LIST_DIR}/AccountSetFolder.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountSetFolder.h
)
target_sources(tavo_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Application.cpp ${CMAKE_CURRENT_LIST_DIR}/Application.h
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationLifecycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationHelp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationDataWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationLetters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BarTool.cpp ${CMAKE_CURRENT_LIST_DIR}/BarTool.h
  ${CMAKE_CURRENT_LIST_DIR}/BarBand.cpp ${CMAKE_CURRENT_LIST_DIR}/BarBand.h
  ${CMAKE_CURRENT_LIST_DIR}/BarLayer.cpp ${CMAKE_CURRENT_LIST_DIR}/BarLayer.h
  ${CMAKE_CURRENT_LIST_DIR}/BarLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/BarLayout.h
  ${CMAKE_CURRENT_LIST_DIR}/BarIcons.cpp ${CMAKE_CURRENT_LIST_DIR}/BarIcons.h
  ${CMAKE_CURRENT_LIST_DIR}/frmMain.cpp ${CMAKE_CURRENT_LIST_DIR}/frmMain.h
  ${CMAKE_CURRENT_LIST_DIR}/frmWaitWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/frmWaitWindow.h
)
