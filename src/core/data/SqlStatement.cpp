#include "data/SqlStatement.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

SqlStatement::SqlStatement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    if (!db) {
        m_prepared = Result<>::failure(QStringLiteral("数据库没有打开。"), DbError::DatabaseClosed);
        return;
    }
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        m_prepared = errorFor(db, rc);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return;
    }
    if (!m_stmt) {
        m_prepared = Result<>::failure(QStringLiteral("语句为空。"), DbError::InvalidArgument);
        return;
    }
    if (tail && *tail) {
        // Only blanks, comments and semicolons may follow.
        bool extra = false;
        const char *rest = tail;
        while (rest && *rest && !extra) {
            sqlite3_stmt *more = nullptr;
            const char *after = nullptr;
            const int restRc = sqlite3_prepare_v2(db, rest, -1, &more, &after);
            extra = restRc != SQLITE_OK || more != nullptr;
            sqlite3_finalize(more);
            if (after == rest)
                break;
            rest = after;
        }
        if (extra) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            m_prepared = Result<>::failure(QStringLiteral("语句结束后还有字符：一次只能执行一条语句。"),
                                           DbError::InvalidArgument);
        }
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_stmt);
}

Result<> SqlStatement::bind(const QVariantList &params)
{
    if (!m_stmt)
        return m_prepared;
    if (params.size() != sqlite3_bind_parameter_count(m_stmt))
        return Result<>::failure(QStringLiteral("参数的个数不对：语句需要 %1 个，给出了 %2 个。")
                                     .arg(sqlite3_bind_parameter_count(m_stmt))
                                     .arg(params.size()),
                                 DbError::InvalidArgument);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        const int index = i + 1;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(m_stmt, index, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::Short:
            case QMetaType::UShort:
                rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate:
                rc = sqlite3_bind_text(m_stmt, index, v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(),
                                       -1, SQLITE_TRANSIENT);
                break;
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text64(m_stmt, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return errorFor(m_db, rc);
    }
    return {};
}

bool SqlStatement::next(Result<> *result)
{
    if (!m_stmt) {
        *result = m_prepared;
        return false;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        *result = {};
        return true;
    }
    *result = rc == SQLITE_DONE ? Result<>() : errorFor(m_db, rc);
    return false;
}

Result<> SqlStatement::run()
{
    Result<> r;
    while (next(&r)) {
    }
    return r;
}

void SqlStatement::reset()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int SqlStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QVariant SqlStatement::column(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return static_cast<qlonglong>(sqlite3_column_int64(m_stmt, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, index);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, index));
        return QByteArray(data, sqlite3_column_bytes(m_stmt, index));
    }
    default:
        return {};
    }
}

QString SqlStatement::describe(int code, const QString &engineText)
{
    QString words;
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: words = QStringLiteral("帐套文件已损坏"); break;
    case SQLITE_NOMEM: words = QStringLiteral("内存不足"); break;
    case SQLITE_FULL: words = QStringLiteral("磁盘已满"); break;
    case SQLITE_READONLY: words = QStringLiteral("帐套文件只能读取，不能写入"); break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: words = QStringLiteral("帐套文件正被另一个程序使用"); break;
    case SQLITE_IOERR: words = QStringLiteral("读写帐套文件时出错"); break;
    case SQLITE_CANTOPEN: words = QStringLiteral("无法打开帐套文件"); break;
    case SQLITE_PERM:
    case SQLITE_AUTH: words = QStringLiteral("没有访问帐套文件的权限"); break;
    case SQLITE_TOOBIG: words = QStringLiteral("数据超出帐套允许的大小"); break;
    case SQLITE_CONSTRAINT: words = QStringLiteral("数据不符合帐套的规则"); break;
    case SQLITE_INTERRUPT: words = QStringLiteral("操作被中断"); break;
    case SQLITE_MISMATCH: words = QStringLiteral("数据类型不符"); break;
    case SQLITE_RANGE: words = QStringLiteral("参数个数不符"); break;
    default: words = QStringLiteral("数据库语句执行出错"); break;
    }
    // The engine's own words after ours, for whoever supports the user.
    return engineText.isEmpty() ? words : words + QStringLiteral("（SQLite：") + engineText + QStringLiteral("）");
}

Result<> SqlStatement::lastError(sqlite3 *db)
{
    if (!db)
        return Result<>::failure(QStringLiteral("数据库没有打开。"), DbError::DatabaseClosed);
    const int code = sqlite3_extended_errcode(db);
    return Result<>::failure(describe(code, QString::fromUtf8(sqlite3_errmsg(db))), code);
}

Result<> SqlStatement::errorFor(sqlite3 *db, int rc)
{
    if (db && sqlite3_errcode(db) != SQLITE_OK)
        return lastError(db);
    return Result<>::failure(describe(rc, QString::fromUtf8(sqlite3_errstr(rc))), rc);
}

QString SqlStatement::quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}
