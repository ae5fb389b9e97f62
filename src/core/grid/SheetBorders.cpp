#include "grid/SheetBorders.h"

#include "grid/Sheet.h"

namespace SheetBorders {

namespace {

const SheetBorder *sideOf(const Sheet &sheet, int col, int row, int side)
{
    if (col < 1 || row < 1 || col > sheet.columnCount() || row > sheet.rowCount())
        return nullptr;
    const SheetBorder &b = sheet.cellStyle(col, row).borders[size_t(side)];
    return b.isSet() ? &b : nullptr;
}

} // namespace

SheetBorder sharedEdge(const Sheet &sheet, int c1, int r1, int side1, int c2, int r2, int side2,
                       const SheetSpan *range1, const SheetSpan *range2)
{
    if (const SheetBorder *b = sideOf(sheet, c1, r1, side1))
        return *b;
    if (const SheetBorder *b = sideOf(sheet, c2, r2, side2))
        return *b;
    if (range1)
        if (const SheetBorder *b = sideOf(sheet, range1->col, range1->row, side1))
            return *b;
    if (range2)
        if (const SheetBorder *b = sideOf(sheet, range2->col, range2->row, side2))
            return *b;
    return SheetBorder();
}

} // namespace SheetBorders
