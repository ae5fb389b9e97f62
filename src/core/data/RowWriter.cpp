#include "data/RowWriter.h"

#include "data/Database.h"
#include "data/RowEditBuffer.h"
#include "data/SqlStatement.h"

#include <QStringList>

RowWriter::RowWriter(Database &db, QString table, QList<FieldInfo> fields, QString keyColumn)
    : m_db(db), m_table(std::move(table)), m_fields(std::move(fields)), m_keyColumn(std::move(keyColumn))
{
}

Result<> RowWriter::stored(const QList<Value> &values, QVariantList *out, QString *signature)
{
    m_refused = -1;
    out->reserve(values.size() + 1);
    for (const Value &v : values) {
        Result<QVariant> s = RowEditBuffer::checkValue(m_fields, v.field, v.value);
        if (!s) {
            m_refused = v.field;
            return s.error();
        }
        *out << std::move(*s);
        // Two characters per field name it exactly, cheaper than digits.
        signature->append(QChar(char16_t(v.field & 0xffff))).append(QChar(char16_t(v.field >> 16)));
    }
    return {};
}

QString RowWriter::statementFor(const QString &signature, const QList<Value> &values, bool insert)
{
    const QString key = (insert ? u'i' : u'u') + signature;
    if (const auto it = m_statements.constFind(key); it != m_statements.cend())
        return it.value();
    QStringList columns;
    for (const Value &v : values)
        columns << SqlStatement::quoteIdentifier(m_fields.at(v.field).sourceName);
    const QString table = SqlStatement::quoteIdentifier(m_table);
    QString sql;
    if (insert && columns.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    } else if (insert) {
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, columns.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    } else {
        sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                  .arg(table, columns.join(QStringLiteral(" = ?, ")), SqlStatement::quoteIdentifier(m_keyColumn));
    }
    m_statements.insert(key, sql);
    return sql;
}

Result<qint64> RowWriter::insert(const QList<Value> &values)
{
    QVariantList params;
    QString signature;
    if (Result<> r = stored(values, &params, &signature); !r)
        return r.error();
    if (Result<> r = m_db.execute(statementFor(signature, values, true), params); !r)
        return r.error();
    return m_db.lastInsertedKey();
}

Result<bool> RowWriter::update(qint64 key, const QList<Value> &values)
{
    QVariantList params;
    QString signature;
    if (Result<> r = stored(values, &params, &signature); !r)
        return r.error();
    if (values.isEmpty())
        return true;
    params << key;
    if (Result<> r = m_db.execute(statementFor(signature, values, false), params); !r)
        return r.error();
    return m_db.recordsAffected() > 0;
}

Result<bool> RowWriter::remove(qint64 key)
{
    const Result<> r = m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                        .arg(SqlStatement::quoteIdentifier(m_table),
                                             SqlStatement::quoteIdentifier(m_keyColumn)),
                                    {key});
    if (!r)
        return r.error();
    return m_db.recordsAffected() > 0;
}
