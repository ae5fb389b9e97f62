#include "data/DataControl.h"

#include "data/Database.h"
#include "data/Recordset.h"

DbResult DataControl::refresh()
{
    m_columns.clear();
    m_rows.clear();
    DbResult r;
    const auto db = Database::open(m_databaseName, &r, Database::OpenMode::ReadOnly);
    if (!db)
        return r;
    Recordset rs = db->openRecordset(m_recordSource);
    if (!rs.isOpen())
        return rs.openResult();
    m_columns = rs.fields();
    m_rows = rs.takeRows();
    return {};
}
