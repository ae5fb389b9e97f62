// Row and column settings (sizes, hidden, page breaks, item data, merges,
// field names) and the used area.
#include "grid/Sheet.h"

#include <algorithm>
#include <optional>

namespace {

// The rows (or columns) a setter changes: the one given, or 1..count for -1;
// none when the one given lies outside lowest..count.
struct Targets
{
    int first;
    int last;
};

std::optional<Targets> targets(int index, int count, int lowest)
{
    if (index == -1)
        return Targets{1, count};
    if (index >= lowest && index <= count)
        return Targets{index, index};
    return std::nullopt;
}

void setFlag(quint8 &flags, quint8 flag, bool on)
{
    flags = on ? quint8(flags | flag) : quint8(flags & ~flag);
}

} // namespace

// ---- rows --------------------------------------------------------------------------

int Sheet::rowHeight(int row) const
{
    if (row < 0 || row > rowCount())
        return d.defaultRowHeight;
    const int h = d.rows[size_t(row)].height;
    return h < 0 ? d.defaultRowHeight : h;
}

bool Sheet::isRowHeightSet(int row) const
{
    return row >= 0 && row <= rowCount() && d.rows[size_t(row)].height >= 0;
}

void Sheet::setRowHeight(int row, int twips)
{
    const int h = twips < 0 ? -1 : twips;
    if (const auto t = targets(row, rowCount(), 0)) {
        for (int r = t->first; r <= t->last; ++r)
            d.rows[size_t(r)].height = h;
        emitRows(t->first, t->last);
    }
}

void Sheet::setDefaultRowHeight(int twips)
{
    if (twips < 0)
        return;
    d.defaultRowHeight = twips;
    emitRows(0, rowCount());
}

bool Sheet::isRowHidden(int row) const
{
    return row >= 0 && row <= rowCount() && (d.rows[size_t(row)].flags & RowHidden);
}

void Sheet::setRowHidden(int row, bool hidden)
{
    if (const auto t = targets(row, rowCount(), 0)) {
        for (int r = t->first; r <= t->last; ++r)
            setFlag(d.rows[size_t(r)].flags, RowHidden, hidden);
        emitRows(t->first, t->last);
    }
}

bool Sheet::rowPageBreak(int row) const
{
    return row >= 0 && row <= rowCount() && (d.rows[size_t(row)].flags & RowPageBreak);
}

void Sheet::setRowPageBreak(int row, bool on)
{
    if (const auto t = targets(row, rowCount(), 1)) {
        for (int r = t->first; r <= t->last; ++r)
            setFlag(d.rows[size_t(r)].flags, RowPageBreak, on);
        emitRows(t->first, t->last);
    }
}

std::vector<int> Sheet::pageBreakRows() const
{
    std::vector<int> rows;
    for (int r = 1; r <= rowCount(); ++r) {
        if (d.rows[size_t(r)].flags & RowPageBreak)
            rows.push_back(r);
    }
    return rows;
}

bool Sheet::rowBreakContinues(int row) const
{
    return row >= 0 && row <= rowCount() && (d.rows[size_t(row)].flags & RowBreakContinues);
}

void Sheet::setRowBreakContinues(int row, bool on)
{
    if (const auto t = targets(row, rowCount(), 1)) {
        for (int r = t->first; r <= t->last; ++r)
            setFlag(d.rows[size_t(r)].flags, RowBreakContinues, on);
        emitRows(t->first, t->last);
    }
}

int Sheet::rowItemData(int row) const
{
    return row >= 0 && row <= rowCount() ? d.rows[size_t(row)].itemData : 0;
}

void Sheet::setRowItemData(int row, int value)
{
    if (const auto t = targets(row, rowCount(), 0)) {
        for (int r = t->first; r <= t->last; ++r)
            d.rows[size_t(r)].itemData = value;
    }
}

// ---- columns -----------------------------------------------------------------------

int Sheet::columnWidth(int col) const
{
    if (col < 0 || col > columnCount())
        return d.defaultColumnWidth;
    const int w = d.columns[size_t(col)].width;
    return w < 0 ? d.defaultColumnWidth : w;
}

bool Sheet::isColumnWidthSet(int col) const
{
    return col >= 0 && col <= columnCount() && d.columns[size_t(col)].width >= 0;
}

void Sheet::setColumnWidth(int col, int twips)
{
    const int w = twips < 0 ? -1 : twips;
    if (const auto t = targets(col, columnCount(), 0)) {
        for (int c = t->first; c <= t->last; ++c)
            d.columns[size_t(c)].width = w;
        emitColumns(t->first, t->last);
    }
}

void Sheet::setDefaultColumnWidth(int twips)
{
    if (twips < 0)
        return;
    d.defaultColumnWidth = twips;
    emitColumns(0, columnCount());
}

bool Sheet::isColumnHidden(int col) const
{
    return col >= 0 && col <= columnCount() && d.columns[size_t(col)].hidden;
}

void Sheet::setColumnHidden(int col, bool hidden)
{
    if (const auto t = targets(col, columnCount(), 0)) {
        for (int c = t->first; c <= t->last; ++c)
            d.columns[size_t(c)].hidden = hidden;
        emitColumns(t->first, t->last);
    }
}

int Sheet::columnItemData(int col) const
{
    return col >= 0 && col <= columnCount() ? d.columns[size_t(col)].itemData : 0;
}

void Sheet::setColumnItemData(int col, int value)
{
    if (const auto t = targets(col, columnCount(), 0)) {
        for (int c = t->first; c <= t->last; ++c)
            d.columns[size_t(c)].itemData = value;
    }
}

ColumnMerge Sheet::columnMerge(int col) const
{
    return col >= 0 && col <= columnCount() ? d.columns[size_t(col)].merge : ColumnMerge::None;
}

void Sheet::setColumnMerge(int col, ColumnMerge merge)
{
    if (const auto t = targets(col, columnCount(), 0)) {
        for (int c = t->first; c <= t->last; ++c)
            d.columns[size_t(c)].merge = merge;
        emitColumns(t->first, t->last);
    }
}

QString Sheet::columnFieldName(int col) const
{
    return col >= 0 && col <= columnCount() ? d.columns[size_t(col)].fieldName : QString();
}

void Sheet::setColumnFieldName(int col, const QString &name)
{
    if (col >= 0 && col <= columnCount())
        d.columns[size_t(col)].fieldName = name;
}

// ---- used area ---------------------------------------------------------------------

static bool rowUsed(const Sheet::RowCells *cells, bool includeFormats)
{
    if (!cells)
        return false;
    if (!cells->texts.empty() && cells->texts.back().col >= 1)
        return true;
    if (includeFormats) {
        for (size_t c = 1; c < cells->styles.size(); ++c) {
            if (cells->styles[c] != 0)
                return true;
        }
    }
    return false;
}

int Sheet::lastUsedRow(bool includeFormats) const
{
    for (int r = rowCount(); r >= 1; --r) {
        if (rowUsed(d.rows[size_t(r)].cells.data(), includeFormats))
            return r;
    }
    return 0;
}

int Sheet::lastUsedColumn(bool includeFormats) const
{
    int last = 0;
    const RowCells *previous = nullptr;
    for (int r = 1; r <= rowCount(); ++r) {
        const RowCells *cells = d.rows[size_t(r)].cells.data();
        if (!cells || cells == previous)
            continue;
        previous = cells;
        if (!cells->texts.empty())
            last = std::max(last, cells->texts.back().col);
        if (includeFormats) {
            for (size_t c = cells->styles.size(); c-- > size_t(last + 1);) {
                if (cells->styles[c] != 0) {
                    last = int(c);
                    break;
                }
            }
        }
    }
    return std::min(last, columnCount());
}
