#pragma once

#include <QPageSize>

#include <cstdint>
#include <vector>

class Sheet;
typedef struct lxw_worksheet lxw_worksheet;

// How one worksheet of an exported workbook prints, so that Excel, WPS and
// LibreOffice print it as our own pages do: the sheet's paper (ExportPaper),
// the orientation and margins of its print settings, grid lines as the sheet
// shows them, the captions on every page, the exported cells as the print
// area, the width fitted to the paper and the sheet's manual page breaks, so
// that every letter of a letter run begins a page.
namespace ExcelPageSetup {

// The part of a sheet that goes onto one worksheet.
struct Extent
{
    int firstRow = 1;    // sheet rows firstRow..lastRow
    int lastRow = 0;
    int lastColumn = 0;  // columns 1..lastColumn
    int captionRows = 0; // rows of captions before the sheet's rows
};

// Excel's number of a paper size; 0 (the printer's own paper) for a size it
// has no number for.
int excelPaperCode(const QPageSize &paper);

// Sets up the printing of worksheet ws holding the extent of the sheet.
// breakRows receives the worksheet's manual breaks; libxlsxwriter keeps a
// pointer to it, so it must live until the workbook is closed.
void apply(lxw_worksheet *ws, const Sheet &sheet, const Extent &extent, std::vector<std::uint32_t> &breakRows);

} // namespace ExcelPageSetup
