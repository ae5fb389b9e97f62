#include "data/RowEditBuffer.h"

#include "data/Database.h"
#include "data/FieldValues.h"
#include "data/SqlStatement.h"

void RowEditBuffer::begin(const QVariantList &row, int fieldCount)
{
    m_buffer = row.isEmpty() ? QVariantList(fieldCount) : row;
    m_stored = QVariantList(fieldCount);
    m_dirty = QList<bool>(fieldCount, false);
}

void RowEditBuffer::clear()
{
    m_buffer.clear();
    m_stored.clear();
    m_dirty.clear();
}

bool RowEditBuffer::hasChanges() const
{
    return m_dirty.contains(true);
}

Result<> RowEditBuffer::setValue(const QList<FieldInfo> &fields, int index, const QVariant &value, bool editing)
{
    if (!editing && index >= 0 && index < fields.size())
        return Result<>::failure(QStringLiteral("没有调用 Edit 或 AddNew 就更新了字段 '%1'。").arg(fields.at(index).name),
                                 DbError::UpdateWithoutEdit);
    const Result<QVariant> stored = checkValue(fields, index, value);
    if (!stored)
        return stored.error();
    m_stored[index] = *stored;
    m_buffer[index] = FieldValues::fromStored(*stored, fields.at(index).type);
    m_dirty[index] = true;
    return {};
}

Result<QVariant> RowEditBuffer::checkValue(const QList<FieldInfo> &fields, int index, const QVariant &value)
{
    if (index < 0 || index >= fields.size())
        return Failure{QStringLiteral("找不到字段（第 %1 个）。").arg(index + 1), DbError::ItemNotFound};
    const FieldInfo &f = fields.at(index);
    if (f.isKey)
        return Failure{QStringLiteral("字段 '%1' 由数据库自动编号，不能更新。").arg(f.name), DbError::FieldNotUpdatable};
    return FieldValues::toStored(f, value);
}

void RowEditBuffer::changes(const QList<FieldInfo> &fields, QStringList *columns, QVariantList *values) const
{
    for (int i = 0; i < fields.size() && i < m_dirty.size(); ++i) {
        if (!m_dirty.at(i))
            continue;
        *columns << SqlStatement::quoteIdentifier(fields.at(i).sourceName);
        *values << m_stored.at(i);
    }
}

Result<> RowEditBuffer::insertRow(Database &db, const QList<FieldInfo> &fields, const QString &table) const
{
    QStringList columns;
    QVariantList values;
    changes(fields, &columns, &values);
    const QString quotedTable = SqlStatement::quoteIdentifier(table);
    if (columns.isEmpty())
        return db.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable));
    const QStringList marks(columns.size(), QStringLiteral("?"));
    return db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quotedTable, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                      values);
}

Result<> RowEditBuffer::updateRow(Database &db, const QList<FieldInfo> &fields, const QString &table,
                                  const QString &keyColumn, qint64 key) const
{
    QStringList columns;
    QVariantList values;
    changes(fields, &columns, &values);
    QStringList sets;
    for (const QString &c : std::as_const(columns))
        sets << c + QStringLiteral(" = ?");
    values << key;
    return db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                          .arg(SqlStatement::quoteIdentifier(table), sets.join(QStringLiteral(", ")), keyColumn),
                      values);
}
