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
    // One part of a workbook once unpacked; also the text of all cells
    // together as held in memory (a text many cells share counted once).
    qint64 maxPartBytes = 256LL * 1024 * 1024;
    // All parts of a workbook one read unpacks together. A million cells
    // take well under 100 MB of worksheet XML; the cap keeps a workbook of
    // many large parts from keeping the reader busy for minutes.
    qint64 maxUnpackedBytes = 256LL * 1024 * 1024;
    qint64 maxCells = 1'000'000;                 // cells of all sheets together
    qint64 maxFieldChars = 1024 * 1024;          // the text of one cell
    // The lines one quoted field of a text table may span: a note of a few
    // lines is common, a thousand is a quote that was never closed.
    int maxFieldLines = 1000;
    int maxRows = 1'048'576;                     // as many as a worksheet has
    int maxColumns = 16'384;
};

namespace LedgerFile {

// Whether path may be read as a ledger: it must be a regular file (or a link
// to one) no larger than maxInputBytes. A pipe, a device or a folder is
// refused before it is opened: opening a pipe waits for a writer, reading
// /dev/zero never ends.
Result<> checkInputFile(const QString &path, const LedgerLimits &limits);

// The messages the readers share.
QString tooLargeFile(qint64 bytes, qint64 cap);
QString tooMuchUnpacked(qint64 cap);
QString tooManyCells(qint64 cap);
QString tooLongField(int row, qint64 cap);
QString tooManyRows(int cap);
QString tooManyColumns(int cap);
QString cannotRead(const QString &path);
QString noSuchSheet(int sheet, qsizetype count); // sheet from 0

// A number of a workbook cell as the readers give it. A workbook keeps 15
// significant digits, as Excel does, so the text never has more:
// - a whole number of up to 15 digits in full, without a decimal point:
//   1234, -56789012345;
// - any other number below 10^15 as its shortest decimal rounded to 15
//   significant digits: 1234.5, -0.1, 123456789012.34, 0.0001;
// - from 16 digits before the point on, and for numbers so small that
//   Excel shows them with an exponent, Excel's scientific form:
//   6.22848001234568E+18, 1E+15, 1.5E-07. An account number typed into
//   Excel as a number arrives in the file with its last digits already lost;
//   the scientific form keeps that visible, so that the rows can refuse it
//   instead of taking invented zeros for digits.
QString numberText(double value);

// A number shown with a percent format: the value times one hundred, with
// no digit of the value lost (15 significant digits, as numberText) and at
// least the format's decimals, then "%": 0.0345 with 0.00% is "3.45%",
// 0.034512 with 0.00% "3.4512%", 0.5 with 0% "50%", 0.03 with 0.00% "3.00%".
QString percentText(double value, int decimals);

// "12.5 MB" / "300 KB": a size as the messages write it.
QString sizeText(qint64 bytes);

} // namespace LedgerFile
