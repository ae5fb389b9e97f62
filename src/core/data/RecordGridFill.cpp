/*
 * Turns a record source's fields and values into a grid's columns and row texts. fill runs
 * fillColumns then fillRows under one update guard, so a view sees a single change; the columns
 * must come first because fillRows takes the column count from the sheet and drops values past it.
 */
#include "data/RecordGridFill.h"

#include "data/DataControl.h"
#include "data/FieldValues.h"
#include "grid/Sheet.h"

namespace RecordGridFill {

CellType cellTypeFor(const FieldInfo &field)
{
    switch (field.type) {
    case FieldType::Boolean:
        return CellType::CheckBox;
    case FieldType::Date:
        return CellType::Date;
    default:
        return field.isNumeric() ? CellType::Number : CellType::Edit;
    }
}

void fillColumns(Sheet &sheet, const QList<FieldInfo> &columns)
{
    Sheet::UpdateGuard batch(sheet);
    // Rows go before the column styles are set, so a style applied to a whole column touches no
    // rows.
    sheet.setRowCount(0);
    // Column attributes the window set (hidden, widths, item data) survive a
    // refill of the same columns.
    sheet.setColumnCount(int(columns.size()));
    for (int c = 1; c <= columns.size(); ++c) {
        const FieldInfo &field = columns.at(c - 1);
        sheet.setColumnFieldName(c, field.name);
        const CellType type = cellTypeFor(field);
        // Byte, Integer and Long get number format "0"; other numeric types keep the default
        // format.
        const bool whole = field.type == FieldType::Byte || field.type == FieldType::Integer
                           || field.type == FieldType::Long;
        sheet.modifyStyle({c, -1}, [&](SheetStyle &s) {
            s.type = type;
            if (type == CellType::Edit)
                s.maxLength = field.size > 0 ? field.size : 0;
            if (whole)
                s.numberFormat = QStringLiteral("0");
        });
    }
}

void fillRows(Sheet &sheet, const std::vector<QVariantList> &rows, int extraRows)
{
    Sheet::UpdateGuard batch(sheet);
    // A negative extraRows counts as 0; the extra rows are left without texts.
    sheet.setRowCount(int(rows.size()) + qMax(0, extraRows));
    const int columns = sheet.columnCount();
    // Each row is given all its texts at once: one block per row, not one
    // lookup and growth per cell.
    for (int r = 1; r <= int(rows.size()); ++r) {
        const QVariantList &values = rows[size_t(r - 1)];
        const int n = qMin(int(values.size()), columns);
        std::vector<SheetCellText> texts;
        texts.reserve(size_t(n));
        for (int c = 1; c <= n; ++c) {
            const QVariant &v = values.at(c - 1);
            // Null values and empty texts add no entry, so a row's list holds only the cells that
            // show something, in column order.
            if (!v.isValid() || v.isNull())
                continue;
            QString text = FieldValues::toText(v);
            if (!text.isEmpty())
                texts.push_back({c, std::move(text)});
        }
        sheet.setRowTexts(r, std::move(texts));
    }
}

void fill(Sheet &sheet, const QList<FieldInfo> &columns, const std::vector<QVariantList> &rows, int extraRows)
{
    Sheet::UpdateGuard batch(sheet);
    fillColumns(sheet, columns);
    fillRows(sheet, rows, extraRows);
}

void fill(Sheet &sheet, const DataControl &data, int extraRows)
{
    fill(sheet, data.columns(), data.rows(), extraRows);
}

} // namespace RecordGridFill
