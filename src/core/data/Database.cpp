#include "data/Database.h"

#include "data/AccountSetShape.h"
#include "data/Recordset.h"
#include "data/SqlStatement.h"
#include "data/TableRecordset.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <mutex>

#include <sqlite3.h>

namespace {

QString propertyKey(const QString &table, const QString &field)
{
    return table.toLower() + u'\n' + field.toLower();
}

// The open error in the program's words; the engine's own text is kept for
// the cases without one.
Result<> openError(const QString &path, sqlite3 *db, int rc)
{
    const int primary = rc & 0xff;
    const QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int number = db ? sqlite3_extended_errcode(db) : rc;
    switch (primary) {
    case SQLITE_NOTADB:
        return Result<>::failure(QStringLiteral("文件 '%1' 不是帐套数据库（无法识别的数据库格式）。").arg(path),
                                 DbError::NotAccountSet);
    case SQLITE_CORRUPT:
        return Result<>::failure(QStringLiteral("帐套文件 '%1' 已损坏，无法打开。").arg(path), DbError::Damaged);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Result<>::failure(QStringLiteral("帐套文件 '%1' 正被其他程序使用，无法打开。").arg(path), number);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Result<>::failure(QStringLiteral("无法打开帐套文件 '%1'（%2）。").arg(path, engine), number);
    default:
        return Result<>::failure(QStringLiteral("打开帐套文件 '%1' 时出错：%2").arg(path, SqlStatement::describe(number, engine)), number);
    }
}

// A file in WAL mode (bytes 18 and 19 of its header are 2) with no write-ahead
// log beside it: nobody is writing it, and it can be read without the log.
bool isWalWithoutLog(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 2 && header.at(19) == 2
           && !QFileInfo::exists(path + QStringLiteral("-wal"));
}

} // namespace

const QStringList &Database::requiredTables()
{
    static const QStringList tables{QStringLiteral("Project"), QStringLiteral("Client"), QStringLiteral("ARAP"),
                                    QStringLiteral("BankSaving"), QStringLiteral("BankLoan")};
    return tables;
}

namespace {

// What a file was like when it last passed the integrity check in this
// process: its size and time of change, and those of a write-ahead log
// beside it. The check reads every page; a window's grid opens its own
// connection for every refresh, and reading a large account set through
// again each time (some 0.2 s per 100 MB) made every refresh wait on it. A
// file changed since (by this program's own saves too) is checked again.
struct SoundFile
{
    QString path;
    qint64 size = -1;
    QDateTime changed;
    qint64 logSize = -1;
    QDateTime logChanged;
    friend bool operator==(const SoundFile &, const SoundFile &) = default;
};

SoundFile stateOf(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo log(path + QStringLiteral("-wal"));
    return {file.absoluteFilePath(), file.size(), file.lastModified(), log.exists() ? log.size() : -1,
            log.exists() ? log.lastModified() : QDateTime()};
}

std::mutex soundLock;
SoundFile lastSound;

} // namespace

Result<std::shared_ptr<Database>> Database::open(const QString &path, OpenMode mode)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return Failure{QStringLiteral("找不到帐套文件 '%1'。").arg(path), DbError::FileNotFound};
    if (!info.isFile())
        return Failure{QStringLiteral("'%1' 不是文件。").arg(path), DbError::NotAccountSet};

    std::shared_ptr<Database> db(new Database);
    db->m_name = path;
    Result<> r = db->connect(mode);
    if (r)
        r = db->checkAccountSet();
    if (r && mode == OpenMode::ReadWrite && !sqlite3_db_readonly(db->m_db, "main"))
        r = db->leaveWal();
    if (!r)
        return r.error();
    db->loadFieldProperties();
    return db;
}

Result<> Database::connect(OpenMode mode)
{
    int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX
                | SQLITE_OPEN_PRIVATECACHE;
    QByteArray target = QFile::encodeName(m_name);
    if (mode == OpenMode::ReadOnly && isWalWithoutLog(m_name)) {
        // Read as it is: a read-only connection to a WAL file would create the
        // -wal and -shm files beside it and could not remove them again.
        flags |= SQLITE_OPEN_URI;
        target = "file:" + QUrl::toPercentEncoding(QFileInfo(m_name).absoluteFilePath(), "/") + "?immutable=1";
    }
    const int rc = sqlite3_open_v2(target.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const Result<> failed = openError(m_name, m_db, rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        return failed;
    }
    sqlite3_extended_result_codes(m_db, 1);
    AccountSetShape::limitConnection(m_db);
    // Before anything reads the schema: a hostile file's views and triggers stay inside it.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // An account set has neither triggers nor views: ones a file brings could
    // change other tables behind a statement's back or run without end.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_busy_timeout(m_db, 5000);
    return {};
}

Result<> Database::checkAccountSet()
{
    const QString &path = m_name;
    // Reading the schema is the first read of the file: a file that is not
    // SQLite fails here, and nothing has been written to it.
    if (const Result<> listed = loadTables(); !listed)
        return openError(path, m_db, listed.errorCode());
    QStringList missing;
    for (const QString &table : requiredTables())
        if (!m_tables.contains(table.toLower()))
            missing << table;
    if (!missing.isEmpty())
        return Result<>::failure(QStringLiteral("文件 '%1' 不是帐套数据库：找不到表 %2。")
                                     .arg(path, missing.join(QStringLiteral("、"))),
                                 DbError::NotAccountSet);

    if (const Result<> shape = AccountSetShape::checkSchema(m_db); !shape)
        return Result<>::failure(shape.errorCode() == DbError::NotAccountSet
                                     ? QStringLiteral("文件 '%1' 不是帐套数据库：其中有帐套不会有的内容（%2）。")
                                           .arg(path, shape.errorText())
                                     : QStringLiteral("无法读取帐套文件 '%1' 的结构：%2").arg(path, shape.errorText()),
                                 DbError::NotAccountSet);
    const SoundFile now = stateOf(path);
    {
        const std::lock_guard<std::mutex> held(soundLock);
        if (now == lastSound)
            return {};
    }
    if (const Result<> sound = AccountSetShape::checkIntegrity(m_db); !sound)
        return Result<>::failure(QStringLiteral("帐套文件 '%1' 已损坏，不能使用（%2）。").arg(path, sound.errorText()),
                                 DbError::Damaged);
    const std::lock_guard<std::mutex> held(soundLock);
    lastSound = now;
    return {};
}

Result<> Database::leaveWal()
{
    // A file written in WAL mode by another tool goes back to a rollback
    // journal, so that a closed account set is one file again. The question
    // is finished before the switch: the engine refuses to change the journal
    // while a statement is still running.
    bool wal = false;
    {
        SqlStatement journal(m_db, QStringLiteral("PRAGMA journal_mode"));
        Result<> step;
        wal = journal.next(&step) && journal.column(0).toString().compare(u"wal", Qt::CaseInsensitive) == 0;
    }
    if (!wal)
        return {};
    SqlStatement back(m_db, QStringLiteral("PRAGMA journal_mode = DELETE"));
    Result<> step;
    if (back.next(&step) && back.column(0).toString().compare(u"delete", Qt::CaseInsensitive) == 0)
        return {};
    return Result<>::failure(QStringLiteral("帐套文件 '%1' 正被另一个程序使用，无法打开（%2）。")
                                 .arg(m_name, step.ok() ? QStringLiteral("journal_mode") : step.errorText()),
                             DbError::Busy);
}

Database::~Database()
{
    close();
}

bool Database::isReadOnly() const
{
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

void Database::close()
{
    if (!m_db)
        return;
    m_statements.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

Result<> Database::loadTables()
{
    SqlStatement list(m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    if (!list.isValid())
        return list.prepareResult();
    QHash<QString, QString> tables;
    Result<> step;
    while (list.next(&step)) {
        const QString name = list.column(0).toString();
        tables.insert(name.toLower(), name);
    }
    if (step)
        m_tables = tables;
    return step;
}

void Database::reloadSchema()
{
    if (!m_db)
        return;
    loadTables();
    loadFieldProperties();
}

Result<> Database::executeScript(const QByteArray &script)
{
    m_recordsAffected = 0;
    if (!m_db)
        return SqlStatement::lastError(m_db);
    const char *next = script.constData();
    const char *const end = next + script.size();
    while (next < end) {
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        int rc = sqlite3_prepare_v2(m_db, next, int(end - next), &statement, &tail);
        if (rc != SQLITE_OK)
            return SqlStatement::errorFor(m_db, rc);
        next = tail;
        if (!statement) // only white space or a comment was left
            continue;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        const Result<> stepped = rc == SQLITE_DONE ? Result<>() : SqlStatement::errorFor(m_db, rc);
        sqlite3_finalize(statement);
        if (!stepped)
            return stepped;
    }
    return {};
}

Result<> Database::execute(const QString &sql, const QVariantList &params)
{
    m_recordsAffected = 0;
    const std::shared_ptr<SqlStatement> statement = prepared(sql);
    if (!statement->isValid())
        return statement->prepareResult();
    Result<> r = statement->bind(params);
    if (r)
        r = statement->run();
    if (r)
        m_recordsAffected = sqlite3_changes64(m_db);
    statement->reset();
    return r;
}

std::shared_ptr<SqlStatement> Database::prepared(const QString &sql)
{
    // Enough for every statement the program repeats; one-off texts (a
    // savepoint name, a compaction target) would otherwise pile up.
    constexpr int MaxKept = 64;
    if (const auto it = m_statements.constFind(sql); it != m_statements.cend() && it.value().use_count() == 1)
        return it.value();
    auto statement = std::make_shared<SqlStatement>(m_db, sql);
    if (!statement->isValid() || m_statements.contains(sql))
        return statement;
    if (m_statements.size() >= MaxKept) {
        for (auto it = m_statements.begin(); it != m_statements.end();)
            it = it.value().use_count() == 1 ? m_statements.erase(it) : std::next(it);
    }
    m_statements.insert(sql, statement);
    return statement;
}

qint64 Database::lastInsertedKey() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

Recordset Database::openRecordset(const QString &sql, const QVariantList &params)
{
    return Recordset(shared_from_this(), sql, params);
}

TableRecordset Database::openTable(const QString &tableName)
{
    return TableRecordset(shared_from_this(), tableName);
}

QString Database::tableName(const QString &name) const
{
    return m_tables.value(name.toLower());
}

QString Database::fieldCaption(const QString &table, const QString &field) const
{
    return m_properties.value(propertyKey(table, field)).first;
}

QString Database::fieldDescription(const QString &table, const QString &field) const
{
    return m_properties.value(propertyKey(table, field)).second;
}

QString Database::headerText(const QString &table, const QString &field) const
{
    const auto p = m_properties.value(propertyKey(table, field));
    if (!p.first.isEmpty())
        return p.first;
    if (!p.second.isEmpty())
        return p.second;
    return field;
}

void Database::loadFieldProperties()
{
    m_properties.clear();
    if (!m_tables.contains(QStringLiteral("fieldproperty")))
        return; // an account set without header texts shows the field names
    SqlStatement q(m_db, QStringLiteral("SELECT TableName, FieldName, Caption, Description FROM FieldProperty"));
    Result<> step;
    while (q.next(&step))
        m_properties.insert(propertyKey(q.column(0).toString(), q.column(1).toString()),
                            {q.column(2).toString(), q.column(3).toString()});
}
