#include "data/RecordSaver.h"

#include "data/Database.h"
#include "data/GridSavePass.h"
#include "data/RowEditBuffer.h"
#include "data/RowWriter.h"
#include "data/TableRecordset.h"
#include "data/TypedCells.h"
#include "grid/NumberFormat.h"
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
        : m_writer(writer), m_table(table), m_rules(rules)
    {
        // What each column writes is settled once for the whole pass: the
        // columns neither hide nor change their fields while it runs.
        const int last = qMin(sheet.columnCount(), table.fieldCount());
        const bool typed = rules.values == RecordSaveRules::Values::Typed;
        for (int c = 2; c <= last; ++c) {
            const FieldInfo &field = table.field(c - 1);
            Column col{c, c - 1, Source::Text, false, field.isKey};
            if (sheet.isColumnHidden(c)) {
                if (rules.hiddenColumns == RecordSaveRules::HiddenColumns::NewRecordsFromItemData)
                    col.source = Source::ItemData;
                else if (typed && isFloating(field.type))
                    col.source = Source::NumberOrText;
            } else {
                col.required = !rules.requiredFields.isEmpty()
                               && rules.requiredFields.contains(field.name, Qt::CaseInsensitive);
                if (typed && isFloating(field.type))
                    col.source = Source::Number;
                else if (typed && field.type == FieldType::Date)
                    col.source = Source::Date;
            }
            m_columns.push_back(col);
        }
    }

    bool isMarked(const Sheet &sheet, int row) const override
    {
        if (m_rules.marks == RecordMarkStore::RowHeader) {
            // The row header is the row's first text, if it has one: read in place.
            const std::vector<SheetCellText> &texts = sheet.rowTexts(row);
            return !texts.empty() && texts.front().col == 0 && texts.front().text == QLatin1String("1");
        }
        return RecordMarks::isModified(sheet, row, m_rules.marks);
    }
    void clearMark(Sheet &sheet, int row) const override { RecordMarks::setModified(sheet, row, m_rules.marks, false); }
    bool addsUnmarkedRows() const override { return true; }

    RowWrite add(const Sheet &sheet, int row) override
    {
        RowWrite w = rowValues(sheet, row, true);
        if (w.result) {
            const Result<qint64> key = m_writer.insert(m_row);
            w.result = Result<>::from(key);
            if (key)
                w.newKey = *key;
        }
        return w;
    }

    RowWrite change(const Sheet &sheet, int row, qint64 key) override
    {
        RowWrite w = rowValues(sheet, row, false);
        if (w.result) {
            const Result<bool> found = m_writer.update(key, m_row);
            w.result = Result<>::from(found);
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
    // Where a column's value comes from.
    enum class Source : quint8 {
        Text,         // the cell's text, checked against the field's type
        Number,       // the cell's plain numeric value; anything else stops the save
        Date,         // the date the cell holds; anything else stops the save
        NumberOrText, // hidden: the numeric value, else the text
        ItemData,     // hidden: the column's item data, for new records only
    };
    struct Column
    {
        int col;
        int field; // column c shows field c - 1
        Source source;
        bool required;
        bool isKey; // the automatic key: never written
    };

    // The checked values of one row for the record being added or changed,
    // in m_row; the row's texts are read once, in column order. A failure
    // names the cell when the cell is the reason. A missing required value
    // or a cell that holds no number or date stops the row where it is
    // found; a value its field refuses stops it only once every cell has
    // been read, so that those come first.
    RowWrite rowValues(const Sheet &sheet, int row, bool isNew)
    {
        static const QString noText;
        RowWrite r;
        RowWrite refused; // the first value a field refused
        m_row.clear();
        const std::vector<SheetCellText> &texts = sheet.rowTexts(row);
        auto next = texts.cbegin();
        for (const Column &col : m_columns) {
            while (next != texts.cend() && next->col < col.col)
                ++next;
            const QString &text = next != texts.cend() && next->col == col.col ? next->text : noText;
            const FieldInfo &field = m_table.field(col.field);
            if (col.required && text.isEmpty()) {
                r.result = Result<>::failure(RecordSaver::missingValueText(sheet.columnHeaderText(col.col)));
                r.col = col.col;
                return r;
            }
            Result<FieldValues::Stored> value = FieldValues::Stored();
            switch (col.source) {
            case Source::ItemData:
                if (!isNew)
                    continue;
                value = storedVariant(field, sheet.columnItemData(col.col));
                break;
            case Source::NumberOrText:
                if (const std::optional<double> v = NumberFormat::parse(text))
                    value = FieldValues::storedFromNumber(field, *v);
                else if (!QStringView(text).trimmed().isEmpty())
                    value = FieldValues::storedFromText(field, text);
                break;
            case Source::Number: {
                // An emptied cell clears the field. Anything but a number
                // stops the save at its cell, as in every grid: dropping it
                // would lose what the user typed without a word.
                const TypedCells::Read<double> n = TypedCells::number(sheet, col.col, text);
                if (n.refused()) {
                    r.result = Result<>::failure(n.error, DbError::ConversionError);
                    r.col = col.col;
                    return r;
                }
                if (n.value)
                    value = FieldValues::storedFromNumber(field, *n.value);
                break;
            }
            case Source::Date: {
                // Likewise a date that exists (2025-02-30 does not).
                const TypedCells::Read<QDate> d = TypedCells::date(sheet, col.col, row);
                if (d.refused()) {
                    r.result = Result<>::failure(d.error, DbError::ConversionError);
                    r.col = col.col;
                    return r;
                }
                if (d.value)
                    value = storedVariant(field, *d.value);
                break;
            }
            case Source::Text:
                value = FieldValues::storedFromText(field, text);
                break;
            }
            if (col.isKey) // refused whatever its value, with the record sets' message
                value = RowEditBuffer::checkValue(m_table.fields(), col.field, QVariant()).error();
            if (!value) {
                if (refused.result) {
                    refused.result = Result<>(value.error());
                    refused.col = col.col;
                }
                continue;
            }
            m_row.add(col.field, *value);
        }
        return refused.result ? r : refused;
    }

    // A value that is no cell text, checked as a record set checks it.
    static Result<FieldValues::Stored> storedVariant(const FieldInfo &field, const QVariant &value)
    {
        const Result<QVariant> s = FieldValues::toStored(field, value);
        if (!s)
            return s.error();
        return FieldValues::Stored::fromVariant(*s);
    }

    RowWriter &m_writer;
    const TableRecordset &m_table;
    const RecordSaveRules &m_rules;
    std::vector<Column> m_columns;
    RowWriter::Row m_row;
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
