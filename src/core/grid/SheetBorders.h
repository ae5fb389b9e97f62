#pragma once

#include "grid/SheetStyle.h"
#include "grid/SheetTypes.h"

class Sheet;

namespace SheetBorders {

// The border on the edge between two neighbouring cells: the one rule the
// screen and the printed page share. It is the first cell's side facing the
// second (side1), else the second's side facing back (side2), else those
// sides of the merged ranges the two lie in, since a merged range keeps its
// borders in its top-left cell. A cell outside the sheet (row or column 0,
// or past the end) has no sides. range1 and range2 are the cells' merged
// ranges, or null.
SheetBorder sharedEdge(const Sheet &sheet, int c1, int r1, int side1, int c2, int r2, int side2,
                       const SheetSpan *range1 = nullptr, const SheetSpan *range2 = nullptr);

} // namespace SheetBorders
