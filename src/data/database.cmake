target_sources(tavo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DbResult.h
  ${CMAKE_CURRENT_LIST_DIR}/FieldInfo.cpp ${CMAKE_CURRENT_LIST_DIR}/FieldInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/FieldValues.cpp ${CMAKE_CURRENT_LIST_DIR}/FieldValues.h
  ${CMAKE_CURRENT_LIST_DIR}/SqlStatement.cpp ${CMAKE_CURRENT_LIST_DIR}/SqlStatement.h
  ${CMAKE_CURRENT_LIST_DIR}/Database.cpp ${CMAKE_CURRENT_LIST_DIR}/Database.h
  ${CMAKE_CURRENT_LIST_DIR}/AccountSetShape.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountSetShape.h
  ${CMAKE_CURRENT_LIST_DIR}/AccountSetLock.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountSetLock.h
  ${CMAKE_CURRENT_LIST_DIR}/Recordset.cpp ${CMAKE_CURRENT_LIST_DIR}/Recordset.h
  ${CMAKE_CURRENT_LIST_DIR}/TableRecordset.cpp ${CMAKE_CURRENT_LIST_DIR}/TableRecordset.h
  ${CMAKE_CURRENT_LIST_DIR}/DataControl.cpp ${CMAKE_CURRENT_LIST_DIR}/DataControl.h
  ${CMAKE_CURRENT_LIST_DIR}/Statements.h
  ${CMAKE_CURRENT_LIST_DIR}/AccountSetFiles.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountSetFiles.h
)
