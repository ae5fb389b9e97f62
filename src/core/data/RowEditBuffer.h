#pragma once

#include "data/DbError.h"
#include "data/FieldInfo.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Database;

// The row a record set is writing between edit/addNew and update: the values
// as the fields present them, the checked values to store, and which fields
// were set. Both kinds of record set keep one, so that a value is checked,
// kept and written the same way whichever of them the caller uses.
class RowEditBuffer
{
public:
    // Starts from the values of the current row (edit) or from nulls (an empty
    // row: addNew); nothing is set yet.
    void begin(const QVariantList &row, int fieldCount);
    void clear();

    QVariant value(int index) const { return m_buffer.value(index); }
    const QVariantList &values() const { return m_buffer; }
    bool hasChanges() const;

    // Checks the value against field `index` of `fields` and keeps it; fails
    // for a missing field, when not editing, or for the automatic key.
    Result<> setValue(const QList<FieldInfo> &fields, int index, const QVariant &value, bool editing);
    // The same check without a buffer: the value field `index` would store.
    static Result<QVariant> checkValue(const QList<FieldInfo> &fields, int index, const QVariant &value);

    // INSERT of the fields set so far (DEFAULT VALUES when none was set).
    Result<> insertRow(Database &db, const QList<FieldInfo> &fields, const QString &table) const;
    // UPDATE of the fields set so far in the row whose `keyColumn` (an SQL
    // expression: a quoted name or _rowid_) is `key`. Nothing to write is not
    // checked here: callers skip the update when !hasChanges().
    Result<> updateRow(Database &db, const QList<FieldInfo> &fields, const QString &table, const QString &keyColumn,
                       qint64 key) const;

private:
    // The quoted names and stored values of the fields set so far.
    void changes(const QList<FieldInfo> &fields, QStringList *columns, QVariantList *values) const;

    QVariantList m_buffer; // as presented
    QVariantList m_stored; // as written
    QList<bool> m_dirty;
};
