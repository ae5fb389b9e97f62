#pragma once

#include "grid/export/SheetExporter.h"

#include <vector>

// An Excel workbook (Office Open XML, .xlsx) written with libxlsxwriter, so
// that a sheet opened in Excel, WPS or LibreOffice looks and prints like ours:
// texts (number cells as numbers with their number format, date cells as
// dates, and in plain cells the amounts and dates a letter merge wrote: see
// ExcelCellValue), fonts, colours, alignments, word wrap, borders, merged
// ranges, column widths, row heights, hidden rows and columns, and the page
// setup of ExcelPageSetup: paper, orientation, margins, grid lines, the
// exported cells as print area, the width fitted to the paper and the manual
// page breaks, so that each letter prints on a page of its own. The
// captions, when the sheet has any, are the first row of every worksheet and
// repeat on every printed page.
//
// The first worksheet is "Sheet1". Excel keeps at most 1,023 manual page
// breaks per worksheet (and libxlsxwriter drops the rest without a word), at
// most 1,048,576 rows, and libxlsxwriter counts merged ranges in 16 bits; a
// sheet beyond any of these continues on "Sheet2", "Sheet3", ..., each
// starting at one of the sheet's page breaks, so every printed page (every
// letter) stays whole. Only a single page too long for one worksheet is cut
// elsewhere.
//
// Rows are streamed (libxlsxwriter's constant-memory mode), so 480,000 rows
// take little memory; each cell format is made once per workbook.
class ExcelExporter : public SheetExporter
{
public:
    struct Limits
    {
        int pageBreaks = 1023;    // manual breaks per worksheet
        int mergedRanges = 65000; // merged ranges per worksheet (16-bit count)
        int rows = 1'048'576;     // rows per worksheet
    };
    // Sheet rows first..last that go onto one worksheet.
    struct WorksheetRows
    {
        int first = 1;
        int last = 0;
        friend bool operator==(const WorksheetRows &, const WorksheetRows &) = default;
    };

    ExportFormat format() const override { return ExportFormat::Excel; }
    Result<> write(const Sheet &sheet, const QString &fileName) const override;

    // How rows 1..lastRow are spread over worksheets (always at least one);
    // captionRows rows precede the sheet's rows on every worksheet.
    static std::vector<WorksheetRows> worksheetRows(const Sheet &sheet, int lastRow, int captionRows,
                                                    const Limits &limits);
    static std::vector<WorksheetRows> worksheetRows(const Sheet &sheet, int lastRow, int captionRows)
    {
        return worksheetRows(sheet, lastRow, captionRows, Limits());
    }
    // A column width in twips as Excel's width in characters of the standard font.
    static double columnWidthCharacters(int twips);
    // A date format of ours (QDate notation) as an Excel number format.
    static QString excelDateFormat(const QString &qtFormat);
};
