#pragma once

#include "import/LedgerFile.h"

#include <QString>

// Workbooks saved by Excel 2007 and later (.xlsx): every worksheet's cells as
// text. Shared and inline strings give their text (rich text runs joined,
// phonetic guides left out), numbers their shortest exact decimal, booleans
// TRUE/FALSE, and numbers formatted as dates (the built-in date formats and
// custom formats with y, m or d outside quotes) the date as yyyy-MM-dd.
// Merged cells keep their value in the first cell of the block only; the
// blocks are listed with the sheet. Formulas give their stored result.
namespace XlsxReader {

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits = {});

// Whether a number format shows a date; the format's id and its code (for the
// custom formats).
bool isDateFormat(int id, const QString &code);

// "2024-03-31" for Excel's day number 45382 (the 1900 date system) or the
// 1904 system when date1904; "" when the number is no date.
QString dateText(double serial, bool date1904);

} // namespace XlsxReader
