#include "grid/export/ExcelPageSetup.h"

#include "base/Units.h"
#include "grid/export/ExportPaper.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <type_traits>

static_assert(std::is_same_v<lxw_row_t, std::uint32_t>, "break rows are handed to libxlsxwriter as they are");

namespace ExcelPageSetup {

int excelPaperCode(const QPageSize &paper)
{
    switch (paper.id()) {
    case QPageSize::Letter: return 1;
    case QPageSize::Legal: return 5;
    case QPageSize::Executive: return 7;
    case QPageSize::A3: return 8;
    case QPageSize::A4: return 9;
    case QPageSize::A5: return 11;
    case QPageSize::JisB4: return 12;
    case QPageSize::JisB5: return 13;
    case QPageSize::Comm10E: return 20;
    case QPageSize::DLE: return 27;
    case QPageSize::C5E: return 28;
    default: return 0;
    }
}

namespace {

double inches(int twips)
{
    return twips / double(Units::TwipsPerInch);
}

// Grid lines show as on our screen, and print when the sheet prints them and
// shows them (a letter sheet shows none).
uint8_t gridLines(const Sheet &sheet)
{
    const SheetDisplaySettings &display = sheet.displaySettings();
    const bool screenGrid = display.showHorizontalGridLines || display.showVerticalGridLines;
    uint8_t grid = LXW_HIDE_ALL_GRIDLINES;
    if (screenGrid)
        grid |= LXW_SHOW_SCREEN_GRIDLINES;
    if (screenGrid && sheet.printSettings().printGrid)
        grid |= LXW_SHOW_PRINT_GRIDLINES;
    return grid;
}

// Whether our own pages hold every column side by side. Then the worksheet
// is fitted to the paper's width: Excel, WPS and LibreOffice measure column
// widths in characters of their own standard font, so columns that just fit
// our page may not fit theirs, and each letter would spill its last columns
// onto a page of their own. A sheet that our pages spread over several pages
// across (a wide record list) keeps the full size, as on our pages, rather
// than shrinking to an unreadable width.
bool fitsOnePageWide(const Sheet &sheet)
{
    const PageLayout layout(sheet, ExportPaper::of(sheet));
    return layout.columnBands().size() <= 1;
}

} // namespace

void apply(lxw_worksheet *ws, const Sheet &sheet, const Extent &extent, std::vector<std::uint32_t> &breakRows)
{
    const SheetPrintSettings &print = sheet.printSettings();
    if (const int code = excelPaperCode(ExportPaper::of(sheet)))
        worksheet_set_paper(ws, uint8_t(code));
    if (print.orientation == PrintOrientation::Landscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    worksheet_set_margins(ws, inches(print.marginLeft), inches(print.marginRight), inches(print.marginTop),
                          inches(print.marginBottom));
    worksheet_gridlines(ws, gridLines(sheet));
    if (extent.captionRows > 0)
        worksheet_repeat_rows(ws, 0, lxw_row_t(extent.captionRows - 1));

    // The print area is what the export wrote, captions included; without it
    // a spreadsheet prints whatever it takes for used, formats included.
    const int rows = extent.captionRows + std::max(0, extent.lastRow - extent.firstRow + 1);
    if (rows > 0 && extent.lastColumn > 0)
        worksheet_print_area(ws, 0, 0, lxw_row_t(rows - 1), lxw_col_t(extent.lastColumn - 1));
    // One page wide, as long as needed: with the height left open, the
    // manual row breaks below still start the pages.
    if (fitsOnePageWide(sheet))
        worksheet_fit_to_pages(ws, 1, 0);

    // Manual breaks: the zero-based worksheet row that starts the new page,
    // in a zero-ended list. Only the sheet's manual breaks are written: a
    // letter run puts one before every letter but the first, so each letter
    // begins a page. Our automatic breaks (where a long letter fills a page)
    // are left to the spreadsheet, which breaks a full page itself; written
    // as manual breaks they would fall a row off wherever its row heights
    // round differently from ours, and leave a page holding a row or two.
    breakRows.clear();
    const std::vector<int> breaks = sheet.pageBreakRows();
    for (auto it = std::upper_bound(breaks.begin(), breaks.end(), extent.firstRow);
         it != breaks.end() && *it <= extent.lastRow; ++it)
        breakRows.push_back(lxw_row_t(*it - extent.firstRow + extent.captionRows));
    if (!breakRows.empty()) {
        breakRows.push_back(0);
        worksheet_set_h_pagebreaks(ws, breakRows.data());
    }
}

} // namespace ExcelPageSetup
