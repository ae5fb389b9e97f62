# Printing: page layout, rendering and PDF files (GUI-free, core library);
# paper printing, the print and preview commands, the preview window and the
# page setup dialog (widgets).
target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PageLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/PageLayout.h
  ${CMAKE_CURRENT_LIST_DIR}/SheetRenderer.cpp ${CMAKE_CURRENT_LIST_DIR}/SheetRenderer.h
  ${CMAKE_CURRENT_LIST_DIR}/SheetPdfWriter.cpp ${CMAKE_CURRENT_LIST_DIR}/SheetPdfWriter.h
)
target_sources(tavo_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GridPrintCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SheetPrinter.cpp ${CMAKE_CURRENT_LIST_DIR}/SheetPrinter.h
  ${CMAKE_CURRENT_LIST_DIR}/PreviewWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/PreviewWidget.h
  ${CMAKE_CURRENT_LIST_DIR}/frmPreview.cpp ${CMAKE_CURRENT_LIST_DIR}/frmPreview.h
  ${CMAKE_CURRENT_LIST_DIR}/frmPageSetup.cpp ${CMAKE_CURRENT_LIST_DIR}/frmPageSetup.h
)
