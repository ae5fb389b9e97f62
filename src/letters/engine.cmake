# The merge engine and the letter and envelope runs: GUI-free, in the core library.
target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LetterKind.h
  ${CMAKE_CURRENT_LIST_DIR}/LetterValues.cpp ${CMAKE_CURRENT_LIST_DIR}/LetterValues.h
  ${CMAKE_CURRENT_LIST_DIR}/MergeMap.cpp ${CMAKE_CURRENT_LIST_DIR}/MergeMap.h
  ${CMAKE_CURRENT_LIST_DIR}/MergeMaps.cpp ${CMAKE_CURRENT_LIST_DIR}/MergeMaps.h
  ${CMAKE_CURRENT_LIST_DIR}/RecordFields.cpp ${CMAKE_CURRENT_LIST_DIR}/RecordFields.h
  ${CMAKE_CURRENT_LIST_DIR}/EngagementValues.cpp ${CMAKE_CURRENT_LIST_DIR}/EngagementValues.h
  ${CMAKE_CURRENT_LIST_DIR}/TemplateBlock.cpp ${CMAKE_CURRENT_LIST_DIR}/TemplateBlock.h
  ${CMAKE_CURRENT_LIST_DIR}/LetterRun.cpp ${CMAKE_CURRENT_LIST_DIR}/LetterRun.h
  ${CMAKE_CURRENT_LIST_DIR}/EnvelopeRun.cpp ${CMAKE_CURRENT_LIST_DIR}/EnvelopeRun.h
  ${CMAKE_CURRENT_LIST_DIR}/LetterTemplates.cpp ${CMAKE_CURRENT_LIST_DIR}/LetterTemplates.h
)
target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TemplateBuilder.cpp ${CMAKE_CURRENT_LIST_DIR}/TemplateBuilder.h
)
