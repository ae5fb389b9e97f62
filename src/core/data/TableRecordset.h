#pragma once

#include "data/DbError.h"
#include "data/FieldInfo.h"
#include "data/RowEditBuffer.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

class Database;

// A table opened directly, for the save routines of the input windows: set
// the index "PrimaryKey", seek a key with "=", then edit, add, update or
// delete. A seek that finds nothing only sets noMatch(); it is not an error.
// Fields are addressed by their 0-based position in the table, or by name.
class TableRecordset
{
public:
    TableRecordset() = default;
    TableRecordset(TableRecordset &&) noexcept;
    TableRecordset &operator=(TableRecordset &&) noexcept;
    ~TableRecordset();

    bool isOpen() const { return m_open; }
    const Result<> &openResult() const { return m_openResult; }
    void close();
    QString tableName() const { return m_table; }
    // The INTEGER PRIMARY KEY field, or _rowid_ when the table has none.
    QString keyColumn() const { return m_keyColumn; }

    int fieldCount() const { return int(m_fields.size()); }
    const QList<FieldInfo> &fields() const { return m_fields; }
    const FieldInfo &field(int index) const;
    int fieldIndex(const QString &name) const;

    // Only "PrimaryKey" (any letter case), the index of the key field.
    Result<> setIndex(const QString &indexName);
    QString index() const { return m_index; }
    // comparison: "=", ">=", ">", "<=" or "<".
    Result<> seek(const QString &comparison, qint64 key);
    bool noMatch() const { return m_noMatch; }
    bool hasCurrent() const { return m_hasCurrent; }
    qint64 currentKey() const { return m_currentKey; }

    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    QString text(int index) const;
    QString text(const QString &name) const;

    Result<> edit();
    Result<> addNew();
    Result<> setValue(int index, const QVariant &value);
    Result<> setValue(const QString &name, const QVariant &value);
    Result<> update();
    void cancelUpdate();
    Result<> deleteRecord();
    bool isEditing() const { return m_editing; }
    // Key of the row last added or changed by update().
    qint64 lastModifiedKey() const { return m_lastModified; }

private:
    friend class Database;
    TableRecordset(std::shared_ptr<Database> db, const QString &tableName);
    Result<> loadRow(const QString &sql, const QVariantList &params);

    std::shared_ptr<Database> m_db;
    bool m_open = false;
    Result<> m_openResult;
    QString m_table;
    QList<FieldInfo> m_fields;
    QString m_keyColumn; // the INTEGER PRIMARY KEY field, or _rowid_
    QString m_index;

    bool m_noMatch = false;
    bool m_hasCurrent = false;
    qint64 m_currentKey = 0;
    QVariantList m_row;

    bool m_editing = false;
    bool m_adding = false;
    RowEditBuffer m_edit;
    qint64 m_lastModified = 0;
};
