/*
 * Reads a grid cell as a number or a date into a Read result. A blank or whitespace-only cell
 * gives neither a value nor an error. Text that fails to parse gives an error naming the column's
 * header text. The date reader tries the sheet's own date reading of the cell before the general
 * date parser.
 */
#include "data/TypedCells.h"

#include "data/FieldValues.h"
#include "grid/NumberFormat.h"
#include "grid/Sheet.h"

namespace TypedCells {

Read<double> number(const Sheet &sheet, int col, int row)
{
    return number(sheet, col, sheet.cellText(col, row));
}

Read<double> number(const Sheet &sheet, int col, const QString &text)
{
    Read<double> out;
    // Whitespace only, such as "  ", counts as nothing typed, so the field is left unset and is
    // not refused.
    if (QStringView(text).trimmed().isEmpty())
        return out;
    out.value = NumberFormat::parse(text); // what Sheet::cellValue reads
    if (!out.value)
        out.error = notANumberText(sheet.columnHeaderText(col), text);
    return out;
}

Read<QDate> date(const Sheet &sheet, int col, int row)
{
    Read<QDate> out;
    const QString text = sheet.cellText(col, row);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return out;
    // The sheet's own reading is tried first, and only when it gives no valid date is the trimmed
    // text parsed. The message still quotes the untrimmed text.
    QDate d = sheet.cellDate(col, row);
    if (!d.isValid())
        d = FieldValues::parseDate(trimmed);
    if (d.isValid())
        out.value = d;
    else
        out.error = notADateText(sheet.columnHeaderText(col), text);
    return out;
}

QString notANumberText(const QString &header, const QString &text)
{
    return QStringLiteral("[") + header + QStringLiteral("]应输入数字，“") + text + QStringLiteral("”不是数字。");
}

QString notADateText(const QString &header, const QString &text)
{
    return QStringLiteral("[") + header + QStringLiteral("]应输入日期（如 2025-01-31），“") + text
           + QStringLiteral("”不是日期。");
}

} // namespace TypedCells
