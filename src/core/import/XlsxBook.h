#pragma once

#include "base/Result.h"

#include <QString>

#include <vector>

namespace XlsxReader::detail {

class Package;

struct SheetEntry
{
    QString name;
    QString part;
};

// A workbook's outline: its worksheets in order and where the parts they
// share are.
struct Book
{
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
    QString sharedPart;
    QString stylesPart;
};

Result<Book> openBook(Package &package);

} // namespace XlsxReader::detail
