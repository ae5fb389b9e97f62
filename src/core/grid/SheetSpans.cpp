// The span index: merged ranges sorted by their top-left cell (spanLess),
// kept in step as rows and columns come and go.
#include "grid/Sheet.h"

#include "grid/SheetSpanOrder.h"

#include <algorithm>

// ---- spans -------------------------------------------------------------------------

std::vector<SheetSpan>::iterator Sheet::firstSpanReaching(int row)
{
    const int from = row - d.maxSpanRows + 1;
    return std::lower_bound(d.spans.begin(), d.spans.end(), from,
                            [](const SheetSpan &s, int r) { return s.row < r; });
}

std::vector<SheetSpan>::const_iterator Sheet::firstSpanReaching(int row) const
{
    const int from = row - d.maxSpanRows + 1;
    return std::lower_bound(d.spans.cbegin(), d.spans.cend(), from,
                            [](const SheetSpan &s, int r) { return s.row < r; });
}

SheetSpanInfo Sheet::cellSpan(int col, int row) const
{
    SheetSpanInfo info;
    info.span = SheetSpan{col, row, 1, 1};
    for (auto it = firstSpanReaching(row); it != d.spans.cend() && it->row <= row; ++it) {
        if (it->contains(col, row)) {
            info.span = *it;
            info.status = (it->col == col && it->row == row) ? SpanStatus::Anchor : SpanStatus::Inside;
            break;
        }
    }
    return info;
}

void Sheet::insertSpanSorted(const SheetSpan &s)
{
    if (d.spans.empty() || spanLess(d.spans.back(), s))
        d.spans.push_back(s);
    else
        d.spans.insert(std::upper_bound(d.spans.begin(), d.spans.end(), s, spanLess), s);
    d.maxSpanRows = std::max(d.maxSpanRows, s.rows);
}

bool Sheet::addCellSpan(int col, int row, int cols, int rows)
{
    if (col < 1 || row < 1 || col > columnCount() || row > rowCount() || cols < 1 || rows < 1)
        return false;
    SheetSpan span{col, row, std::min(cols, columnCount() - col + 1), std::min(rows, rowCount() - row + 1)};
    SheetRange touched(span.col, span.row, span.lastCol(), span.lastRow());
    // Remove every span overlapping the new one.
    auto it = firstSpanReaching(span.row);
    while (it != d.spans.end() && it->row <= span.lastRow()) {
        if (it->intersects(span)) {
            touched.col1 = std::min(touched.col1, it->col);
            touched.row1 = std::min(touched.row1, it->row);
            touched.col2 = std::max(touched.col2, it->lastCol());
            touched.row2 = std::max(touched.row2, it->lastRow());
            it = d.spans.erase(it);
        } else {
            ++it;
        }
    }
    if (span.cols > 1 || span.rows > 1)
        insertSpanSorted(span);
    emitSpans(touched);
    return true;
}

bool Sheet::removeCellSpan(int col, int row)
{
    const SheetSpanInfo info = cellSpan(col, row);
    if (!info.inSpan())
        return false;
    auto it = std::lower_bound(d.spans.begin(), d.spans.end(), info.span, spanLess);
    if (it != d.spans.end() && *it == info.span)
        d.spans.erase(it);
    emitSpans(SheetRange(info.span.col, info.span.row, info.span.lastCol(), info.span.lastRow()));
    return true;
}

void Sheet::removeSpans(const SheetRange &range)
{
    const std::optional<SheetRange> block = resolve(range);
    if (!block)
        return;
    const SheetSpan area{block->col1, block->row1, block->col2 - block->col1 + 1, block->row2 - block->row1 + 1};
    bool any = false;
    auto it = firstSpanReaching(area.row);
    while (it != d.spans.end() && it->row <= area.lastRow()) {
        if (it->intersects(area)) {
            it = d.spans.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    if (any)
        emitSpans(*block);
}

std::vector<SheetSpan> Sheet::spansInRows(int first, int last) const
{
    auto begin = std::lower_bound(d.spans.cbegin(), d.spans.cend(), first,
                                  [](const SheetSpan &s, int r) { return s.row < r; });
    auto end = std::upper_bound(begin, d.spans.cend(), last, [](int r, const SheetSpan &s) { return r < s.row; });
    return std::vector<SheetSpan>(begin, end);
}

void Sheet::recomputeMaxSpanRows()
{
    int m = 1;
    for (const SheetSpan &s : d.spans)
        m = std::max(m, s.rows);
    d.maxSpanRows = m;
}

// Rows first..first+count-1 are gone; rows below have moved up by count.
// Only spans that can reach the removed rows are visited, so removing rows near
// the end of a long generated sheet stays cheap.
void Sheet::spansRowsRemoved(int first, int count)
{
    const int last = first + count - 1;
    const size_t from = size_t(firstSpanReaching(first) - d.spans.begin());
    size_t w = from;
    for (size_t i = from; i < d.spans.size(); ++i) {
        SheetSpan s = d.spans[i];
        if (s.lastRow() >= first) {
            if (s.row > last) {
                s.row -= count;
            } else {
                const int top = std::max(s.row, first);
                const int bottom = std::min(s.lastRow(), last);
                s.rows -= bottom - top + 1;
                if (s.row >= first)
                    s.row = first;
            }
            // Rows removed at the end of the sheet leave nothing below them.
            if (s.row > rowCount() || s.rows < 1)
                continue;
            s.rows = std::min(s.rows, rowCount() - s.row + 1);
            if (s.rows == 1 && s.cols == 1)
                continue;
        }
        d.spans[w++] = s;
    }
    d.spans.resize(w);
    std::sort(d.spans.begin() + std::ptrdiff_t(from), d.spans.end(), spanLess);
    if (d.spans.empty())
        d.maxSpanRows = 1;
}

// count rows were inserted at first; rows from there moved down by count. The
// order of spans does not change.
void Sheet::spansRowsInserted(int first, int count)
{
    for (auto it = firstSpanReaching(first); it != d.spans.end(); ++it) {
        if (it->row >= first) {
            it->row += count;
        } else if (it->lastRow() >= first) {
            it->rows += count; // the insertion lies inside the span: it grows
            d.maxSpanRows = std::max(d.maxSpanRows, it->rows);
        }
    }
}

void Sheet::spansColumnsRemoved(int first, int count)
{
    const int last = first + count - 1;
    std::vector<SheetSpan> kept;
    kept.reserve(d.spans.size());
    for (SheetSpan s : d.spans) {
        if (s.lastCol() >= first) {
            if (s.col > last) {
                s.col -= count;
            } else {
                const int left = std::max(s.col, first);
                const int right = std::min(s.lastCol(), last);
                s.cols -= right - left + 1;
                if (s.col >= first)
                    s.col = first;
            }
        }
        if (s.col > columnCount() || s.cols < 1)
            continue;
        s.cols = std::min(s.cols, columnCount() - s.col + 1);
        if (s.rows > 1 || s.cols > 1)
            kept.push_back(s);
    }
    std::sort(kept.begin(), kept.end(), spanLess);
    d.spans.swap(kept);
    recomputeMaxSpanRows();
}

void Sheet::spansColumnsInserted(int first, int count)
{
    for (SheetSpan &s : d.spans) {
        if (s.col >= first)
            s.col += count;
        else if (s.lastCol() >= first)
            s.cols += count;
    }
    std::sort(d.spans.begin(), d.spans.end(), spanLess);
}
