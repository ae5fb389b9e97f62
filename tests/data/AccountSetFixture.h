#pragma once

#include "data/Database.h"
#include "data/Recordset.h"
#include "AccountSetScripts.h"
#include "TestSupport.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

// Account sets for the data tests: a real SQLite file made from the program's
// schema.sql and fixture scripts below tests/data/data/.
namespace AccountSetFixture {

// Runs an SQL script on the file at path (creating it); empty text on success.
inline QString runScript(const QString &path, const QString &script)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        const QString e = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return e;
    }
    char *err = nullptr;
    const int rc = sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &err);
    QString e;
    if (rc != SQLITE_OK)
        e = err ? QString::fromUtf8(err) : QStringLiteral("error %1").arg(rc);
    sqlite3_free(err);
    sqlite3_close(db);
    return e;
}

inline QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Runs the named fixtures ("engagement", "banks", ...) on path.
inline bool addFixtures(const QString &path, const QStringList &fixtures)
{
    for (const QString &name : fixtures) {
        const QString script = readText(TestSupport::testData(QStringLiteral("data/data/%1.sql").arg(name)));
        if (script.isEmpty()) {
            qWarning("fixture %s missing", qPrintable(name));
            return false;
        }
        if (const QString e = runScript(path, script); !e.isEmpty()) {
            qWarning("fixture %s: %s", qPrintable(name), qPrintable(e));
            return false;
        }
    }
    return true;
}

// The script the blank account set is built from: the first format's tables,
// the reply table and the bank items with their header texts and the trailing
// fields, the format number.
inline QString schemaScript()
{
    QString script;
    for (const char *file : {"resources/schema.sql", "resources/schema-reply.sql", "resources/schema-reply-captions.sql",
                             "resources/schema-bank-fields.sql", "resources/schema-bank-items.sql",
                             "resources/schema-bank-captions.sql"})
        script += readText(TestSupport::sourcePath(QString::fromLatin1(file))) + u'\n';
    return script + QStringLiteral("PRAGMA user_version = %1;\n").arg(AccountSetScripts::Version);
}

// Builds path from the schema and the named fixtures.
inline bool build(const QString &path, const QStringList &fixtures = {})
{
    QFile::remove(path);
    if (const QString e = runScript(path, schemaScript()); !e.isEmpty()) {
        qWarning("schema: %s", qPrintable(e));
        return false;
    }
    return addFixtures(path, fixtures);
}

// Builds path as the first release's blank account set made it (no reply
// table), with the named fixtures.
inline bool buildOlder(const QString &path, const QStringList &fixtures = {})
{
    QFile::remove(path);
    return addFixtures(path, QStringList{QStringLiteral("accountset-v1")} + fixtures);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows of a query on the file at path as SQLite itself reads it (read-only,
// beside any connection of ours), fields joined by "|", a null field as
// nullText; an error gives one row saying so.
inline QStringList fileRows(const QString &path, const QString &sql, const QString &nullText = QString())
{
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("<cannot open>")};
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        out << QStringLiteral("<error: %1>").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto *t = sqlite3_column_text(st, i);
                cells << (t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : nullText);
            }
            out << cells.join(u'|');
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Rows of a query on an open account set, fields joined by "|" as the
// record set presents them as text.
inline QStringList rows(Database &db, const QString &sql, const QVariantList &params = {})
{
    Recordset rs = db.openRecordset(sql, params);
    if (!rs.isOpen())
        qWarning("%s", qPrintable(rs.openResult().errorText()));
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i)
            cells << rs.text(i);
        out << cells.join(u'|');
    }
    return out;
}

} // namespace AccountSetFixture
