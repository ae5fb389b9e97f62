#include "data/DataControl.h"

#include "data/Database.h"
#include "data/Recordset.h"

Result<> DataControl::refresh()
{
    m_columns.clear();
    m_rows.clear();
    const Result<std::shared_ptr<Database>> db = Database::open(m_databaseName, Database::OpenMode::ReadOnly);
    if (!db)
        return db.error();
    Recordset rs = (*db)->openRecordset(m_recordSource, m_parameters);
    if (!rs.isOpen())
        return rs.openResult();
    m_columns = rs.fields();
    m_rows = rs.takeRows();
    return {};
}
