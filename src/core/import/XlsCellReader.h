#pragma once

#include "import/LedgerFile.h"

#include <QString>

#include <optional>

namespace XlsReader::detail {

// Which sheets a read takes: every sheet, the one at a place, or only the
// names.
struct Selection
{
    std::optional<int> sheet; // all when none
    bool cells = true;
};

// The workbook as freexl gives it, in this process. The cells of the string
// table's entries are one text each, however many cells show it. A workbook
// freexl refuses for its empty texts is mended into scratch (a folder that
// outlives the read) and read from there.
Result<LedgerWorkbook> readWithFreexl(const QString &path, const LedgerLimits &limits, Selection selection,
                                      const QString &scratch);

} // namespace XlsReader::detail
