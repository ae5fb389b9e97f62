#include "data/AccountSetShape.h"

#include "data/SqlStatement.h"

#include <QStringList>

#include <sqlite3.h>

namespace AccountSetShape {

namespace {

// An honest account set's longest value is a few kilobytes (a note of a few
// hundred characters); sheets and pictures are never stored in it. The bound
// leaves room for pasted oddities of megabytes and stops what no account set
// holds: a value of hundreds of megabytes made by a stored expression.
constexpr int MaxValueBytes = 32 << 20;
constexpr int MaxSqlBytes = 100'000;
constexpr int MaxColumns = 200;   // result columns of the widest join of our statements, with room
constexpr int MaxExprDepth = 100;
constexpr int MaxCompoundSelect = 20;
constexpr int MaxFunctionArgs = 16;
constexpr int MaxVdbeOps = 1'000'000;
// The engine's memory for all connections of the process together.
constexpr sqlite3_int64 SoftHeapBytes = 256LL << 20;
constexpr sqlite3_int64 HardHeapBytes = 768LL << 20;

QStringList queryColumn(sqlite3 *db, const QString &sql, Result<> *result)
{
    QStringList out;
    SqlStatement q(db, sql);
    if (!q.isValid()) {
        *result = q.prepareResult();
        return out;
    }
    while (q.next(result))
        out << q.column(0).toString();
    return out;
}

} // namespace

void limitConnection(sqlite3 *db)
{
    static const bool heapLimited = [] {
        sqlite3_soft_heap_limit64(SoftHeapBytes);
        sqlite3_hard_heap_limit64(HardHeapBytes);
        return true;
    }();
    Q_UNUSED(heapLimited);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, MaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, MaxSqlBytes);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, MaxColumns);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, MaxExprDepth);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, MaxCompoundSelect);
    sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, MaxFunctionArgs);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, MaxVdbeOps);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
}

Result<> checkSchema(sqlite3 *db)
{
    Result<> r;
    QStringList found;
    SqlStatement objects(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"));
    if (!objects.isValid())
        return objects.prepareResult();
    QStringList tables;
    QStringList indexes;
    while (objects.next(&r)) {
        const QString type = objects.column(0).toString();
        const QString name = objects.column(1).toString();
        const QString sql = objects.column(3).toString().simplified();
        if (type == QLatin1String("view"))
            found << QStringLiteral("视图 %1").arg(name);
        else if (type == QLatin1String("trigger"))
            found << QStringLiteral("触发器 %1").arg(name);
        else if (type == QLatin1String("table") && sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            found << QStringLiteral("虚拟表 %1").arg(name);
        else if (type == QLatin1String("table"))
            tables << name;
        else if (type == QLatin1String("index"))
            indexes << name;
    }
    if (!r)
        return r;
    for (const QString &table : tables) {
        // hidden: 2 and 3 are generated columns (virtual and stored).
        SqlStatement columns(db, QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?)"));
        if (!columns.isValid())
            return columns.prepareResult();
        if (Result<> b = columns.bind({table}); !b)
            return b;
        while (columns.next(&r))
            if (columns.column(1).toInt() != 0)
                found << QStringLiteral("生成列 %1.%2").arg(table, columns.column(0).toString());
        if (!r)
            return r;
    }
    for (const QString &index : indexes) {
        // cid -2: a column of the index that is an expression.
        SqlStatement parts(db, QStringLiteral("SELECT count(*) FROM pragma_index_xinfo(?) WHERE cid = -2"));
        if (!parts.isValid())
            return parts.prepareResult();
        if (Result<> b = parts.bind({index}); !b)
            return b;
        if (parts.next(&r) && parts.column(0).toInt() > 0)
            found << QStringLiteral("表达式索引 %1").arg(index);
        if (!r)
            return r;
    }
    if (found.isEmpty())
        return {};
    return Result<>::failure(found.join(QStringLiteral("、")), DbError::NotAccountSet);
}

Result<> checkIntegrity(sqlite3 *db)
{
    Result<> r;
    const QStringList problems = queryColumn(db, QStringLiteral("PRAGMA quick_check(10)"), &r);
    if (!r)
        return r;
    if (problems == QStringList{QStringLiteral("ok")})
        return {};
    return Result<>::failure(problems.join(QStringLiteral("；")), SQLITE_CORRUPT);
}

} // namespace AccountSetShape
