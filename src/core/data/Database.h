#pragma once

#include "data/DbError.h"
#include "data/Recordset.h"
#include "data/TableRecordset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

struct sqlite3;
class SqlStatement;

// The open account set: one SQLite connection to a .cfz file.
//
// Opened read/write and shared (rollback journal, so a closed account set is
// one file), with defensive mode on, untrusted schema, and triggers and views
// switched off: what a file stores can neither reach outside it nor change
// other tables behind a statement's back. A file that is not SQLite, or lacks
// one of the five tables Project, Client, ARAP, BankSaving and BankLoan, is
// refused at open and left as it was.
//
// Every operation reports through a Result; none shows a message.
class Database : public std::enable_shared_from_this<Database>
{
public:
    enum class OpenMode { ReadWrite, ReadOnly };
    class Savepoint; // data/Savepoint.h

    // The five tables an account set must hold.
    static const QStringList &requiredTables();

    // Opens an account set by path; a failure says why in the program's
    // words (the path included), with a code from DbError, SQLite or errno.
    static Result<std::shared_ptr<Database>> open(const QString &path, OpenMode mode = OpenMode::ReadWrite);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString name() const { return m_name; } // the path as given to open
    bool isOpen() const { return m_db != nullptr; }
    bool isReadOnly() const;
    void close();

    // Runs one action statement with bound parameters. Never stops the caller:
    // failure is only reported in the result.
    Result<> execute(const QString &sql, const QVariantList &params = {});
    // Runs every statement of a script the program itself carries (never
    // text from a file or a user: nothing is bound), in order, stopping at
    // the first failure.
    Result<> executeScript(const QByteArray &script);
    qint64 recordsAffected() const { return m_recordsAffected; }
    qint64 lastInsertedKey() const;

    // A record set of a SELECT with bound parameters; check isOpen()/openResult().
    Recordset openRecordset(const QString &sql, const QVariantList &params = {});
    // A table opened directly, for access by key.
    TableRecordset openTable(const QString &tableName);

    // The header texts kept in the account set for a table's field ("" when none),
    // and Caption, else Description, else the field name.
    QString fieldCaption(const QString &table, const QString &field) const;
    QString fieldDescription(const QString &table, const QString &field) const;
    QString headerText(const QString &table, const QString &field) const;

    // The table's name as stored ("client" -> "Client"), or "" when there is none.
    QString tableName(const QString &name) const;
    // Reads the table names and header texts again, after tables were added.
    void reloadSchema();

    sqlite3 *handle() const { return m_db; }

private:
    friend class Recordset;
    friend class TableRecordset;

    Database() = default;
    // The steps of open: the connection with its safety settings; the check
    // that the file is an account set; a WAL file back to a rollback journal.
    Result<> connect(OpenMode mode);
    Result<> checkAccountSet();
    Result<> leaveWal();

    // A statement prepared once per connection: the same text asked for again
    // gets the kept statement, rewound, instead of being compiled anew (a save
    // of many rows runs the same few statements thousands of times). The
    // caller rewinds it (reset) when done; a statement still in use elsewhere
    // is never handed out twice, the caller then gets one of its own. Invalid
    // statements are not kept.
    std::shared_ptr<SqlStatement> prepared(const QString &sql);
    Result<> loadTables();
    void loadFieldProperties();

    sqlite3 *m_db = nullptr;
    QString m_name;
    QHash<QString, std::shared_ptr<SqlStatement>> m_statements;
    qint64 m_recordsAffected = 0;
    QHash<QString, QString> m_tables;                         // lower-case name -> stored name
    QHash<QString, std::pair<QString, QString>> m_properties; // "table\nfield" lower-case -> caption, description
};
