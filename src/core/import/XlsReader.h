#pragma once

#include "import/LedgerFile.h"

#include <QString>
#include <QStringList>

// Workbooks saved by Excel 97 to 2003 (.xls, the binary format), read with
// libfreexl: every worksheet's cells as text, as the .xlsx reader gives them.
// Texts as they stand (an empty text is an empty cell), numbers their
// shortest decimal, cells that freexl knows as dates (by their number format)
// as yyyy-MM-dd — a date with a time loses the time — and clock times as
// hh:mm:ss. freexl does not hand on
// booleans and error values: those cells come out empty. Nor does it tell
// merged blocks, so the sheets list none; the value of a merged block still
// stands in its first cell. Formulas give their stored result. Nor does it
// hand on number formats other than dates and times: a rate shown as 3.45%
// comes out as the number it holds, 0.0345.
//
// freexl parses the whole file when it opens it and trusts the lengths and
// offsets the records give: a damaged or hostile file can make it read past
// its buffers or free memory it never allocated. So it runs in a child
// process (where there is fork()); a file that makes it crash gives the
// message of a damaged workbook. The size limits are judged on what freexl
// hands back, the sheet's claimed size before any cell is read.
//
// freexl 1.0.6 also refuses, as if crafted, any workbook that holds an empty
// text (a cell, a number format, a sheet name). Such a workbook is read from
// a mended copy in a temporary folder, removed when the read is over.
namespace XlsReader {

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits = {});

// The names of the sheets (from the workbook's header records, without the
// cells), and one sheet by its place among them, its cells alone read.
Result<QStringList> readSheetNames(const QString &path, const LedgerLimits &limits = {});
Result<LedgerTable> readSheet(const QString &path, int sheet, const LedgerLimits &limits = {});

} // namespace XlsReader
