# The read-back check of written workbooks: unpacks them with minizip (the zip
# library libxlsxwriter itself uses).
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET GLOBAL minizip)
target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/export/XlsxCheck.cpp ${CMAKE_CURRENT_LIST_DIR}/export/XlsxCheck.h)
target_link_libraries(tavo_core PUBLIC PkgConfig::MINIZIP)
