#pragma once

#include "data/LedgerFile.h"

#include <QString>

// Workbooks saved by Excel 97 to 2003 (.xls, the binary format), read with
// libfreexl: every worksheet's cells as text, as the .xlsx reader gives them.
// Texts as they stand, numbers their shortest decimal, cells that freexl
// knows as dates (by their number format) as yyyy-MM-dd — a date with a time
// loses the time — and clock times as hh:mm:ss. freexl does not hand on
// booleans and error values: those cells come out empty. Nor does it tell
// merged blocks, so the sheets list none; the value of a merged block still
// stands in its first cell. Formulas give their stored result.
namespace XlsReader {

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits = {});

} // namespace XlsReader
