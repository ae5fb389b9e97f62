#pragma once

#include "data/DbError.h"
#include "data/FieldInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class Database;

// Writes whole rows of one table by key, without reading them first: an
// INSERT, UPDATE or DELETE of the fields given, each checked the way a record
// set checks a value (FieldValues::toStored, never the automatic key). The
// statement for one set of fields is composed once and prepared once per
// connection, so writing many rows costs little more than SQLite's own work.
class RowWriter
{
public:
    struct Value
    {
        int field; // index into the table's fields
        QVariant value;
    };

    // keyColumn: the table's INTEGER PRIMARY KEY field, or _rowid_.
    RowWriter(Database &db, QString table, QList<FieldInfo> fields, QString keyColumn);

    // A new row: its key.
    Result<qint64> insert(const QList<Value> &values);
    // The row with this key: whether a row had it (nothing is written when
    // none has). Nothing to write succeeds without a statement.
    Result<bool> update(qint64 key, const QList<Value> &values);
    Result<bool> remove(qint64 key);

    // The field whose value the last insert or update refused; -1 when that
    // failure (or success) was no value's.
    int refusedField() const { return m_refused; }

private:
    Result<> stored(const QList<Value> &values, QVariantList *out, QString *signature);
    QString statementFor(const QString &signature, const QList<Value> &values, bool insert);

    Database &m_db;
    QString m_table;
    QList<FieldInfo> m_fields;
    QString m_keyColumn;
    QHash<QString, QString> m_statements; // "i" or "u" + field list -> SQL
    int m_refused = -1;
};
