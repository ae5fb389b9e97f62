#pragma once

#include "import/LedgerFile.h"
#include "import/XlsCellReader.h"

#include <QString>

namespace XlsReader::detail {

// The read, in a child process where there is fork().
Result<LedgerWorkbook> read(const QString &path, const LedgerLimits &limits, Selection selection);

} // namespace XlsReader::detail
