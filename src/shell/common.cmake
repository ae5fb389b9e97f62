target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AppPaths.cpp ${CMAKE_CURRENT_LIST_DIR}/AppPaths.h
  ${CMAKE_CURRENT_LIST_DIR}/AppIdentity.cpp ${CMAKE_CURRENT_LIST_DIR}/AppIdentity.h
  ${CMAKE_CURRENT_LIST_DIR}/Units.h
)
target_sources(tavo_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ChildWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp ${CMAKE_CURRENT_LIST_DIR}/Dialogs.h
  ${CMAKE_CURRENT_LIST_DIR}/ScriptedDialogs.cpp ${CMAKE_CURRENT_LIST_DIR}/ScriptedDialogs.h
  ${CMAKE_CURRENT_LIST_DIR}/mdlGlobalHZ.cpp ${CMAKE_CURRENT_LIST_DIR}/mdlGlobalHZ.h
)
