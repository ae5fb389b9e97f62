target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cMRUFileList.cpp ${CMAKE_CURRENT_LIST_DIR}/cMRUFileList.h
)
