#include "replies/AccountSetSchema.h"

#include "data/Database.h"
#include "data/Savepoint.h"
#include "replies/ReplyTable.h"

namespace {

const QString SavepointName = QStringLiteral("reply_table");

// The same texts as in the blank template's script, so an account set brought
// up to date holds exactly the table a new one starts with.
const char CreateReply[] = R"(CREATE TABLE Reply (
  ReplyID      INTEGER PRIMARY KEY AUTOINCREMENT,
  Kind         SMALLINT NOT NULL DEFAULT 0,
  LetterID     INTEGER NOT NULL,
  LetterNo     TEXT(10)  COLLATE NOCASE,
  ClientName   TEXT(100) COLLATE NOCASE,
  SendDate     DATE,
  SendMethod   TEXT(20)  COLLATE NOCASE,
  TrackingNo   TEXT(50)  COLLATE NOCASE,
  Replied      BOOLEAN NOT NULL DEFAULT 0,
  ReplyDate    DATE,
  ReplyMethod  TEXT(20)  COLLATE NOCASE,
  Agreed       BOOLEAN NOT NULL DEFAULT 0,
  Confirmed1   DOUBLE,
  Confirmed2   DOUBLE,
  DiffReason   TEXT(255) COLLATE NOCASE,
  AltProcedure TEXT(255) COLLATE NOCASE,
  Conclusion   TEXT(100) COLLATE NOCASE,
  Preparer     TEXT(50)  COLLATE NOCASE,
  Reviewer     TEXT(50)  COLLATE NOCASE,
  Note         TEXT(200) COLLATE NOCASE
))";

const char CreateReplyIndex[] = "CREATE UNIQUE INDEX Reply_Letter ON Reply (Kind, LetterID)";

// Header texts; an existing row of the same table and field is kept.
const char InsertCaptions[] = R"(INSERT OR IGNORE INTO FieldProperty (TableName, FieldName, Caption, Description) VALUES
  ('Reply', 'ReplyID',      '序号',           NULL),
  ('Reply', 'Kind',         '函证类别',       '0 往来函证，1 银行函证'),
  ('Reply', 'LetterID',     '询证函',         '往来函证：往来余额的序号；银行函证：银行的编号'),
  ('Reply', 'LetterNo',     '发函编号',       '保存时的发函编号'),
  ('Reply', 'ClientName',   '被询证单位',     '保存时的单位名称'),
  ('Reply', 'SendDate',     '发函日期',       NULL),
  ('Reply', 'SendMethod',   '发函方式',       '邮寄、快递、亲自送达、电子函证，或自行输入'),
  ('Reply', 'TrackingNo',   '快递单号',       NULL),
  ('Reply', 'Replied',      '是否回函',       NULL),
  ('Reply', 'ReplyDate',    '回函日期',       NULL),
  ('Reply', 'ReplyMethod',  '回函方式',       NULL),
  ('Reply', 'Agreed',       '回函相符',       '回函确认全部相符：确认金额即帐面金额'),
  ('Reply', 'Confirmed1',   '回函确认金额一', '往来函证：确认的应收款数；银行函证：确认的存款余额'),
  ('Reply', 'Confirmed2',   '回函确认金额二', '往来函证：确认的应付款数；银行函证：确认的借款余额'),
  ('Reply', 'DiffReason',   '差异原因及调节', NULL),
  ('Reply', 'AltProcedure', '替代程序',       '未回函或回函不符时执行的替代程序'),
  ('Reply', 'Conclusion',   '结论',           NULL),
  ('Reply', 'Preparer',     '经办人',         NULL),
  ('Reply', 'Reviewer',     '复核人',         NULL),
  ('Reply', 'Note',         '备注',           NULL))";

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

const QStringList &replyTableStatements()
{
    static const QStringList statements{QString::fromUtf8(CreateReply), QString::fromUtf8(CreateReplyIndex)};
    return statements;
}

bool hasReplyTable(Database &db)
{
    return db.isOpen() && hasTable(db, QString::fromLatin1(ReplyTable::Name));
}

Result<> ensureReplyTable(Database &db, bool *created)
{
    if (created)
        *created = false;
    if (!db.isOpen())
        return Result<>::failure(QStringLiteral("没有打开的帐套。"), DbError::DatabaseClosed);
    if (hasReplyTable(db))
        return {};
    if (db.isReadOnly())
        return Result<>::failure(QStringLiteral("帐套以只读方式打开，无法添加回函情况表。"), DbError::NotUpdatable);

    // Any failure below leaves the account set as it was.
    Database::Savepoint savepoint(db, SavepointName);
    if (!savepoint.begun())
        return savepoint.begun();
    for (const QString &statement : replyTableStatements())
        if (Result<> r = db.execute(statement); !r)
            return r;
    // An account set without header texts shows the field names; it gets none.
    if (hasTable(db, QStringLiteral("FieldProperty")))
        if (Result<> r = db.execute(QString::fromUtf8(InsertCaptions)); !r)
            return r;
    if (userVersion(db) < CurrentVersion)
        if (Result<> r = db.execute(QStringLiteral("PRAGMA user_version = %1").arg(CurrentVersion)); !r)
            return r;
    if (Result<> r = savepoint.release(); !r)
        return r;
    db.reloadSchema();
    if (created)
        *created = true;
    return {};
}

} // namespace AccountSetSchema
