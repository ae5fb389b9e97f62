#include "data/TableRecordset.h"

#include "data/Database.h"
#include "data/FieldValues.h"
#include "data/SqlStatement.h"

namespace {
const FieldInfo &emptyField()
{
    static const FieldInfo none;
    return none;
}
} // namespace

TableRecordset::TableRecordset(std::shared_ptr<Database> db, const QString &tableName)
    : m_db(std::move(db))
{
    const QString stored = m_db ? m_db->tableName(tableName) : QString();
    if (stored.isEmpty()) {
        m_openResult = Result<>::failure(QStringLiteral("找不到表 '%1'。").arg(tableName), DbError::TableNotFound);
        return;
    }
    m_table = stored;
    SqlStatement info(m_db->handle(), QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
    Result<> step = info.bind({stored});
    int keys = 0;
    QString integerKey;
    while (step && info.next(&step)) {
        FieldInfo f;
        f.name = info.column(0).toString();
        f.tableName = stored;
        f.sourceName = f.name;
        f.declaredType = info.column(1).toString();
        FieldInfo::typeFromDeclaration(f.declaredType, &f.type, &f.size);
        f.caption = m_db->fieldCaption(stored, f.name);
        f.description = m_db->fieldDescription(stored, f.name);
        if (info.column(2).toInt() > 0) {
            ++keys;
            if (f.declaredType.compare(u"INTEGER", Qt::CaseInsensitive) == 0)
                integerKey = f.name;
        }
        m_fields.append(f);
    }
    if (!step) {
        m_openResult = step;
        return;
    }
    if (keys == 1 && !integerKey.isEmpty()) {
        m_keyColumn = integerKey;
        m_fields[fieldIndex(integerKey)].isKey = true;
    } else {
        m_keyColumn = QStringLiteral("_rowid_");
    }
    m_open = true;
}

TableRecordset::TableRecordset(TableRecordset &&) noexcept = default;
TableRecordset &TableRecordset::operator=(TableRecordset &&) noexcept = default;
TableRecordset::~TableRecordset() = default;

void TableRecordset::close()
{
    *this = TableRecordset();
}

const FieldInfo &TableRecordset::field(int index) const
{
    if (index < 0 || index >= m_fields.size())
        return emptyField();
    return m_fields.at(index);
}

int TableRecordset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Result<> TableRecordset::setIndex(const QString &indexName)
{
    if (!m_open)
        return m_openResult;
    if (indexName.compare(u"PrimaryKey", Qt::CaseInsensitive) != 0)
        return Result<>::failure(QStringLiteral("'%1' 不是表 '%2' 的索引。").arg(indexName, m_table),
                                          DbError::IndexNotFound);
    m_index = QStringLiteral("PrimaryKey");
    return {};
}

Result<> TableRecordset::loadRow(const QString &sql, const QVariantList &params)
{
    const std::shared_ptr<SqlStatement> statement = m_db->prepared(sql);
    SqlStatement &q = *statement;
    if (!q.isValid())
        return q.prepareResult();
    // Rewound whichever way this ends, so the kept statement holds no lock.
    struct Rewind
    {
        SqlStatement &q;
        ~Rewind() { q.reset(); }
    } rewind{q};
    Result<> r = q.bind(params);
    if (!r)
        return r;
    if (q.next(&r)) {
        m_currentKey = q.column(0).toLongLong();
        m_row.clear();
        for (int i = 0; i < m_fields.size(); ++i)
            m_row.append(FieldValues::fromStored(q.column(i + 1), m_fields.at(i).type));
        m_hasCurrent = true;
        m_noMatch = false;
        return {};
    }
    if (!r)
        return r;
    m_hasCurrent = false;
    m_noMatch = true;
    m_row.clear();
    return {};
}

Result<> TableRecordset::seek(const QString &comparison, qint64 key)
{
    if (!m_open)
        return m_openResult;
    if (!m_db->isOpen())
        return Result<>::failure(QStringLiteral("数据库已经关闭。"), DbError::DatabaseClosed);
    if (m_index.isEmpty())
        return Result<>::failure(QStringLiteral("表 '%1' 没有设置当前索引，不能查找。").arg(m_table),
                                          DbError::NoCurrentIndex);
    const QString op = comparison.trimmed();
    QString order;
    if (op == u"=" || op == u">=" || op == u">")
        order = QStringLiteral("ASC");
    else if (op == u"<=" || op == u"<")
        order = QStringLiteral("DESC");
    else
        return Result<>::failure(QStringLiteral("无效的比较运算符 '%1'。").arg(comparison),
                                          DbError::InvalidArgument);
    cancelUpdate();
    const QString key_ = SqlStatement::quoteIdentifier(m_keyColumn);
    const QString sql = QStringLiteral("SELECT %1, * FROM %2 WHERE %1 %3 ? ORDER BY %1 %4 LIMIT 1")
                            .arg(key_, SqlStatement::quoteIdentifier(m_table), op, order);
    return loadRow(sql, {key});
}

QVariant TableRecordset::value(int index) const
{
    if (index < 0 || index >= m_fields.size())
        return {};
    if (m_editing)
        return m_edit.value(index);
    return m_hasCurrent ? m_row.value(index) : QVariant();
}

QVariant TableRecordset::value(const QString &name) const
{
    return value(fieldIndex(name));
}

QString TableRecordset::text(int index) const
{
    return FieldValues::toText(value(index));
}

QString TableRecordset::text(const QString &name) const
{
    return FieldValues::toText(value(name));
}

Result<> TableRecordset::edit()
{
    if (!m_open)
        return m_openResult;
    if (!m_hasCurrent)
        return Result<>::failure(QStringLiteral("无当前记录。"), DbError::NoCurrentRecord);
    m_editing = true;
    m_adding = false;
    m_edit.begin(m_row, int(m_fields.size()));
    return {};
}

Result<> TableRecordset::addNew()
{
    if (!m_open)
        return m_openResult;
    m_editing = true;
    m_adding = true;
    m_edit.begin({}, int(m_fields.size()));
    return {};
}

Result<> TableRecordset::setValue(int index, const QVariant &value)
{
    return m_edit.setValue(m_fields, index, value, m_editing);
}

Result<> TableRecordset::setValue(const QString &name, const QVariant &value)
{
    const int index = fieldIndex(name);
    if (index < 0)
        return Result<>::failure(QStringLiteral("找不到字段 '%1'。").arg(name), DbError::ItemNotFound);
    return setValue(index, value);
}

void TableRecordset::cancelUpdate()
{
    m_editing = false;
    m_adding = false;
    m_edit.clear();
}

Result<> TableRecordset::update()
{
    if (!m_editing)
        return Result<>::failure(QStringLiteral("没有调用 Edit 或 AddNew 就调用了 Update。"),
                                          DbError::UpdateWithoutEdit);
    if (!m_db->isOpen())
        return Result<>::failure(QStringLiteral("数据库已经关闭。"), DbError::DatabaseClosed);
    if (m_adding) {
        const Result<> r = m_edit.insertRow(*m_db, m_fields, m_table);
        if (!r)
            return r;
        m_lastModified = m_db->lastInsertedKey();
        cancelUpdate(); // the current row stays what it was before addNew
        return {};
    }
    if (m_edit.hasChanges()) {
        const Result<> r = m_edit.updateRow(*m_db, m_fields, m_table, SqlStatement::quoteIdentifier(m_keyColumn),
                                            m_currentKey);
        if (!r)
            return r;
        if (m_db->recordsAffected() == 0) {
            cancelUpdate();
            m_hasCurrent = false;
            return Result<>::failure(QStringLiteral("记录已被删除。"), DbError::RecordDeleted);
        }
        m_row = m_edit.values();
    }
    m_lastModified = m_currentKey;
    cancelUpdate();
    return {};
}

Result<> TableRecordset::deleteRecord()
{
    if (!m_open)
        return m_openResult;
    if (!m_hasCurrent)
        return Result<>::failure(QStringLiteral("无当前记录。"), DbError::NoCurrentRecord);
    cancelUpdate();
    const Result<> r = m_db->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                         .arg(SqlStatement::quoteIdentifier(m_table),
                                              SqlStatement::quoteIdentifier(m_keyColumn)),
                                     {m_currentKey});
    if (!r)
        return r;
    m_hasCurrent = false;
    m_row.clear();
    return {};
}
