#pragma once

#include "import/LedgerFile.h"

#include <QString>
#include <QStringList>

// The one door for a ledger file: the reader is chosen by what the file
// holds, not by its name, since ledgers arrive renamed (an .xls exported as
// "明细.xlsx", a text table saved as .xls by a bookkeeping program). A zip is
// read as an .xlsx workbook, an Office compound file as an .xls workbook,
// anything else as a text table — one sheet named after the file.
namespace LedgerReader {

// Only a regular file (or a link to one) is read: a pipe or a device is
// refused with a message before it is opened.
Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits = {});

// The names of the sheets without their cells, then one sheet by its place
// among them: what a window that lets the user pick the sheet first needs,
// at the cost of the sheet picked. The same names and cells as readFile.
Result<QStringList> readSheetNames(const QString &path, const LedgerLimits &limits = {});
Result<LedgerTable> readSheet(const QString &path, int sheet, const LedgerLimits &limits = {});

// The filter of the file dialog that picks a ledger.
QString fileFilter();

} // namespace LedgerReader
