#include "data/RowWriter.h"

#include "data/Database.h"
#include "data/SqlStatement.h"

#include <QStringList>

#include <sqlite3.h>

using Kind = FieldValues::Stored::Kind;

void RowWriter::Row::clear()
{
    m_fields.clear();
    m_params.clear();
    m_bytes.resize(0); // keeps its capacity for the next row
}

namespace {

// Appends text as UTF-8, byte for byte what QString::toUtf8 gives (a lone
// surrogate becomes '?'), without a QByteArray of its own.
void appendUtf8(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + 3 * text.size()); // the most UTF-8 one UTF-16 unit takes
    auto *dst = reinterpret_cast<uchar *>(out.data() + start);
    const char16_t *src = text.utf16();
    const char16_t *const end = src + text.size();
    while (src < end) {
        const char16_t u = *src++;
        if (u < 0x80) {
            *dst++ = uchar(u);
        } else if (u < 0x800) {
            *dst++ = uchar(0xc0 | (u >> 6));
            *dst++ = uchar(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && src < end && QChar::isLowSurrogate(*src)) {
            const char32_t c = QChar::surrogateToUcs4(u, *src++);
            *dst++ = uchar(0xf0 | (c >> 18));
            *dst++ = uchar(0x80 | ((c >> 12) & 0x3f));
            *dst++ = uchar(0x80 | ((c >> 6) & 0x3f));
            *dst++ = uchar(0x80 | (c & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            *dst++ = '?';
        } else {
            *dst++ = uchar(0xe0 | (u >> 12));
            *dst++ = uchar(0x80 | ((u >> 6) & 0x3f));
            *dst++ = uchar(0x80 | (u & 0x3f));
        }
    }
    out.resize(reinterpret_cast<char *>(dst) - out.constData());
}

} // namespace

void RowWriter::Row::add(int field, const FieldValues::Stored &value)
{
    m_fields.push_back(field);
    Param p{value.kind, value.integer, value.real, m_bytes.size(), 0};
    if (value.kind == Kind::Text)
        appendUtf8(m_bytes, value.text);
    else if (value.kind == Kind::Blob)
        m_bytes.append(value.blob);
    p.size = m_bytes.size() - p.begin;
    m_params.push_back(p);
}

RowWriter::RowWriter(Database &db, QString table, QList<FieldInfo> fields, QString keyColumn)
    : m_db(db), m_table(std::move(table)), m_fields(std::move(fields)), m_keyColumn(std::move(keyColumn))
{
}

RowWriter::~RowWriter() = default;

Result<SqlStatement *> RowWriter::statementFor(const std::vector<int> &fields, bool insert)
{
    // Rows of one grid nearly always write the same fields.
    if (m_last < m_statements.size() && m_statements[m_last].insert == insert && m_statements[m_last].fields == fields)
        return m_statements[m_last].statement.get();
    for (std::size_t i = 0; i < m_statements.size(); ++i) {
        if (m_statements[i].insert == insert && m_statements[i].fields == fields) {
            m_last = i;
            return m_statements[i].statement.get();
        }
    }
    QStringList columns;
    for (int f : fields)
        columns << SqlStatement::quoteIdentifier(m_fields.at(f).sourceName);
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
    auto statement = std::make_unique<SqlStatement>(m_db.handle(), sql);
    if (!statement->isValid())
        return statement->prepareResult().error();
    m_statements.push_back({insert, fields, std::move(statement)});
    m_last = m_statements.size() - 1;
    return m_statements.back().statement.get();
}

Result<> RowWriter::run(SqlStatement &statement, const Row &row, const qint64 *key)
{
    sqlite3 *db = m_db.handle();
    sqlite3_stmt *st = statement.handle();
    // The texts stay in the row until the statement has run: SQLite takes
    // them without a copy.
    const char *bytes = row.m_bytes.constData(); // never null, also when empty
    int index = 0;
    int rc = SQLITE_OK;
    for (const Row::Param &p : row.m_params) {
        ++index;
        switch (p.kind) {
        case Kind::Null:
            rc = sqlite3_bind_null(st, index);
            break;
        case Kind::Integer:
            rc = sqlite3_bind_int64(st, index, p.integer);
            break;
        case Kind::Real:
            rc = sqlite3_bind_double(st, index, p.real);
            break;
        case Kind::Text:
            rc = sqlite3_bind_text64(st, index, bytes + p.begin, sqlite3_uint64(p.size), SQLITE_STATIC, SQLITE_UTF8);
            break;
        case Kind::Blob:
            rc = sqlite3_bind_blob64(st, index, bytes + p.begin, sqlite3_uint64(p.size), SQLITE_STATIC);
            break;
        }
        if (rc != SQLITE_OK)
            return SqlStatement::errorFor(db, rc);
    }
    if (key && (rc = sqlite3_bind_int64(st, index + 1, *key)) != SQLITE_OK)
        return SqlStatement::errorFor(db, rc);
    const Result<> r = statement.run();
    sqlite3_reset(st);
    return r;
}

Result<qint64> RowWriter::insert(const Row &row)
{
    const Result<SqlStatement *> statement = statementFor(row.m_fields, true);
    if (!statement)
        return statement.error();
    if (Result<> r = run(**statement, row, nullptr); !r)
        return r.error();
    return qint64(sqlite3_last_insert_rowid(m_db.handle()));
}

Result<bool> RowWriter::update(qint64 key, const Row &row)
{
    if (row.isEmpty())
        return true;
    const Result<SqlStatement *> statement = statementFor(row.m_fields, false);
    if (!statement)
        return statement.error();
    if (Result<> r = run(**statement, row, &key); !r)
        return r.error();
    return sqlite3_changes64(m_db.handle()) > 0;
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
