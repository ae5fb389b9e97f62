#pragma once

#include "grid/SheetTypes.h"

// Merged ranges are kept sorted by their top-left cell, row first: the order
// the sheet's span index and the view's copy of it both search.
inline bool spanLess(const SheetSpan &a, const SheetSpan &b)
{
    return a.row != b.row ? a.row < b.row : a.col < b.col;
}
