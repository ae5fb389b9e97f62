#pragma once

#include "data/DbError.h"
#include "data/FieldInfo.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <vector>

// What an input window's grid is filled from: the account set's file name and
// a record source (a SELECT). refresh() opens the file read-only (the window's
// own connection beside the program's), runs the record source and keeps one
// column per field (name, type code, size, header text) and one row per record
// with the values as the field types present them (Yes/No as bool, numbers,
// dates as QDate, text, null as an invalid QVariant).
class DataControl
{
public:
    void setDatabaseName(const QString &path) { m_databaseName = path; }
    QString databaseName() const { return m_databaseName; }
    // The parameters are bound to the record source's "?" in order.
    void setRecordSource(const QString &sql, const QVariantList &parameters = {})
    {
        m_recordSource = sql;
        m_parameters = parameters;
    }
    QString recordSource() const { return m_recordSource; }

    // On failure the columns and rows are empty and the result says why.
    Result<> refresh();

    const QList<FieldInfo> &columns() const { return m_columns; }
    const std::vector<QVariantList> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }

private:
    QString m_databaseName;
    QString m_recordSource;
    QVariantList m_parameters;
    QList<FieldInfo> m_columns;
    std::vector<QVariantList> m_rows;
};
