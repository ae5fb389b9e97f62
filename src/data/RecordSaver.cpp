#include "data/RecordSaver.h"

#include "data/Database.h"
#include "data/RowWriter.h"
#include "data/TableRecordset.h"
#include "data/TypedCells.h"
#include "grid/Sheet.h"

#include <QDate>

#include <vector>

namespace {

const QString SavepointName = QStringLiteral("record_save");

// What a written row leaves behind once the pass has been committed.
struct Written
{
    int row;
    qint64 newKey; // the key of a row that was added, else 0
};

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

QString RecordSaver::notANumberText(const QString &header, const QString &text)
{
    return TypedCells::notANumberText(header, text);
}

QString RecordSaver::notADateText(const QString &header, const QString &text)
{
    return TypedCells::notADateText(header, text);
}

RecordSaveResult RecordSaver::save(Sheet &sheet, const RecordSaveRules &rules)
{
    RecordSaveResult out;
    if (!m_db || !m_db->isOpen()) {
        out.result = DbResult::failure(QStringLiteral("没有打开的帐套。"), DbError::DatabaseClosed);
        return out;
    }

    // The table's fields and key; the rows are written without reading them.
    const TableRecordset table = m_db->openTable(m_tableName);
    if (!table.isOpen()) {
        out.result = table.openResult();
        return out;
    }
    RowWriter writer(*m_db, table.tableName(), table.fields(), table.keyColumn());

    if (DbResult r = m_db->execute(QStringLiteral("SAVEPOINT ") + SavepointName); !r) {
        out.result = r;
        return out;
    }

    const int lastRow = qMin(rules.lastRow, sheet.rowCount());
    const int lastColumn = qMin(sheet.columnCount(), table.fieldCount());
    std::vector<Written> written;
    QList<RowWriter::Value> values;

    // The values of one row for the record being added or changed. A failure
    // names the cell when the cell is the reason.
    auto rowValues = [&](int row, bool isNew) -> RecordSaveResult {
        RecordSaveResult r;
        values.clear();
        for (int c = 2; c <= lastColumn; ++c) {
            const FieldInfo &field = table.field(c - 1);
            const QString text = sheet.cellText(c, row);
            QVariant value;
            if (sheet.isColumnHidden(c)) {
                if (rules.hiddenColumns == RecordSaveRules::HiddenColumns::NewRecordsFromItemData) {
                    if (!isNew)
                        continue;
                    value = sheet.columnItemData(c);
                } else if (rules.values == RecordSaveRules::Values::Typed && isFloating(field.type)) {
                    const std::optional<double> v = sheet.cellValue(c, row);
                    value = v ? QVariant(*v) : QVariant(text.trimmed().isEmpty() ? QVariant() : QVariant(text));
                } else {
                    value = text;
                }
            } else {
                if (text.isEmpty() && !rules.requiredFields.isEmpty()
                    && rules.requiredFields.contains(field.name, Qt::CaseInsensitive)) {
                    r.result = DbResult::failure(missingValueText(sheet.columnHeaderText(c)));
                    r.col = c;
                    return r;
                }
                if (rules.values == RecordSaveRules::Values::Text) {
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
                        r.result = DbResult::failure(refused, DbError::ConversionError);
                        r.col = c;
                        return r;
                    }
                } else {
                    value = text;
                }
            }
            values.append({c - 1, value});
        }
        return r;
    };

    // The cell at fault when a value is refused (column c shows field c - 1).
    auto cellOfRefusedValue = [&writer] { return writer.refusedField() >= 0 ? writer.refusedField() + 1 : 0; };

    for (int row = 1; row <= lastRow; ++row) {
        const QString keyText = sheet.cellText(1, row).trimmed();
        const bool hidden = sheet.isRowHidden(row);
        if (keyText.isEmpty()) {
            if (hidden)
                continue;
            RecordSaveResult w = rowValues(row, true);
            qint64 newKey = 0;
            if (w) {
                w.result = writer.insert(values, &newKey);
                if (!w)
                    w.col = cellOfRefusedValue();
            }
            if (!w) {
                out.result = w.result;
                out.col = w.col;
                out.row = row;
                break;
            }
            written.push_back({row, newKey});
            ++out.inserted;
            continue;
        }

        bool numberOk = false;
        const qlonglong key = keyText.toLongLong(&numberOk);
        if (!numberOk)
            continue; // not a key of ours: nothing to find
        if (!hidden && !RecordMarks::isModified(sheet, row, rules.marks))
            continue;
        bool found = true;
        if (hidden) {
            if (DbResult r = writer.remove(key, &found); !r) {
                out.result = r;
                out.row = row;
                break;
            }
            if (found)
                ++out.deleted;
            continue;
        }
        RecordSaveResult w = rowValues(row, false);
        if (w) {
            w.result = writer.update(key, values, &found);
            if (!w)
                w.col = cellOfRefusedValue();
        }
        if (!w) {
            out.result = w.result;
            out.col = w.col;
            out.row = row;
            break;
        }
        if (!found)
            continue; // gone by another path: nothing to change
        written.push_back({row, 0});
        ++out.updated;
    }

    // What was written before a failure is kept: the savepoint is released
    // (committed) either way.
    const DbResult released = m_db->execute(QStringLiteral("RELEASE ") + SavepointName);
    if (!released) {
        m_db->execute(QStringLiteral("ROLLBACK TO ") + SavepointName);
        m_db->execute(QStringLiteral("RELEASE ") + SavepointName);
        out.inserted = out.updated = out.deleted = 0;
        if (out.result.ok)
            out.result = released;
        return out;
    }

    // One change notice for all of them: a view repainted per row would
    // cost more than the save itself.
    Sheet::UpdateGuard batch(sheet);
    for (const Written &w : written) {
        if (w.newKey != 0)
            sheet.setCellText(1, w.row, QString::number(w.newKey));
        RecordMarks::setModified(sheet, w.row, rules.marks, false);
    }
    return out;
}
