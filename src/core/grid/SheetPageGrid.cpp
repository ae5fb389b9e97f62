#include "grid/SheetPageGrid.h"

#include "grid/Sheet.h"

#include <algorithm>

int SheetPageGrid::visibleRowHeight(int r) const
{
    return sheet.isRowHidden(r) ? 0 : sheet.rowHeight(r);
}

int SheetPageGrid::visibleColWidth(int c) const
{
    return sheet.isColumnHidden(c) ? 0 : sheet.columnWidth(c);
}

qreal SheetPageGrid::topOf(int r) const
{
    if (r >= firstRow && r <= lastRow + 1)
        return rowTop[size_t(r - firstRow)];
    qreal y;
    if (r < firstRow) {
        y = rowTop.front();
        for (int k = r; k < firstRow; ++k)
            y -= visibleRowHeight(k);
    } else {
        y = rowTop.back();
        for (int k = lastRow + 1; k < r; ++k)
            y += visibleRowHeight(k);
    }
    return y;
}

qreal SheetPageGrid::leftOf(int c) const
{
    if (c >= firstCol && c <= lastCol + 1)
        return colLeft[size_t(c - firstCol)];
    qreal x;
    if (c < firstCol) {
        x = colLeft.front();
        for (int k = c; k < firstCol; ++k)
            x -= visibleColWidth(k);
    } else {
        x = colLeft.back();
        for (int k = lastCol + 1; k < c; ++k)
            x += visibleColWidth(k);
    }
    return x;
}

QRectF SheetPageGrid::blockRect(const Block &b) const
{
    return QRectF(QPointF(leftOf(b.col), topOf(b.row)), QPointF(leftOf(b.lastCol + 1), topOf(b.lastRow + 1)));
}

QRectF SheetPageGrid::cellRect(int vr, int vc) const
{
    const int r = visRows[size_t(vr)], c = visCols[size_t(vc)];
    return QRectF(QPointF(colLeft[size_t(c - firstCol)], rowTop[size_t(r - firstRow)]),
                  QPointF(colLeft[size_t(c - firstCol + 1)], rowTop[size_t(r - firstRow + 1)]));
}


void SheetPageGrid::preparePage(const PageLayout::Page &p)
{
    firstRow = p.firstRow;
    lastRow = p.lastRow;
    firstCol = p.firstColumn;
    lastCol = p.lastColumn;
    const QPoint origin = layout.cellOrigin();

    rowTop.assign(size_t(lastRow - firstRow + 2), 0);
    rowIndex.assign(size_t(lastRow - firstRow + 1), -1);
    visRows.clear();
    qreal y = origin.y();
    for (int r = firstRow; r <= lastRow; ++r) {
        rowTop[size_t(r - firstRow)] = y;
        const int h = visibleRowHeight(r);
        if (!sheet.isRowHidden(r)) {
            rowIndex[size_t(r - firstRow)] = int(visRows.size());
            visRows.push_back(r);
        }
        y += h;
    }
    rowTop.back() = y;

    colLeft.assign(size_t(lastCol - firstCol + 2), 0);
    colIndex.assign(size_t(lastCol - firstCol + 1), -1);
    visCols.clear();
    qreal x = origin.x();
    for (int c = firstCol; c <= lastCol; ++c) {
        colLeft[size_t(c - firstCol)] = x;
        const int w = visibleColWidth(c);
        if (!sheet.isColumnHidden(c)) {
            colIndex[size_t(c - firstCol)] = int(visCols.size());
            visCols.push_back(c);
        }
        x += w;
    }
    colLeft.back() = x;
    cellArea = QRectF(QPointF(origin), QPointF(x, y));

    const size_t nr = visRows.size(), nc = visCols.size();
    cover.assign(nr * nc, -1);
    hasText.assign(nr * nc, 0);
    blocks.clear();

    // Spans on the page: anchored in its rows, or reaching in from above or the left.
    std::vector<SheetSpan> spans;
    for (const SheetSpan &s : sheet.spansInRows(firstRow, lastRow)) {
        if (s.lastCol() >= firstCol && s.col <= lastCol)
            spans.push_back(s);
    }
    auto addOutside = [&](const SheetSpanInfo &info) {
        if (info.status != SpanStatus::Inside)
            return;
        const SheetSpan &s = info.span;
        if (s.row >= firstRow && s.col >= firstCol)
            return; // anchored on the page: already there
        if (std::find(spans.begin(), spans.end(), s) == spans.end())
            spans.push_back(s);
    };
    for (int c : visCols)
        addOutside(sheet.cellSpan(c, firstRow));
    for (int r : visRows)
        addOutside(sheet.cellSpan(firstCol, r));
    for (const SheetSpan &s : spans)
        addBlock(Block{s.col, s.row, s.lastCol(), s.lastRow(), false, QString()});

    for (size_t vr = 0; vr < nr; ++vr) {
        for (const SheetCellText &t : sheet.rowTexts(visRows[vr])) {
            if (t.col < firstCol || t.col > lastCol)
                continue;
            const int vc = colIndex[size_t(t.col - firstCol)];
            if (vc >= 0)
                hasText[vr * nc + size_t(vc)] = 1;
        }
    }

    // Columns that merge runs of equal cells.
    for (size_t vc = 0; vc < nc; ++vc) {
        const int c = visCols[vc];
        if (sheet.columnMerge(c) != ColumnMerge::Always)
            continue;
        size_t start = 0;
        QString runText;
        auto close = [&](size_t end) { // rows start..end-1 share runText
            if (end - start >= 2 && !runText.isEmpty())
                addBlock(Block{c, visRows[start], c, visRows[end - 1], true, runText});
        };
        for (size_t vr = 0; vr < nr; ++vr) {
            const bool free = cover[vr * nc + vc] < 0 && hasText[vr * nc + vc];
            const QString text = free ? sheet.displayText(c, visRows[vr]) : QString();
            if (!free || text != runText) {
                close(vr);
                start = vr;
                runText = text;
            }
        }
        close(nr);
    }
}

void SheetPageGrid::addBlock(const Block &b)
{
    const int index = int(blocks.size());
    blocks.push_back(b);
    const size_t nc = visCols.size();
    for (int r = std::max(b.row, firstRow); r <= std::min(b.lastRow, lastRow); ++r) {
        const int vr = rowIndex[size_t(r - firstRow)];
        if (vr < 0)
            continue;
        for (int c = std::max(b.col, firstCol); c <= std::min(b.lastCol, lastCol); ++c) {
            const int vc = colIndex[size_t(c - firstCol)];
            if (vc >= 0)
                cover[size_t(vr) * nc + size_t(vc)] = index;
        }
    }
}

QRectF SheetPageGrid::runOnRect(int vr, int vc, HAlign align, qreal need, const QRectF &rect) const
{
    if (need <= rect.width())
        return rect;
    const size_t nc = visCols.size();
    auto empty = [&](int k) {
        return k >= 0 && size_t(k) < nc && !hasText[size_t(vr) * nc + size_t(k)] && coverAt(vr, k) < 0;
    };
    QRectF out = rect;
    if (align == HAlign::Left) {
        for (int k = vc + 1; out.width() < need && empty(k); ++k)
            out.setRight(cellRect(vr, k).right());
    } else if (align == HAlign::Right) {
        for (int k = vc - 1; out.width() < need && empty(k); --k)
            out.setLeft(cellRect(vr, k).left());
    } else {
        int l = vc - 1, r = vc + 1;
        while (out.width() < need && (empty(l) || empty(r))) {
            if (empty(l))
                out.setLeft(cellRect(vr, l--).left());
            else
                l = -1;
            if (empty(r))
                out.setRight(cellRect(vr, r++).right());
            else
                r = int(nc);
        }
    }
    return out;
}
