#pragma once

#include "import/LedgerFile.h"

#include <QString>

// The one door for a ledger file: the reader is chosen by what the file
// holds, not by its name, since ledgers arrive renamed (an .xls exported as
// "明细.xlsx", a text table saved as .xls by a bookkeeping program). A zip is
// read as an .xlsx workbook, an Office compound file as an .xls workbook,
// anything else as a text table — one sheet named after the file.
namespace LedgerReader {

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits = {});

// The filter of the file dialog that picks a ledger.
QString fileFilter();

} // namespace LedgerReader
