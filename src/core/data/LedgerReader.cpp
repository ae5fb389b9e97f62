/*
 * Opens any ledger file the import takes as a workbook: a file starting with the zip signature
 * goes to the spreadsheet reader, anything else is read as delimited text into a one-sheet
 * workbook.
 */
#include "data/LedgerReader.h"

#include "data/CsvReader.h"
#include "data/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace LedgerReader {

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ::Failure{LedgerFile::cannotRead(path)};
    const QByteArray head = f.read(8);
    f.close();
    // A file shorter than four bytes goes the text way.
    if (head.startsWith("PK\x03\x04"))
        return XlsxReader::readFile(path, limits);
    Result<CsvReader::Text> text = CsvReader::readFile(path, limits);
    if (!text)
        return text.error();
    LedgerWorkbook book;
    book.sheets.push_back(std::move(text->table));
    book.sheets.back().sheetName = QFileInfo(path).completeBaseName();
    return book;
}

QString fileFilter()
{
    return QStringLiteral("表格文件 (*.xlsx *.xlsm *.xls *.csv *.txt);;所有文件 (*)");
}

} // namespace LedgerReader
