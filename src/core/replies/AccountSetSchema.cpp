#include "replies/AccountSetSchema.h"

#include "data/Database.h"
#include "data/Savepoint.h"
#include "replies/ReplyTable.h"

#include "AccountSetScripts.h"

namespace {

const QString SavepointName = QStringLiteral("reply_table");
const QString BankSavepointName = QStringLiteral("bank_items");
// The first table of items 3 to 14 and the first trailing field stand for
// their scripts: each script adds all of its part or nothing.
const QString FirstItemTable = QStringLiteral("BankClosed");

bool hasTable(Database &db, const QString &name)
{
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {name});
    return rs.isOpen() && !rs.eof();
}

bool hasColumn(Database &db, const QString &table, const QString &column)
{
    Recordset rs = db.openRecordset(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                                    {table, column});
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

bool hasSecondRequests(Database &db)
{
    return hasReplyTable(db)
           && hasColumn(db, QString::fromLatin1(ReplyTable::Name), QString::fromLatin1(ReplyTable::SecondDate));
}

static Result<> raiseVersion(Database &db)
{
    if (userVersion(db) >= CurrentVersion)
        return {};
    return db.execute(QStringLiteral("PRAGMA user_version = %1").arg(CurrentVersion));
}

Result<bool> ensureReplyTable(Database &db)
{
    if (!db.isOpen())
        return Failure{QStringLiteral("没有打开的帐套。"), DbError::DatabaseClosed};
    const bool needTable = !hasReplyTable(db);
    if (!needTable && hasSecondRequests(db))
        return false;
    if (db.isReadOnly())
        return Failure{QStringLiteral("帐套以只读方式打开，无法添加回函情况表。"), DbError::NotUpdatable};

    // Any failure below leaves the account set as it was. A reply table kept
    // from before the second requests gets their fields, every row kept.
    // An account set without header texts shows the field names; it gets none.
    const bool captions = hasTable(db, QStringLiteral("FieldProperty"));
    Database::Savepoint savepoint(db, SavepointName);
    Result<> r = savepoint.begun();
    if (r && needTable)
        r = db.executeScript(QByteArray(AccountSetScripts::Reply));
    if (r && needTable && captions)
        r = db.executeScript(QByteArray(AccountSetScripts::ReplyCaptions));
    if (r)
        r = db.executeScript(QByteArray(AccountSetScripts::ReplySecond));
    if (r && captions)
        r = db.executeScript(QByteArray(AccountSetScripts::ReplySecondCaptions));
    if (r && hasBankItems(db))
        r = raiseVersion(db);
    if (r)
        r = savepoint.release();
    if (!r)
        return r.error();
    db.reloadSchema();
    return true;
}

bool hasBankItems(Database &db)
{
    return db.isOpen() && hasTable(db, FirstItemTable);
}

Result<bool> ensureBankItems(Database &db)
{
    if (!db.isOpen())
        return Failure{QStringLiteral("没有打开的帐套。"), DbError::DatabaseClosed};
    const bool needFields = !hasColumn(db, QStringLiteral("BankSaving"), QStringLiteral("AccountType"));
    const bool needTables = !hasBankItems(db);
    if (!needFields && !needTables)
        return false;
    if (db.isReadOnly())
        return Failure{QStringLiteral("帐套以只读方式打开，无法添加银行询证函的其他事项。"), DbError::NotUpdatable};

    Database::Savepoint savepoint(db, BankSavepointName);
    Result<> r = savepoint.begun();
    if (r && needFields)
        r = db.executeScript(QByteArray(AccountSetScripts::BankFields));
    if (r && needTables)
        r = db.executeScript(QByteArray(AccountSetScripts::BankItems));
    if (r && hasTable(db, QStringLiteral("FieldProperty")))
        r = db.executeScript(QByteArray(AccountSetScripts::BankCaptions));
    if (r && hasReplyTable(db))
        r = raiseVersion(db);
    if (r)
        r = savepoint.release();
    if (!r)
        return r.error();
    db.reloadSchema();
    return true;
}

void bringUpToDate(Database &db)
{
    // Each part on its own: a failure of one leaves the other to be tried.
    (void)ensureReplyTable(db);
    (void)ensureBankItems(db);
}

} // namespace AccountSetSchema
