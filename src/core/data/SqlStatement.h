#pragma once

#include "data/DbError.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement, finalized when it goes out of scope. Internal
// to the database layer. A text holding more than one statement is refused, so
// nothing can be appended to a statement that is run.
class SqlStatement
{
public:
    SqlStatement(sqlite3 *db, const QString &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    const Result<> &prepareResult() const { return m_prepared; }
    sqlite3_stmt *handle() const { return m_stmt; }

    Result<> bind(const QVariantList &params);
    // One step: true with a row, false when done; *result tells about errors.
    bool next(Result<> *result);
    // Runs to the end, ignoring rows.
    Result<> run();
    // Ready to run again: rewound, parameters cleared.
    void reset();

    int columnCount() const;
    // The raw value of a column: null, qlonglong, double, QString or QByteArray.
    QVariant column(int index) const;

    // The error of the connection as a result (text and extended code).
    static Result<> lastError(sqlite3 *db);
    static Result<> errorFor(sqlite3 *db, int rc);
    static QString quoteIdentifier(const QString &name);
    // An engine failure in the program's words, the engine's text after them.
    static QString describe(int code, const QString &engineText);

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    Result<> m_prepared;
};
