#pragma once

#include "data/LedgerFile.h"

#include <QString>

// One entry for every ledger file the import takes; the reader is chosen from
// the file's first bytes, not its name.
namespace LedgerReader {

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits = {});
QString fileFilter();

} // namespace LedgerReader
