#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the import readers hand on: the text of each cell as the file shows it
// (nothing trimmed, nothing converted), row by row. Rows are ragged: a row
// holds cells up to its last one with a value, and a blank row is an empty row.
struct LedgerTable
{
    // A block of merged cells; its value stands in the first cell only, the
    // other cells of the block stay empty.
    struct Merge
    {
        int row = 0;
        int column = 0;
        int rowCount = 1;
        int columnCount = 1;
    };

    QString sheetName; // empty for a text file (LedgerReader names it after the file)
    std::vector<QStringList> rows;
    std::vector<Merge> merges;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const;
    // The text of a cell; "" outside the rows or past the end of a row.
    QString cell(int row, int column) const;
};

// A workbook: its sheets in the workbook's order.
struct LedgerWorkbook
{
    std::vector<LedgerTable> sheets;
    QStringList sheetNames() const;
};

// How much a reader takes before it stops with a message: a ledger of a few
// hundred thousand lines fits well inside, a damaged or hostile file does not
// make the program take all memory. Tests lower them to reach them quickly.
struct LedgerLimits
{
    qint64 maxInputBytes = 200LL * 1024 * 1024;  // the file on disk
    qint64 maxPartBytes = 256LL * 1024 * 1024;   // one part of a workbook once unpacked
    qint64 maxCells = 1'000'000;                 // cells of all sheets together
    qint64 maxFieldChars = 1024 * 1024;          // the text of one cell
    int maxRows = 1'048'576;                     // as many as a worksheet has
    int maxColumns = 16'384;
};

namespace LedgerFile {

// The messages the readers share.
QString tooLargeFile(qint64 bytes, qint64 cap);
QString tooManyCells(qint64 cap);
QString tooLongField(int row, qint64 cap);
QString tooManyRows(int cap);
QString tooManyColumns(int cap);
QString cannotRead(const QString &path);

// A number of a workbook cell as the readers give it: a whole number without
// a decimal point, any other as its shortest decimal (15 significant digits,
// what Excel shows): 1234.5, -0.1, 123456789012.34.
QString numberText(double value);

// "12.5 MB" / "300 KB": a size as the messages write it.
QString sizeText(qint64 bytes);

} // namespace LedgerFile
