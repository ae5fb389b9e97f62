#include "import/XlsReader.h"

#include "import/XlsCellReader.h"
#include "import/XlsChildProcess.h"
#include "import/XlsMessages.h"

#include <optional>
#include <utility>

namespace XlsReader {

using namespace detail;

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits)
{
    return detail::read(path, limits, {});
}

Result<QStringList> readSheetNames(const QString &path, const LedgerLimits &limits)
{
    const Result<LedgerWorkbook> book = detail::read(path, limits, Selection{std::nullopt, false});
    if (!book)
        return Result<QStringList>(book.error());
    return book->sheetNames();
}

Result<LedgerTable> readSheet(const QString &path, int sheet, const LedgerLimits &limits)
{
    Result<LedgerWorkbook> book = detail::read(path, limits, Selection{sheet, true});
    if (!book)
        return Result<LedgerTable>(book.error());
    if (book->sheets.size() != 1)
        return Result<LedgerTable>::failure(notAWorkbook(path));
    return std::move(book->sheets.front());
}

} // namespace XlsReader
