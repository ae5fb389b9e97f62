#pragma once

#include <QDate>
#include <QString>

#include <optional>

class Sheet;

// What a typed cell of a grid holds for a number or date field, read the same
// way by every window that writes a grid to the account set, with the
// messages that name the column when a cell holds something else.
namespace TypedCells {

// The result of reading a cell: empty (nothing typed), a value, or refused
// with the message for the user.
template <class T>
struct Read
{
    std::optional<T> value; // set when the cell holds one
    QString error;          // set when it holds something that is not one

    bool refused() const { return !error.isEmpty(); }
};

// A number: the cell's plain numeric value ("12,000.50" -> 12000.5).
Read<double> number(const Sheet &sheet, int col, int row);
// The same for the text of a cell of column col already read.
Read<double> number(const Sheet &sheet, int col, const QString &text);
// A date in the cell's date format or typed as yyyy-M-d, yyyy/M/d, yyyy.M.d,
// yyyyMMdd or yyyy年M月d日. A day that does not exist (2025-02-30) is no date.
Read<QDate> date(const Sheet &sheet, int col, int row);

// "[header]应输入数字，“text”不是数字。"
QString notANumberText(const QString &header, const QString &text);
// "[header]应输入日期（如 2025-01-31），“text”不是日期。"
QString notADateText(const QString &header, const QString &text);

} // namespace TypedCells
