#include "data/Recordset.h"

#include <algorithm>

#include "data/Database.h"
#include "data/FieldValues.h"
#include "data/SqlStatement.h"

#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

namespace {

const FieldInfo &emptyField()
{
    static const FieldInfo none;
    return none;
}

QString utf8OrEmpty(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The one table all result columns come from, or "" when there is none.
QString singleSourceTable(sqlite3_stmt *stmt)
{
    const int n = sqlite3_column_count(stmt);
    if (n == 0)
        return {};
    QString table;
    QSet<QString> origins;
    for (int i = 0; i < n; ++i) {
        const QString t = utf8OrEmpty(sqlite3_column_table_name(stmt, i));
        const QString o = utf8OrEmpty(sqlite3_column_origin_name(stmt, i));
        const QString d = utf8OrEmpty(sqlite3_column_database_name(stmt, i));
        if (t.isEmpty() || o.isEmpty() || d != u"main")
            return {};
        if (i == 0)
            table = t;
        else if (t.compare(table, Qt::CaseInsensitive) != 0)
            return {};
        if (origins.contains(o.toLower()))
            return {};
        origins.insert(o.toLower());
    }
    return table;
}

// "SELECT <cols> ..." -> "SELECT "T"._rowid_, <cols> ...", for plain selects only.
QString withRowId(const QString &sql, const QString &table)
{
    static const QRegularExpression head(QStringLiteral(R"(^\s*select\s+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setQuantifier(QStringLiteral(R"(^(distinct|all)\b)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression grouping(QStringLiteral(R"(\b(group\s+by|union|intersect|except|having)\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(sql);
    if (!m.hasMatch())
        return {};
    const QString rest = sql.mid(m.capturedEnd());
    if (setQuantifier.match(rest).hasMatch() || grouping.match(rest).hasMatch())
        return {};
    return QStringLiteral("SELECT ") + SqlStatement::quoteIdentifier(table) + QStringLiteral("._rowid_, ") + rest;
}

int typeOfStorage(const QVariant &raw)
{
    switch (raw.typeId()) {
    case QMetaType::LongLong:
        return FieldType::Long;
    case QMetaType::Double:
        return FieldType::Double;
    case QMetaType::QByteArray:
        return FieldType::LongBinary;
    default:
        return FieldType::Text;
    }
}

} // namespace

Recordset::Recordset(std::shared_ptr<Database> db, const QString &sql, const QVariantList &params)
    : m_db(std::move(db))
{
    sqlite3 *h = m_db ? m_db->handle() : nullptr;
    SqlStatement plain(h, sql);
    if (!plain.isValid()) {
        m_openResult = plain.prepareResult();
        return;
    }

    // Rows of a single-table select carry their key, so that they can be changed.
    const QString table = singleSourceTable(plain.handle());
    std::unique_ptr<SqlStatement> keyed;
    if (!table.isEmpty()) {
        const QString rewritten = withRowId(sql, table);
        if (!rewritten.isEmpty()) {
            keyed = std::make_unique<SqlStatement>(h, rewritten);
            bool same = keyed->isValid() && keyed->columnCount() == plain.columnCount() + 1
                        && QString::fromUtf8(sqlite3_column_table_name(keyed->handle(), 0))
                                   .compare(table, Qt::CaseInsensitive) == 0;
            for (int i = 0; same && i < plain.columnCount(); ++i)
                same = utf8OrEmpty(sqlite3_column_origin_name(keyed->handle(), i + 1))
                       == utf8OrEmpty(sqlite3_column_origin_name(plain.handle(), i));
            if (!same)
                keyed.reset();
        }
    }
    SqlStatement &run = keyed ? *keyed : plain;
    const int offset = keyed ? 1 : 0;
    if (keyed)
        m_table = table;

    const int n = plain.columnCount();
    std::vector<bool> typed(size_t(n), true);
    for (int i = 0; i < n; ++i) {
        FieldInfo f;
        f.name = utf8OrEmpty(sqlite3_column_name(plain.handle(), i));
        f.tableName = utf8OrEmpty(sqlite3_column_table_name(plain.handle(), i));
        f.sourceName = utf8OrEmpty(sqlite3_column_origin_name(plain.handle(), i));
        f.declaredType = utf8OrEmpty(sqlite3_column_decltype(plain.handle(), i));
        FieldInfo::typeFromDeclaration(f.declaredType, &f.type, &f.size);
        typed[size_t(i)] = !f.declaredType.isEmpty();
        if (!f.tableName.isEmpty()) {
            int primaryKey = 0;
            int autoIncrement = 0;
            const char *declType = nullptr;
            if (sqlite3_table_column_metadata(h, "main", f.tableName.toUtf8().constData(),
                                              f.sourceName.toUtf8().constData(), &declType, nullptr, nullptr,
                                              &primaryKey, &autoIncrement)
                    == SQLITE_OK
                && primaryKey && declType && QByteArray(declType).compare("INTEGER", Qt::CaseInsensitive) == 0)
                f.isKey = true;
            f.caption = m_db->fieldCaption(f.tableName, f.sourceName);
            f.description = m_db->fieldDescription(f.tableName, f.sourceName);
        }
        m_fields.append(f);
    }

    m_openResult = run.bind(params);
    if (!m_openResult)
        return;
    std::vector<QVariantList> raw;
    Result<> step;
    while (run.next(&step)) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(run.column(i + offset));
        if (keyed)
            m_rowIds.push_back(run.column(0).toLongLong());
        raw.push_back(std::move(row));
    }
    if (!step) {
        m_openResult = step;
        m_rowIds.clear();
        m_table.clear();
        return;
    }
    // Expressions have no declared type: the first value that is not null tells it.
    for (int i = 0; i < n; ++i) {
        if (typed[size_t(i)])
            continue;
        for (const QVariantList &row : raw) {
            if (row.at(i).isValid()) {
                m_fields[i].type = typeOfStorage(row.at(i));
                m_fields[i].size = FieldInfo::defaultSize(m_fields[i].type);
                break;
            }
        }
    }
    // Only Yes/No and dates are presented otherwise than stored.
    std::vector<int> presented;
    for (int i = 0; i < n; ++i)
        if (m_fields.at(i).type == FieldType::Boolean || m_fields.at(i).type == FieldType::Date)
            presented.push_back(i);
    if (!presented.empty()) {
        for (QVariantList &row : raw) {
            for (const int i : presented)
                row[i] = FieldValues::fromStored(row.at(i), m_fields.at(i).type);
        }
    }
    m_rows = std::move(raw);
    m_open = true;
    m_pos = 0;
}

Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;
Recordset::~Recordset() = default;

std::vector<QVariantList> Recordset::takeRows()
{
    std::vector<QVariantList> rows = std::move(m_rows);
    m_rows.clear();
    m_rowIds.clear();
    m_pos = 0;
    return rows;
}

void Recordset::close()
{
    *this = Recordset();
}

bool Recordset::eof() const
{
    return m_pos >= int(m_rows.size());
}

bool Recordset::bof() const
{
    return m_rows.empty() || m_pos < 0;
}

void Recordset::moveNext()
{
    if (m_pos < int(m_rows.size()))
        ++m_pos;
}

void Recordset::movePrevious()
{
    if (m_pos >= 0)
        --m_pos;
}

void Recordset::moveFirst()
{
    m_pos = 0;
}

void Recordset::moveTo(int position)
{
    m_pos = std::clamp(position, -1, int(m_rows.size()));
}

void Recordset::moveLast()
{
    m_pos = m_rows.empty() ? 0 : int(m_rows.size()) - 1;
}

const FieldInfo &Recordset::field(int index) const
{
    if (index < 0 || index >= m_fields.size())
        return emptyField();
    return m_fields.at(index);
}

int Recordset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    const int dot = name.indexOf(u'.');
    if (dot > 0) {
        const QString table = name.left(dot);
        const QString field = name.mid(dot + 1);
        for (int i = 0; i < m_fields.size(); ++i) {
            const FieldInfo &f = m_fields.at(i);
            if (f.tableName.compare(table, Qt::CaseInsensitive) == 0
                && (f.sourceName.compare(field, Qt::CaseInsensitive) == 0
                    || f.name.compare(field, Qt::CaseInsensitive) == 0))
                return i;
        }
    }
    return -1;
}

Result<> Recordset::requireFields(const QStringList &names) const
{
    for (const QString &name : names)
        if (fieldIndex(name) < 0)
            return Result<>::failure(QStringLiteral("找不到字段 '%1'。").arg(name), DbError::ItemNotFound);
    return {};
}

QVariant Recordset::value(int index) const
{
    if (index < 0 || index >= m_fields.size())
        return {};
    if (m_editMode != EditMode::None)
        return m_edit.value(index);
    if (!hasCurrent())
        return {};
    return m_rows[size_t(m_pos)].at(index);
}

QVariant Recordset::value(const QString &name) const
{
    return value(fieldIndex(name));
}

QString Recordset::text(int index) const
{
    return FieldValues::toText(value(index));
}

QString Recordset::text(const QString &name) const
{
    return FieldValues::toText(value(name));
}

Result<> Recordset::edit()
{
    if (!isUpdatable())
        return Result<>::failure(QStringLiteral("不能更新：记录集是只读的。"), DbError::NotUpdatable);
    if (!hasCurrent())
        return Result<>::failure(QStringLiteral("无当前记录。"), DbError::NoCurrentRecord);
    m_editMode = EditMode::Edit;
    m_edit.begin(m_rows[size_t(m_pos)], int(m_fields.size()));
    return {};
}

Result<> Recordset::addNew()
{
    if (!isUpdatable())
        return Result<>::failure(QStringLiteral("不能更新：记录集是只读的。"), DbError::NotUpdatable);
    m_editMode = EditMode::AddNew;
    m_edit.begin({}, int(m_fields.size()));
    return {};
}

Result<> Recordset::setValue(int index, const QVariant &value)
{
    return m_edit.setValue(m_fields, index, value, m_editMode != EditMode::None);
}

Result<> Recordset::setValue(const QString &name, const QVariant &value)
{
    const int index = fieldIndex(name);
    if (index < 0)
        return Result<>::failure(QStringLiteral("找不到字段 '%1'。").arg(name), DbError::ItemNotFound);
    return setValue(index, value);
}

void Recordset::cancelUpdate()
{
    m_editMode = EditMode::None;
    m_edit.clear();
}

Result<> Recordset::update()
{
    if (m_editMode == EditMode::None)
        return Result<>::failure(QStringLiteral("没有调用 Edit 或 AddNew 就调用了 Update。"),
                                          DbError::UpdateWithoutEdit);
    if (!m_db || !m_db->isOpen())
        return Result<>::failure(QStringLiteral("数据库已经关闭。"), DbError::DatabaseClosed);

    if (m_editMode == EditMode::Edit) {
        if (m_edit.hasChanges()) {
            const Result<> r = m_edit.updateRow(*m_db, m_fields, m_table, QStringLiteral("_rowid_"),
                                                m_rowIds[size_t(m_pos)]);
            if (!r)
                return r; // the buffer stays, as after a failed update of the engine
            if (m_db->recordsAffected() == 0)
                return Result<>::failure(QStringLiteral("记录已被删除。"), DbError::RecordDeleted);
            m_rows[size_t(m_pos)] = m_edit.values();
        }
        cancelUpdate();
        return {};
    }

    // AddNew: insert, then read the row back (defaults and key included).
    const Result<> r = m_edit.insertRow(*m_db, m_fields, m_table);
    if (!r)
        return r;
    const qint64 rowId = m_db->lastInsertedKey();
    QStringList all;
    for (const FieldInfo &f : std::as_const(m_fields))
        all << SqlStatement::quoteIdentifier(f.sourceName);
    SqlStatement back(m_db->handle(), QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_ = ?")
                                          .arg(all.join(QStringLiteral(", ")), SqlStatement::quoteIdentifier(m_table)));
    QVariantList row = m_edit.values();
    Result<> step = back.bind({rowId});
    if (step && back.next(&step)) {
        for (int i = 0; i < m_fields.size(); ++i)
            row[i] = FieldValues::fromStored(back.column(i), m_fields.at(i).type);
    }
    const bool wasAtEnd = eof();
    m_rows.push_back(row);
    m_rowIds.push_back(rowId);
    if (wasAtEnd)
        m_pos = int(m_rows.size()); // still after the last row
    cancelUpdate();
    return {};
}
