#pragma once

#include "data/DbError.h"
#include "data/FieldInfo.h"
#include "data/FieldValues.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class Database;
class SqlStatement;

// Writes whole rows of one table by key, without reading them first: an
// INSERT, UPDATE or DELETE of the fields given. The values come checked
// (FieldValues::toStored / storedFromText, never the automatic key) and are
// bound by their type, text as UTF-8 kept in the row itself. The statement
// for one set of fields is composed and prepared once per writer and kept
// with its parameters, so writing many rows costs little more than SQLite's
// own work.
class RowWriter
{
public:
    // The checked values of one row, field by field, reused from row to row.
    class Row
    {
    public:
        void clear();
        void add(int field, const FieldValues::Stored &value);
        bool isEmpty() const { return m_fields.empty(); }
        const std::vector<int> &fields() const { return m_fields; }

    private:
        friend class RowWriter;
        struct Param
        {
            FieldValues::Stored::Kind kind;
            qint64 integer;  // Integer
            double real;     // Real
            qsizetype begin; // Text, Blob: the bytes in m_bytes
            qsizetype size;
        };
        std::vector<int> m_fields; // indexes into the table's fields
        std::vector<Param> m_params;
        QByteArray m_bytes;
    };

    // keyColumn: the table's INTEGER PRIMARY KEY field, or _rowid_.
    RowWriter(Database &db, QString table, QList<FieldInfo> fields, QString keyColumn);
    ~RowWriter();
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // A new row: its key.
    Result<qint64> insert(const Row &row);
    // The row with this key: whether a row had it (nothing is written when
    // none has). Nothing to write succeeds without a statement.
    Result<bool> update(qint64 key, const Row &row);
    Result<bool> remove(qint64 key);

private:
    struct Kept
    {
        bool insert;
        std::vector<int> fields;
        std::unique_ptr<SqlStatement> statement;
    };
    // The prepared statement for these fields, composed on first use.
    Result<SqlStatement *> statementFor(const std::vector<int> &fields, bool insert);
    // Binds the row's values from parameter 1 on, then runs it.
    Result<> run(SqlStatement &statement, const Row &row, const qint64 *key);

    Database &m_db;
    QString m_table;
    QList<FieldInfo> m_fields;
    QString m_keyColumn;
    std::vector<Kept> m_statements;
    std::size_t m_last = 0; // the statement of the previous row, tried first
};
