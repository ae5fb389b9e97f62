#include "replies/AccountSetSchema.h"

#include "data/Database.h"
#include "data/Savepoint.h"
#include "replies/ReplyTable.h"

#include "AccountSetScripts.h"

namespace {

const QString SavepointName = QStringLiteral("reply_table");

bool hasTable(Database &db, const QString &name)
{
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {name});
    return rs.isOpen() && !rs.eof();
}

int userVersion(Database &db)
{
    Recordset rs = db.openRecordset(QStringLiteral("PRAGMA user_version"));
    return rs.isOpen() && !rs.eof() ? rs.value(0).toInt() : 0;
}

} // namespace

namespace AccountSetSchema {

bool hasReplyTable(Database &db)
{
    return db.isOpen() && hasTable(db, QString::fromLatin1(ReplyTable::Name));
}

Result<bool> ensureReplyTable(Database &db)
{
    if (!db.isOpen())
        return Failure{QStringLiteral("没有打开的帐套。"), DbError::DatabaseClosed};
    if (hasReplyTable(db))
        return false;
    if (db.isReadOnly())
        return Failure{QStringLiteral("帐套以只读方式打开，无法添加回函情况表。"), DbError::NotUpdatable};

    // Any failure below leaves the account set as it was.
    Database::Savepoint savepoint(db, SavepointName);
    Result<> r = savepoint.begun();
    if (r)
        r = db.executeScript(QByteArray(AccountSetScripts::Reply));
    // An account set without header texts shows the field names; it gets none.
    if (r && hasTable(db, QStringLiteral("FieldProperty")))
        r = db.executeScript(QByteArray(AccountSetScripts::ReplyCaptions));
    if (r && userVersion(db) < CurrentVersion)
        r = db.execute(QStringLiteral("PRAGMA user_version = %1").arg(CurrentVersion));
    if (r)
        r = savepoint.release();
    if (!r)
        return r.error();
    db.reloadSchema();
    return true;
}

} // namespace AccountSetSchema
