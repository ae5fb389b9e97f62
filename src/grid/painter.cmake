# The format tool bar's controller for the letter windows' template sheets.
target_sources(tavo_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cSpreadPainter.cpp ${CMAKE_CURRENT_LIST_DIR}/cSpreadPainter.h
)
