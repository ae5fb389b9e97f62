#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// Small value types shared by the sheet model, its files, the view and the
// printing code. Cells are addressed as (column, row), both counted from 1;
// row 0 holds the column headers, column 0 the row headers, and -1 stands for
// "all columns" or "all rows" where an operation says so.

// Cell types; 1 (edit) and 10 (check box) are the numbers the record windows
// compare cell types with.
enum class CellType : quint8 {
    Date = 0,
    Edit = 1,
    StaticText = 5,
    CheckBox = 10,
    Number = 13,
};

// Horizontal alignment: 0 left, 1 right, 2 centre.
enum class HAlign : quint8 { Left = 0, Right = 1, Center = 2 };
// Vertical alignment: 0 top, 1 bottom, 2 centre.
enum class VAlign : quint8 { Top = 0, Bottom = 1, Center = 2 };

// Line of one cell side. Thin is what the format tool bar's border choices draw.
enum class BorderLine : quint8 { None = 0, Thin, Medium, Thick, Dash, Dot, Double };

// Sides of a cell, indices into SheetStyle::borders.
enum BorderSideIndex { BorderLeft = 0, BorderRight = 1, BorderTop = 2, BorderBottom = 3 };

// Side masks of setCellBorder: sums of left 1, right 2, top 4, bottom 8; 16 is the
// outline of the whole block; 0 removes every side of every cell of the block.
namespace BorderMask {
inline constexpr int None = 0;
inline constexpr int Left = 1;
inline constexpr int Right = 2;
inline constexpr int Top = 4;
inline constexpr int Bottom = 8;
inline constexpr int All = 15;
inline constexpr int Outline = 16;
} // namespace BorderMask

// Whether a column shows runs of equal adjacent cells as one cell.
enum class ColumnMerge : quint8 { None = 0, Always = 1 };

// Print orientation as the page setup keeps it: 1 portrait, 2 landscape.
enum class PrintOrientation : quint8 { Portrait = 1, Landscape = 2 };

// The paper a sheet prints on: A4, or one of the common Chinese envelope
// sizes (their names, captions and sizes are in grid/PaperSizes.h).
enum class PaperSize : quint8 { A4 = 0, DL = 1, ZL = 2, C5 = 3 };

// A block of cells, inclusive on both ends. -1 in col1 (or row1) means every
// column (row): col1 = -1 addresses columns 1..columnCount, whatever col2 says.
struct SheetRange
{
    int col1 = 1;
    int row1 = 1;
    int col2 = 1;
    int row2 = 1;

    constexpr SheetRange() = default;
    // One cell, or with -1 a whole column (row = -1), row (col = -1) or the sheet.
    constexpr SheetRange(int col, int row) : col1(col), row1(row), col2(col), row2(row) {}
    constexpr SheetRange(int c1, int r1, int c2, int r2) : col1(c1), row1(r1), col2(c2), row2(r2) {}

    static constexpr SheetRange all() { return SheetRange(-1, -1); }
    static constexpr SheetRange column(int col) { return SheetRange(col, -1); }
    static constexpr SheetRange row(int row) { return SheetRange(-1, row); }

    constexpr bool allColumns() const { return col1 == -1; }
    constexpr bool allRows() const { return row1 == -1; }
    constexpr bool contains(int col, int row) const
    {
        return (allColumns() || (col >= col1 && col <= col2)) && (allRows() || (row >= row1 && row <= row2));
    }
    friend constexpr bool operator==(const SheetRange &, const SheetRange &) = default;
};
Q_DECLARE_METATYPE(SheetRange)

// A merged block: anchor (top-left) cell and its size.
struct SheetSpan
{
    int col = 0;
    int row = 0;
    int cols = 1;
    int rows = 1;

    constexpr int lastCol() const { return col + cols - 1; }
    constexpr int lastRow() const { return row + rows - 1; }
    constexpr bool contains(int c, int r) const { return c >= col && c <= lastCol() && r >= row && r <= lastRow(); }
    constexpr bool intersects(const SheetSpan &o) const
    {
        return col <= o.lastCol() && o.col <= lastCol() && row <= o.lastRow() && o.row <= lastRow();
    }
    friend constexpr bool operator==(const SheetSpan &, const SheetSpan &) = default;
};

// What "get cell span" reports for one cell.
enum class SpanStatus : quint8 {
    None = 0,   // the cell is not part of a span
    Anchor = 1, // the cell is the top-left cell of a span
    Inside = 2, // the cell is covered by a span anchored elsewhere
};

struct SheetSpanInfo
{
    SpanStatus status = SpanStatus::None;
    SheetSpan span; // the span holding the cell; for None, the cell itself as 1 x 1
    constexpr bool isAnchor() const { return status == SpanStatus::Anchor; }
    constexpr bool inSpan() const { return status != SpanStatus::None; }
};

// One non-empty text of a row: column (0 = the row header) and its text.
struct SheetCellText
{
    int col = 0;
    QString text;
};
