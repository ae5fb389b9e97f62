target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RunSteps.cpp ${CMAKE_CURRENT_LIST_DIR}/RunSteps.h
)
