/*
 * Turns a path into worksheet tables. openPackage checks the file and indexes the zip, openBook
 * finds the sheets and shared parts, and readSheets reads the shared strings and styles once
 * before each wanted sheet. The Package and Taken made in readSheets serve every part read
 * afterwards, so unpacked bytes and taken text add up over the whole read. readSheetNames stops
 * after the workbook outline.
 */
#include "import/XlsxReader.h"

#include "import/XlsxBook.h"
#include "import/XlsxPackage.h"
#include "import/XlsxSharedStrings.h"
#include "import/XlsxSheetReader.h"
#include "import/XlsxStyles.h"

#include <optional>

namespace XlsxReader {

using namespace detail;

namespace {

// The worksheets at the places given (all of them when none is), with the
// parts every sheet needs read once before.
Result<LedgerWorkbook> readSheets(const QString &path, const LedgerLimits &limits, std::optional<int> only)
{
    using R = Result<LedgerWorkbook>;
    Package package(limits);
    if (const Result<> opened = openPackage(package, path, limits); !opened)
        return R(opened.error());
    Result<Book> book = openBook(package);
    if (!book)
        return R(book.error());
    // The sheet index is checked before anything is unpacked: with three sheets, 3 or -1 is
    // refused.
    if (only && (*only < 0 || size_t(*only) >= book->sheets.size()))
        return R::failure(LedgerFile::noSuchSheet(*only, qsizetype(book->sheets.size())));

    // The shared strings and styles are counted even for one sheet, since it needs them. claimsFit
    // passes over any part missing from the zip.
    QStringList parts{book->sharedPart, book->stylesPart};
    for (size_t i = 0; i < book->sheets.size(); ++i) {
        if (!only || size_t(*only) == i)
            parts << book->sheets[i].part;
    }
    if (!package.claimsFit(parts))
        return R::failure(LedgerFile::tooMuchUnpacked(limits.maxUnpackedBytes));

    Taken taken;
    Result<SharedStrings> shared = readSharedStrings(package, book->sharedPart, limits, taken);
    if (!shared)
        return R(shared.error());
    Result<Styles> styles = readStyles(package, book->stylesPart);
    if (!styles)
        return R(styles.error());

    LedgerWorkbook out;
    for (size_t i = 0; i < book->sheets.size(); ++i) {
        if (only && size_t(*only) != i)
            continue;
        const SheetEntry &entry = book->sheets[i];
        Result<Part> device = package.openPart(entry.part);
        if (!device)
            return R(device.error());
        LedgerTable table;
        table.sheetName = entry.name;
        // Each sheet gets its own reader but the same Taken, so text from earlier sheets still
        // counts.
        SheetReader reader(limits, *shared, *styles, book->date1904, taken);
        if (const Result<> read = reader.read(**device, entry.part, table); !read)
            return R(read.error());
        out.sheets.push_back(std::move(table));
    }
    return out;
}

} // namespace

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits)
{
    return readSheets(path, limits, std::nullopt);
}

Result<QStringList> readSheetNames(const QString &path, const LedgerLimits &limits)
{
    using R = Result<QStringList>;
    Package package(limits);
    if (const Result<> opened = openPackage(package, path, limits); !opened)
        return R(opened.error());
    const Result<Book> book = openBook(package);
    if (!book)
        return R(book.error());
    QStringList names;
    for (const SheetEntry &sheet : book->sheets)
        names << sheet.name;
    return names;
}

Result<LedgerTable> readSheet(const QString &path, int sheet, const LedgerLimits &limits)
{
    Result<LedgerWorkbook> book = readSheets(path, limits, sheet);
    if (!book)
        return Result<LedgerTable>(book.error());
    // With a valid index the loop pushed exactly one table, so front() is the sheet asked for.
    return std::move(book->sheets.front());
}

} // namespace XlsxReader
