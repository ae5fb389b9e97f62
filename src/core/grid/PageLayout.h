#pragma once

#include "grid/SheetSettings.h"

#include <QPageSize>
#include <QRect>
#include <QSize>

#include <vector>

class Sheet;

// How a sheet falls onto printed pages: which rows and columns each page
// holds, and where the cell area sits on the paper. Everything is in twips,
// with (0, 0) at the top-left corner of the paper in the sheet's orientation.
//
// Rows are cut into row bands at manual page breaks and where a page is full;
// columns into column bands where the width does not fit. Hidden rows and
// columns take no room and are skipped. Pages run down the row bands first,
// then over to the next column band, so page 2 is the second row band
// whenever the sheet has more than one (what the envelope pass relies on).
//
// The layout is a snapshot: it keeps no reference to the sheet. It costs one
// pass over the rows (about a millisecond for 480,000 rows).
class PageLayout
{
public:
    // An inclusive run of sheet rows or columns; hidden ones inside are skipped.
    struct Band
    {
        int first = 0;
        int last = -1;
        friend bool operator==(const Band &, const Band &) = default;
    };

    // One printed page (index from 0).
    struct Page
    {
        int rowBand = 0;
        int columnBand = 0;
        int firstRow = 0;
        int lastRow = -1;
        int firstColumn = 0;
        int lastColumn = -1;
    };

    // Width of the row header column when the sheet has none set, in twips.
    static constexpr int DefaultRowHeaderWidth = 600;

    PageLayout() = default;
    // Lays the sheet out with the sheet's own print settings, on the given
    // paper or, without one, on the paper the settings name (A4 by default).
    explicit PageLayout(const Sheet &sheet, const QPageSize &paper = QPageSize());
    // The same with other print settings (for trying settings before they are kept).
    PageLayout(const Sheet &sheet, const SheetPrintSettings &settings, const QPageSize &paper = QPageSize());

    // ---- pages ------------------------------------------------------------------
    int pageCount() const { return int(m_rowBands.size() * m_columnBands.size()); }
    bool isEmpty() const { return pageCount() == 0; }
    Page page(int index) const; // index 0..pageCount()-1; out of range: an empty page
    const std::vector<Band> &rowBands() const { return m_rowBands; }
    const std::vector<Band> &columnBands() const { return m_columnBands; }
    // The printed block: rows and columns that take part at all (used area or whole sheet).
    Band printedRows() const { return m_rows; }
    Band printedColumns() const { return m_columns; }

    // ---- sections: the pages between two manual breaks (one letter) ------------
    struct SectionPage
    {
        int number = 0; // from 1, within the section
        int count = 0;  // pages of the section
    };
    // Where page index stands in its section: row bands that begin because
    // the page before was full, or at a break that continues
    // (Sheet::rowBreakContinues), go on with a section; other manual breaks
    // start one.
    // With several column bands each section's pages run down, then across.
    SectionPage sectionPage(int index) const;

    // ---- geometry (twips) -------------------------------------------------------
    const SheetPrintSettings &settings() const { return m_settings; }
    QPageSize paper() const { return m_paper; }
    bool isLandscape() const { return m_settings.orientation == PrintOrientation::Landscape; }
    QSize paperSize() const { return m_paperSize; } // in the sheet's orientation
    // The paper inside the margins (margins clamped so that some room is left).
    QRect printableRect() const { return m_printable; }
    // Height of the printed column header row and width of the printed row
    // header column; 0 when they are not printed.
    int headerRowHeight() const { return m_headerRowHeight; }
    int headerColumnWidth() const { return m_headerColumnWidth; }
    // Top-left corner of the first cell of every page (right of and below the headers).
    QPoint cellOrigin() const
    {
        return m_printable.topLeft() + QPoint(m_headerColumnWidth, m_headerRowHeight);
    }
    // Room for cells on a page.
    int cellAreaWidth() const { return m_printable.width() - m_headerColumnWidth; }
    int cellAreaHeight() const { return m_printable.height() - m_headerRowHeight; }

    // ---- page breaks by row (for the envelope pass and the preview) ---------------
    // First sheet row of each row band; the first entry begins page 1.
    std::vector<int> pageStartRows() const;
    // The rows that begin a new page because the page before was full (no manual
    // breaks), ascending.
    std::vector<int> automaticBreakRows() const;
    // The first row after afterRow that begins a printed page (manual or
    // automatic), or -1 when there is none. nextPageBreakRow(0) is the row that
    // begins page 2: the grid's "next automatic page-break row" read in a
    // sequence (X1 = next(0), X2 = next(X1), ...).
    int nextPageBreakRow(int afterRow) const;
    // Sheet rows (hidden ones counted) from the start of page 1 to the start of
    // page 2: how many rows one printed page holds. 0 when everything fits on one page.
    int pageLengthInRows() const;
    // The row band holding the row (hidden rows belong to the band they fall in); -1 if none.
    int rowBandOf(int row) const;

private:
    void build(const Sheet &sheet);
    // Steps of build: paper, printable area and headers; the used area
    // (width = columns, height = rows) with whole merged cells; the page
    // bands down and across (false when every row or column is hidden).
    void measurePaper(const Sheet &sheet);
    static QSize usedArea(const Sheet &sheet);
    bool buildRowBands(const Sheet &sheet, int lastRow);
    bool buildColumnBands(const Sheet &sheet, int lastCol);

    SheetPrintSettings m_settings;
    QPageSize m_paper;
    QSize m_paperSize;
    QRect m_printable;
    int m_headerRowHeight = 0;
    int m_headerColumnWidth = 0;
    Band m_rows;
    Band m_columns;
    std::vector<Band> m_rowBands;
    std::vector<Band> m_columnBands;
    std::vector<char> m_bandStartsFull; // per row band: begun because the page before was full
    std::vector<char> m_bandContinues;  // per row band: its pages' section goes on from the band before
};
