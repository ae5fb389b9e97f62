/*
 * Opens a ledger file with one of three readers, chosen from its first bytes. Each public call
 * first runs kindOf, which checks the file against the limits and peeks at its start. It then
 * hands the path to the workbook reader for that kind. A text table goes through CsvReader and
 * comes back as a workbook of one sheet named after the file, so callers get the same shape
 * whatever the format.
 */
#include "import/LedgerReader.h"

#include "import/CsvReader.h"
#include "import/XlsReader.h"
#include "import/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace LedgerReader {

namespace {

enum class Kind { Xlsx, Xls, Text };

// What the file holds, from its first bytes; only a regular file is opened.
Result<Kind> kindOf(const QString &path, const LedgerLimits &limits)
{
    // The input check runs before the file is opened, so a path the limits refuse is never read.
    if (const Result<> checked = LedgerFile::checkInputFile(path, limits); !checked)
        return Result<Kind>(checked.error());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<Kind>::failure(LedgerFile::cannotRead(path));
    // peek reads the first eight bytes without moving the position. The QFile closes when it
    // leaves scope, and the chosen reader opens the path again.
    const QByteArray magic = file.peek(8);
    if (magic.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return Kind::Xlsx;
    if (magic == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return Kind::Xls;
    // Anything not recognised, an empty file included, is read as a text table.
    return Kind::Text;
}

Result<LedgerTable> readText(const QString &path, const LedgerLimits &limits)
{
    Result<CsvReader::Text> text = CsvReader::readFile(path, limits);
    if (!text)
        return Result<LedgerTable>(text.error());
    // completeBaseName drops only the last suffix: "明细.备份.csv" gives the sheet name "明细.备份".
    text->table.sheetName = QFileInfo(path).completeBaseName();
    return std::move(text->table);
}

} // namespace

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits)
{
    using R = Result<LedgerWorkbook>;
    const Result<Kind> kind = kindOf(path, limits);
    if (!kind)
        return R(kind.error());
    switch (*kind) {
    case Kind::Xlsx: return XlsxReader::readFile(path, limits);
    case Kind::Xls: return XlsReader::readFile(path, limits);
    case Kind::Text: break;
    }
    Result<LedgerTable> table = readText(path, limits);
    if (!table)
        return R(table.error());
    LedgerWorkbook out;
    out.sheets.push_back(std::move(*table));
    return out;
}

Result<QStringList> readSheetNames(const QString &path, const LedgerLimits &limits)
{
    const Result<Kind> kind = kindOf(path, limits);
    if (!kind)
        return Result<QStringList>(kind.error());
    switch (*kind) {
    case Kind::Xlsx: return XlsxReader::readSheetNames(path, limits);
    case Kind::Xls: return XlsReader::readSheetNames(path, limits);
    case Kind::Text: break;
    }
    return QStringList{QFileInfo(path).completeBaseName()};
}

Result<LedgerTable> readSheet(const QString &path, int sheet, const LedgerLimits &limits)
{
    const Result<Kind> kind = kindOf(path, limits);
    if (!kind)
        return Result<LedgerTable>(kind.error());
    switch (*kind) {
    case Kind::Xlsx: return XlsxReader::readSheet(path, sheet, limits);
    case Kind::Xls: return XlsReader::readSheet(path, sheet, limits);
    case Kind::Text: break;
    }
    // A text file holds exactly one sheet, so any index but 0 is refused through noSuchSheet with
    // a count of one.
    if (sheet != 0)
        return Result<LedgerTable>::failure(LedgerFile::noSuchSheet(sheet, 1));
    return readText(path, limits);
}

QString fileFilter()
{
    return QStringLiteral("表格文件 (*.xlsx *.xlsm *.xls *.csv *.txt);;所有文件 (*)");
}

} // namespace LedgerReader
