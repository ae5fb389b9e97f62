# Save-as and export: the GUI-free exporters in the core library, the "SaveAs"
# command (save dialog, messages) in the widgets library.
target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/export/ExcelExporter.cpp ${CMAKE_CURRENT_LIST_DIR}/export/ExcelExporter.h
  ${CMAKE_CURRENT_LIST_DIR}/export/ExportArea.cpp ${CMAKE_CURRENT_LIST_DIR}/export/ExportArea.h
  ${CMAKE_CURRENT_LIST_DIR}/export/ExportFile.cpp ${CMAKE_CURRENT_LIST_DIR}/export/ExportFile.h
  ${CMAKE_CURRENT_LIST_DIR}/export/HtmlExporter.cpp ${CMAKE_CURRENT_LIST_DIR}/export/HtmlExporter.h
  ${CMAKE_CURRENT_LIST_DIR}/export/Markup.cpp ${CMAKE_CURRENT_LIST_DIR}/export/Markup.h
  ${CMAKE_CURRENT_LIST_DIR}/export/SheetExporter.cpp ${CMAKE_CURRENT_LIST_DIR}/export/SheetExporter.h
  ${CMAKE_CURRENT_LIST_DIR}/export/TextExporter.cpp ${CMAKE_CURRENT_LIST_DIR}/export/TextExporter.h
  ${CMAKE_CURRENT_LIST_DIR}/export/XmlExporter.cpp ${CMAKE_CURRENT_LIST_DIR}/export/XmlExporter.h
)
target_sources(tavo_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GridExportCommands.cpp ${CMAKE_CURRENT_LIST_DIR}/GridExportCommands.h
)
