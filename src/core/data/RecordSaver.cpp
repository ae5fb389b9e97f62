#include "data/RecordSaver.h"

#include "data/Database.h"
#include "data/GridSavePass.h"
#include "data/RowWriter.h"
#include "data/TableRecordset.h"
#include "data/TypedCells.h"
#include "grid/Sheet.h"

#include <QDate>

namespace {

const QString SavepointName = QStringLiteral("record_save");

bool isFloating(int type)
{
    return type == FieldType::Double || type == FieldType::Single || type == FieldType::Currency;
}

} // namespace

RecordSaveRules RecordSaveRules::masterEditor(int lastRow, const QStringList &requiredFields)
{
    RecordSaveRules r;
    r.marks = RecordMarkStore::ItemData;
    r.hiddenColumns = HiddenColumns::NewRecordsFromItemData;
    r.values = Values::Text;
    r.lastRow = lastRow;
    r.requiredFields = requiredFields;
    return r;
}

RecordSaveRules RecordSaveRules::balances(int lastRow)
{
    RecordSaveRules r;
    r.marks = RecordMarkStore::RowHeader;
    r.hiddenColumns = HiddenColumns::NewRecordsFromItemData;
    r.values = Values::Typed;
    r.lastRow = lastRow;
    return r;
}

RecordSaveRules RecordSaveRules::bankLines(int lastRow)
{
    RecordSaveRules r;
    r.marks = RecordMarkStore::RowHeader;
    r.hiddenColumns = HiddenColumns::AlwaysFromCell;
    r.values = Values::Typed;
    r.lastRow = lastRow;
    return r;
}

RecordSaver::RecordSaver(std::shared_ptr<Database> db, QString tableName)
    : m_db(std::move(db)), m_tableName(std::move(tableName))
{
}

QString RecordSaver::missingValueText(const QString &header)
{
    return QStringLiteral("尚未输入[") + header + QStringLiteral("]");
}

namespace {

// A table of the account set as the record grids write it (RecordSaveRules).
class RecordTarget : public GridSaveTarget
{
public:
    RecordTarget(RowWriter &writer, const TableRecordset &table, const Sheet &sheet, const RecordSaveRules &rules)
        : m_writer(writer), m_table(table), m_rules(rules),
          m_lastColumn(qMin(sheet.columnCount(), table.fieldCount()))
    {
    }

    bool isMarked(const Sheet &sheet, int row) const override
    {
        return RecordMarks::isModified(sheet, row, m_rules.marks);
    }
    void clearMark(Sheet &sheet, int row) const override { RecordMarks::setModified(sheet, row, m_rules.marks, false); }
    bool addsUnmarkedRows() const override { return true; }

    RowWrite add(const Sheet &sheet, int row) override
    {
        RowWrite w = rowValues(sheet, row, true);
        if (w.result) {
            const Result<qint64> key = m_writer.insert(m_values);
            w.result = Result<>::from(key);
            if (key)
                w.newKey = *key;
            else
                w.col = cellOfRefusedValue();
        }
        return w;
    }

    RowWrite change(const Sheet &sheet, int row, qint64 key) override
    {
        RowWrite w = rowValues(sheet, row, false);
        if (w.result) {
            const Result<bool> found = m_writer.update(key, m_values);
            w.result = Result<>::from(found);
            if (!found)
                w.col = cellOfRefusedValue();
            // Gone by another path: nothing changed, and the row keeps its mark.
            w.counted = w.clearMark = found.valueOr(true);
        }
        return w;
    }

    RowWrite remove(qint64 key) override
    {
        RowWrite w;
        const Result<bool> found = m_writer.remove(key);
        w.result = Result<>::from(found);
        w.counted = found.valueOr(false); // a key no longer in the table is skipped
        return w;
    }

private:
    // The values of one row for the record being added or changed, in
    // m_values. A failure names the cell when the cell is the reason.
    RowWrite rowValues(const Sheet &sheet, int row, bool isNew)
    {
        RowWrite r;
        m_values.clear();
        for (int c = 2; c <= m_lastColumn; ++c) {
            const FieldInfo &field = m_table.field(c - 1);
            const QString text = sheet.cellText(c, row);
            QVariant value;
            if (sheet.isColumnHidden(c)) {
                if (m_rules.hiddenColumns == RecordSaveRules::HiddenColumns::NewRecordsFromItemData) {
                    if (!isNew)
                        continue;
                    value = sheet.columnItemData(c);
                } else if (m_rules.values == RecordSaveRules::Values::Typed && isFloating(field.type)) {
                    const std::optional<double> v = sheet.cellValue(c, row);
                    value = v ? QVariant(*v) : QVariant(text.trimmed().isEmpty() ? QVariant() : QVariant(text));
                } else {
                    value = text;
                }
            } else {
                if (text.isEmpty() && !m_rules.requiredFields.isEmpty()
                    && m_rules.requiredFields.contains(field.name, Qt::CaseInsensitive)) {
                    r.result = Result<>::failure(RecordSaver::missingValueText(sheet.columnHeaderText(c)));
                    r.col = c;
                    return r;
                }
                if (m_rules.values == RecordSaveRules::Values::Text) {
                    value = text;
                } else if (isFloating(field.type) || field.type == FieldType::Date) {
                    // An emptied cell clears the field. Anything but a number
                    // or a date that exists (2025-02-30 does not) stops the
                    // save at its cell, as in every grid: dropping it would
                    // lose what the user typed without a word.
                    QString refused;
                    if (field.type == FieldType::Date) {
                        const TypedCells::Read<QDate> d = TypedCells::date(sheet, c, row);
                        refused = d.error;
                        if (d.value)
                            value = *d.value;
                    } else {
                        const TypedCells::Read<double> n = TypedCells::number(sheet, c, row);
                        refused = n.error;
                        if (n.value)
                            value = *n.value;
                    }
                    if (!refused.isEmpty()) {
                        r.result = Result<>::failure(refused, DbError::ConversionError);
                        r.col = c;
                        return r;
                    }
                } else {
                    value = text;
                }
            }
            m_values.append({c - 1, value});
        }
        return r;
    }

    // The cell at fault when a value is refused (column c shows field c - 1).
    int cellOfRefusedValue() const
    {
        return m_writer.refusedField() >= 0 ? m_writer.refusedField() + 1 : 0;
    }

    RowWriter &m_writer;
    const TableRecordset &m_table;
    const RecordSaveRules &m_rules;
    const int m_lastColumn;
    QList<RowWriter::Value> m_values;
};

} // namespace

GridSaveResult RecordSaver::save(Sheet &sheet, const RecordSaveRules &rules)
{
    GridSaveResult out;
    if (!m_db || !m_db->isOpen()) {
        out.result = Result<>::failure(QStringLiteral("没有打开的帐套。"), DbError::DatabaseClosed);
        return out;
    }

    // The table's fields and key; the rows are written without reading them.
    const TableRecordset table = m_db->openTable(m_tableName);
    if (!table.isOpen()) {
        out.result = table.openResult();
        return out;
    }
    RowWriter writer(*m_db, table.tableName(), table.fields(), table.keyColumn());
    RecordTarget target(writer, table, sheet, rules);
    return runGridSave(*m_db, SavepointName, sheet, rules.lastRow, target);
}
