/*
 * refresh reloads the columns and rows of m_recordSource through a read-only connection to
 * m_databaseName. Both are cleared first, so a failed open or query leaves them empty.
 */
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
    m_rows.reserve(rs.recordCount());
    const int n = rs.fieldCount();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(rs.value(i));
        m_rows.append(std::move(row));
    }
    return {};
}
