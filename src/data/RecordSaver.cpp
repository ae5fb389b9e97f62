#include "data/RecordSaver.h"

#include "data/Database.h"
#include "data/FieldValues.h"
#include "data/TableRecordset.h"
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
    return QStringLiteral("[") + header + QStringLiteral("]应输入数字，“") + text + QStringLiteral("”不是数字。");
}

RecordSaveResult RecordSaver::save(Sheet &sheet, const RecordSaveRules &rules)
{
    RecordSaveResult out;
    if (!m_db || !m_db->isOpen()) {
        out.result = DbResult::failure(QStringLiteral("没有打开的帐套。"), DbError::DatabaseClosed);
        return out;
    }

    TableRecordset table = m_db->openTable(m_tableName);
    if (!table.isOpen()) {
        out.result = table.openResult();
        return out;
    }
    if (DbResult r = table.setIndex(QStringLiteral("PrimaryKey")); !r) {
        out.result = r;
        return out;
    }

    if (DbResult r = m_db->execute(QStringLiteral("SAVEPOINT ") + SavepointName); !r) {
        out.result = r;
        return out;
    }

    const int lastRow = qMin(rules.lastRow, sheet.rowCount());
    const int lastColumn = qMin(sheet.columnCount(), table.fieldCount());
    std::vector<Written> written;

    // Writes the columns of one row into the record being added or edited.
    // A failure names the cell when the cell is the reason.
    auto writeRow = [&](int row, bool isNew) -> RecordSaveResult {
        RecordSaveResult r;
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
                    r.row = row;
                    return r;
                }
                if (rules.values == RecordSaveRules::Values::Text) {
                    value = text;
                } else if (isFloating(field.type)) {
                    if (text.trimmed().isEmpty()) {
                        value = QVariant();
                    } else if (const std::optional<double> v = sheet.cellValue(c, row)) {
                        value = *v;
                    } else {
                        r.result = DbResult::failure(notANumberText(sheet.columnHeaderText(c), text),
                                                     DbError::ConversionError);
                        r.col = c;
                        r.row = row;
                        return r;
                    }
                } else if (field.type == FieldType::Date) {
                    // A date is written only when the cell holds one; an
                    // emptied cell clears the date.
                    if (text.trimmed().isEmpty()) {
                        value = QVariant();
                    } else {
                        QDate date = sheet.cellDate(c, row);
                        if (!date.isValid())
                            date = FieldValues::parseDate(text.trimmed());
                        if (!date.isValid())
                            continue;
                        value = date;
                    }
                } else {
                    value = text;
                }
            }
            if (DbResult set = table.setValue(c - 1, value); !set) {
                r.result = set;
                r.col = c;
                r.row = row;
                return r;
            }
        }
        return r;
    };

    for (int row = 1; row <= lastRow; ++row) {
        const QString keyText = sheet.cellText(1, row).trimmed();
        const bool hidden = sheet.isRowHidden(row);
        if (keyText.isEmpty()) {
            if (hidden)
                continue;
            if (DbResult r = table.addNew(); !r) {
                out.result = r;
                break;
            }
            RecordSaveResult w = writeRow(row, true);
            if (w)
                w.result = table.update();
            if (!w) {
                table.cancelUpdate();
                out.result = w.result;
                out.col = w.col;
                out.row = row;
                break;
            }
            written.push_back({row, table.lastModifiedKey()});
            ++out.inserted;
            continue;
        }

        bool numberOk = false;
        const qlonglong key = keyText.toLongLong(&numberOk);
        if (!numberOk)
            continue; // not a key of ours: nothing to find
        if (!hidden && !RecordMarks::isModified(sheet, row, rules.marks))
            continue;
        if (DbResult r = table.seek(QStringLiteral("="), key); !r) {
            out.result = r;
            out.row = row;
            break;
        }
        if (table.noMatch())
            continue; // gone by another path: nothing to change
        if (hidden) {
            if (DbResult r = table.deleteRecord(); !r) {
                out.result = r;
                out.row = row;
                break;
            }
            ++out.deleted;
            continue;
        }
        if (DbResult r = table.edit(); !r) {
            out.result = r;
            out.row = row;
            break;
        }
        RecordSaveResult w = writeRow(row, false);
        if (w)
            w.result = table.update();
        if (!w) {
            table.cancelUpdate();
            out.result = w.result;
            out.col = w.col;
            out.row = row;
            break;
        }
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

    for (const Written &w : written) {
        if (w.newKey != 0)
            sheet.setCellText(1, w.row, QString::number(w.newKey));
        RecordMarks::setModified(sheet, w.row, rules.marks, false);
    }
    return out;
}
