#pragma once

#include <QDate>
#include <QString>

#include <optional>

struct SheetStyle;

// Which texts of plain (edit and static text) cells go into a workbook as
// numbers and dates rather than as text.
//
// Letters are merged into plain cells: an amount arrives as the text the
// merge made of it ("1,285,600.00", two decimals and grouped thousands) and
// a date as the data's date text ("2025-03-15") or as typed in the
// engagement ("2025年12月31日"). Written as text, a spreadsheet can neither
// add the amounts up nor sort by the dates. A text is taken for a value only
// when nothing is lost by it: the value, shown in the cell's new number or
// date format, gives back exactly the same text, so the printed page does not
// change; everything else stays text. That keeps account numbers
// ("6200 0001 0000 1001"), postcodes ("100000"), letter numbers ("0001"),
// rates ("0.35%") and texts that merely contain an amount as they are.
namespace ExcelCellValue {

// The number format of amounts, as the letter merge writes them.
inline constexpr char AmountFormat[] = "#,##0.00";

// The amount of a right-aligned plain cell whose whole text is an amount in
// AmountFormat with at most 15 digits (what a spreadsheet keeps exactly).
// Right alignment is how our letters set out amount columns; a left-aligned
// or centred "1,000.00" is some other text (a remark, a heading) and stays
// text.
std::optional<double> amount(const QString &text, const SheetStyle &style);

// A whole-text date of a plain cell: yyyy-M-d, yyyy/M/d, yyyy.M.d or
// yyyy年M月d日, with the format (QDate notation, with or without leading
// zeros as the text has them) that shows the date as the same text.
struct Date
{
    QDate date;
    QString format;
};
std::optional<Date> date(const QString &text, const SheetStyle &style);

} // namespace ExcelCellValue
