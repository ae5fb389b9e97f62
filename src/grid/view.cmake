# The grid view, its clipboard and the shared grid commands of the windows.
# Clipboard text, entry rules and the edit history are GUI-free (core); the rest is widgets.
target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GridClipboard.cpp ${CMAKE_CURRENT_LIST_DIR}/GridClipboard.h
  ${CMAKE_CURRENT_LIST_DIR}/GridUndo.cpp ${CMAKE_CURRENT_LIST_DIR}/GridUndo.h
)
target_sources(tavo_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BannerWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/BannerWidget.h
  ${CMAKE_CURRENT_LIST_DIR}/GridDelegate.cpp ${CMAKE_CURRENT_LIST_DIR}/GridDelegate.h
  ${CMAKE_CURRENT_LIST_DIR}/GridPictures.qrc
  ${CMAKE_CURRENT_LIST_DIR}/GridView.cpp ${CMAKE_CURRENT_LIST_DIR}/GridView.h
  ${CMAKE_CURRENT_LIST_DIR}/GridViewCalendarPopup.cpp ${CMAKE_CURRENT_LIST_DIR}/GridViewCalendarPopup.h
  ${CMAKE_CURRENT_LIST_DIR}/GridViewDateEditor.cpp ${CMAKE_CURRENT_LIST_DIR}/GridViewDateEditor.h
  ${CMAKE_CURRENT_LIST_DIR}/GridViewHeader.cpp ${CMAKE_CURRENT_LIST_DIR}/GridViewHeader.h
  ${CMAKE_CURRENT_LIST_DIR}/GridViewPictures.cpp ${CMAKE_CURRENT_LIST_DIR}/GridViewPictures.h
  ${CMAKE_CURRENT_LIST_DIR}/GridViewTable.cpp ${CMAKE_CURRENT_LIST_DIR}/GridViewTable.h
  ${CMAKE_CURRENT_LIST_DIR}/GridViewTextEditor.cpp ${CMAKE_CURRENT_LIST_DIR}/GridViewTextEditor.h
  ${CMAKE_CURRENT_LIST_DIR}/SheetModel.cpp ${CMAKE_CURRENT_LIST_DIR}/SheetModel.h
  ${CMAKE_CURRENT_LIST_DIR}/mdlSpreadHelper.cpp ${CMAKE_CURRENT_LIST_DIR}/mdlSpreadHelper.h
)
