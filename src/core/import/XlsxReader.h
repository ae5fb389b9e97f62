#pragma once

#include "import/LedgerFile.h"

#include <QString>
#include <QStringList>

// Workbooks saved by Excel 2007 and later (.xlsx): every worksheet's cells as
// text. Shared and inline strings give their text (rich text runs joined,
// phonetic guides left out), numbers their shortest exact decimal, booleans
// TRUE/FALSE, numbers formatted as dates (the built-in date formats and
// custom formats with y, m or d outside quotes) the date as yyyy-MM-dd, and
// numbers formatted as percents (the built-in 0% and 0.00%, custom formats
// with a % outside quotes) the percent, as "3.45%". Merged cells keep their
// value in the first cell of the block only; the blocks are listed with the
// sheet. Formulas give their stored result.
//
// A workbook is a zip of XML parts, and a hostile one can make a small file
// stand for gigabytes. So the parts are streamed, never unpacked whole: a
// sheet stops being read at the first limit it meets. Each part is read at
// most once (a workbook naming one part twice is refused), all parts of one
// read together unpack to at most maxUnpackedBytes, and the XML is watched
// as it streams for what no workbook holds and what would make the parser
// slow or greedy: document type declarations, endless nesting, tags with
// hundreds of attributes, a text without end.
namespace XlsxReader {

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits = {});

// The names of the worksheets without their cells, and one worksheet by its
// place among them: the cost of a read is that of the sheet the user picks.
Result<QStringList> readSheetNames(const QString &path, const LedgerLimits &limits = {});
Result<LedgerTable> readSheet(const QString &path, int sheet, const LedgerLimits &limits = {});

// Whether a number format shows a date; the format's id and its code (for the
// custom formats).
bool isDateFormat(int id, const QString &code);

// The decimals a number format shows a percent with (0 for 0%, 2 for
// 0.00%), or -1 when it shows no percent.
int percentDecimals(int id, const QString &code);

// "2024-03-31" for Excel's day number 45382 (the 1900 date system) or the
// 1904 system when date1904; "" when the number is no date.
QString dateText(double serial, bool date1904);

} // namespace XlsxReader
