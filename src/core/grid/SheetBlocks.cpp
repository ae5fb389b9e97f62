// Block operations: copying, inserting and deleting rows and columns,
// clearing a range.
#include "grid/Sheet.h"

#include "grid/SheetNotifier.h"

#include <algorithm>

// ---- block operations --------------------------------------------------------------

bool Sheet::copyRowRange(int first, int last, int dest)
{
    if (first < 1 || last < first || last > rowCount() || dest < 1 || dest > rowCount())
        return false;
    const int n = std::min(last - first + 1, rowCount() - dest + 1);
    if (dest == first)
        return true;
    auto copyOne = [this](int from, int to) {
        RowData &target = d.rows[size_t(to)];
        const RowData &source = d.rows[size_t(from)];
        target.cells = source.cells;
        target.height = source.height;
    };
    // Copy in the direction that never reads a row already overwritten.
    if (dest < first) {
        for (int i = 0; i < n; ++i)
            copyOne(first + i, dest + i);
    } else {
        for (int i = n - 1; i >= 0; --i)
            copyOne(first + i, dest + i);
    }
    emitCells(1, dest, columnCount(), dest + n - 1);
    emitRows(dest, dest + n - 1);
    return true;
}

bool Sheet::insertRows(int row, int count)
{
    if (row < 1 || row > rowCount() || count < 1)
        return false;
    count = std::min(count, rowCount() - row + 1);
    // Two steps, each consistent on its own for a model: the tail falls away,
    // then the new rows come in.
    removeTailRows(count);
    if (notifying())
        emit m_notifier->rowsAboutToBeInserted(row, row + count - 1);
    d.rows.insert(d.rows.begin() + row, size_t(count), RowData());
    spansRowsInserted(row, count);
    if (notifying())
        emit m_notifier->rowsInserted(row, row + count - 1);
    return true;
}

bool Sheet::deleteRows(int row, int count)
{
    if (row < 1 || row > rowCount() || count < 1)
        return false;
    count = std::min(count, rowCount() - row + 1);
    const int last = row + count - 1;
    if (notifying())
        emit m_notifier->rowsAboutToBeRemoved(row, last);
    d.rows.erase(d.rows.begin() + row, d.rows.begin() + last + 1);
    spansRowsRemoved(row, count);
    if (notifying())
        emit m_notifier->rowsRemoved(row, last);
    const int total = rowCount() + count;
    if (notifying())
        emit m_notifier->rowsAboutToBeInserted(rowCount() + 1, total);
    d.rows.resize(size_t(total) + 1);
    clampSelection();
    if (notifying())
        emit m_notifier->rowsInserted(total - count + 1, total);
    return true;
}

bool Sheet::insertColumns(int col, int count)
{
    if (col < 1 || col > columnCount() || count < 1)
        return false;
    count = std::min(count, columnCount() - col + 1);
    removeTailColumns(count);
    if (notifying())
        emit m_notifier->columnsAboutToBeInserted(col, col + count - 1);
    d.columns.insert(d.columns.begin() + col, size_t(count), ColumnData());
    transformRows(0, rowCount(), [col, count](RowCells &cells) {
        if (cells.styles.size() > size_t(col))
            cells.styles.insert(cells.styles.begin() + col, size_t(count), 0);
        for (SheetCellText &t : cells.texts) {
            if (t.col >= col)
                t.col += count;
        }
    });
    spansColumnsInserted(col, count);
    if (notifying())
        emit m_notifier->columnsInserted(col, col + count - 1);
    return true;
}

bool Sheet::deleteColumns(int col, int count)
{
    if (col < 1 || col > columnCount() || count < 1)
        return false;
    count = std::min(count, columnCount() - col + 1);
    const int last = col + count - 1;
    if (notifying())
        emit m_notifier->columnsAboutToBeRemoved(col, last);
    d.columns.erase(d.columns.begin() + col, d.columns.begin() + last + 1);
    transformRows(0, rowCount(), [col, last, count](RowCells &cells) {
        if (cells.styles.size() > size_t(col)) {
            const size_t end = std::min(cells.styles.size(), size_t(last) + 1);
            cells.styles.erase(cells.styles.begin() + col, cells.styles.begin() + std::ptrdiff_t(end));
        }
        std::vector<SheetCellText> texts;
        texts.reserve(cells.texts.size());
        for (SheetCellText &t : cells.texts) {
            if (t.col < col)
                texts.push_back(std::move(t));
            else if (t.col > last)
                texts.push_back(SheetCellText{t.col - count, std::move(t.text)});
        }
        cells.texts.swap(texts);
    });
    spansColumnsRemoved(col, count);
    if (notifying())
        emit m_notifier->columnsRemoved(col, last);
    const int total = columnCount() + count;
    if (notifying())
        emit m_notifier->columnsAboutToBeInserted(columnCount() + 1, total);
    d.columns.resize(size_t(total) + 1);
    clampSelection();
    if (notifying())
        emit m_notifier->columnsInserted(total - count + 1, total);
    return true;
}

void Sheet::clearRange(const SheetRange &range, bool dataOnly)
{
    const std::optional<SheetRange> block = resolve(range);
    if (!block)
        return;
    const int c1 = block->col1, c2 = block->col2;
    transformRows(block->row1, block->row2, [c1, c2, dataOnly](RowCells &cells) {
        std::erase_if(cells.texts, [c1, c2](const SheetCellText &t) { return t.col >= c1 && t.col <= c2; });
        if (!dataOnly) {
            const size_t end = std::min(cells.styles.size(), size_t(c2) + 1);
            for (size_t c = size_t(c1); c < end; ++c)
                cells.styles[c] = 0;
            while (!cells.styles.empty() && cells.styles.back() == 0)
                cells.styles.pop_back();
        }
    });
    emitCells(c1, block->row1, c2, block->row2);
}
