target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RowEditBuffer.cpp ${CMAKE_CURRENT_LIST_DIR}/RowEditBuffer.h
  ${CMAKE_CURRENT_LIST_DIR}/RowWriter.cpp ${CMAKE_CURRENT_LIST_DIR}/RowWriter.h
)
