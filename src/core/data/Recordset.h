#pragma once

#include "data/DbError.h"
#include "data/FieldInfo.h"
#include "data/RowEditBuffer.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

class Database;

// The rows of one SELECT, read when it is opened (a snapshot): move through
// them, count them, read fields by name or position. Names are matched
// without regard to case, and "Table.Field" names the field of that table
// when a join returns two fields of the same name; a plain name gives the
// first field of that name.
//
// A record set whose fields all come from one table (such as
// "Select * from Project") can also change its current row (edit) or add one
// (addNew), then update.
class Recordset
{
public:
    enum class EditMode { None, Edit, AddNew };

    Recordset() = default;
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;
    ~Recordset();

    bool isOpen() const { return m_open; }
    const Result<> &openResult() const { return m_openResult; }
    void close();

    // Position. eof() is true after the last row and in an empty record set.
    bool eof() const;
    bool bof() const;
    void moveNext();
    void movePrevious();
    void moveFirst();
    void moveLast();
    // To the row at position (0-based); past the last row is eof().
    void moveTo(int position);
    int recordCount() const { return int(m_rows.size()); }
    // Hands the rows over without copying them; the record set is then empty.
    std::vector<QVariantList> takeRows();
    int absolutePosition() const { return hasCurrent() ? m_pos : -1; } // 0-based

    // Fields.
    int fieldCount() const { return int(m_fields.size()); }
    const QList<FieldInfo> &fields() const { return m_fields; }
    const FieldInfo &field(int index) const;
    int fieldIndex(const QString &name) const; // -1 when there is none
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // Fails naming the first field that the record set does not have.
    Result<> requireFields(const QStringList &names) const;

    // Values of the current row (during edit/addNew: the values being written).
    // Null, a missing field or no current row give an invalid QVariant.
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    // The value as letters print it (FieldValues::toText): null -> "", 12.5, 12000.5, 2003.
    QString text(int index) const;
    QString text(const QString &name) const;

    // Changing rows.
    bool isUpdatable() const { return !m_table.isEmpty(); }
    QString sourceTable() const { return m_table; }
    EditMode editMode() const { return m_editMode; }
    Result<> edit();
    Result<> addNew();
    Result<> setValue(int index, const QVariant &value);
    Result<> setValue(const QString &name, const QVariant &value);
    Result<> update();
    void cancelUpdate();

private:
    friend class Database;
    Recordset(std::shared_ptr<Database> db, const QString &sql, const QVariantList &params);
    bool hasCurrent() const { return m_pos >= 0 && m_pos < int(m_rows.size()); }

    std::shared_ptr<Database> m_db;
    bool m_open = false;
    Result<> m_openResult;
    QList<FieldInfo> m_fields;
    std::vector<QVariantList> m_rows; // values as the field types present them
    std::vector<qint64> m_rowIds;     // keys of the rows when updatable
    int m_pos = 0;                    // -1: before the first row; size: after the last

    QString m_table; // the one source table when updatable
    EditMode m_editMode = EditMode::None;
    RowEditBuffer m_edit;             // the row being written
};
