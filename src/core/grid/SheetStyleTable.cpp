// The style table: one entry per distinct style, shared by index; every
// change of a range goes through modified() so equal styles stay one entry.
#include "grid/NumberFormat.h"
#include "grid/Sheet.h"

#include <algorithm>

namespace {

QColor normalized(const QColor &c)
{
    return c.isValid() ? c.toRgb() : QColor();
}

} // namespace

// ---- styles ------------------------------------------------------------------------

const SheetStyle &Sheet::style(quint32 index) const
{
    return index < d.styles.size() ? d.styles[index] : d.styles.front();
}

quint32 Sheet::addStyle(const SheetStyle &style)
{
    auto it = d.styleIndex.constFind(style);
    if (it != d.styleIndex.constEnd())
        return it.value();
    const quint32 index = quint32(d.styles.size());
    d.styles.push_back(style);
    d.styleIndex.insert(style, index);
    return index;
}

quint32 Sheet::columnStyleIndex(int col) const
{
    return col >= 0 && col <= columnCount() ? d.columns[size_t(col)].style : 0;
}

quint32 Sheet::cellStyleIndex(int col, int row) const
{
    if (row >= 0 && row <= rowCount()) {
        const RowCells *cells = d.rows[size_t(row)].cells.data();
        if (cells && col >= 0 && size_t(col) < cells->styles.size() && cells->styles[size_t(col)] != 0)
            return cells->styles[size_t(col)] - 1;
    }
    return columnStyleIndex(col);
}

void Sheet::setCellStyleIndex(const SheetRange &block, quint32 index)
{
    const std::optional<SheetRange> b = resolve(block);
    if (!b || index >= d.styles.size())
        return;
    const int c1 = b->col1, c2 = b->col2;
    transformRows(b->row1, b->row2, [c1, c2, index](RowCells &cells) {
        if (cells.styles.size() < size_t(c2) + 1)
            cells.styles.resize(size_t(c2) + 1, 0);
        std::fill(cells.styles.begin() + c1, cells.styles.begin() + c2 + 1, index + 1);
    });
    emitCells(c1, b->row1, c2, b->row2);
}

void Sheet::setColumnStyleIndex(int col, quint32 index)
{
    if (col < 0 || col > columnCount() || index >= d.styles.size())
        return;
    d.columns[size_t(col)].style = index;
    emitCells(col, 1, col, rowCount());
}

bool Sheet::cellHasOwnStyle(int col, int row) const
{
    if (row < 0 || row > rowCount() || col < 0)
        return false;
    const RowCells *cells = d.rows[size_t(row)].cells.data();
    return cells && size_t(col) < cells->styles.size() && cells->styles[size_t(col)] != 0;
}

quint32 Sheet::modified(quint32 index, QHash<quint32, quint32> &memo, const std::function<void(SheetStyle &)> &change)
{
    auto it = memo.constFind(index);
    if (it != memo.constEnd())
        return it.value();
    SheetStyle s = style(index);
    change(s);
    const quint32 result = addStyle(s);
    memo.insert(index, result);
    return result;
}

void Sheet::modifyStyle(const SheetRange &range, const std::function<void(SheetStyle &)> &change)
{
    const std::optional<SheetRange> block = resolve(range);
    if (!block)
        return;
    const int c1 = block->col1, c2 = block->col2;
    QHash<quint32, quint32> memo;
    if (range.allRows()) {
        for (int c = c1; c <= c2; ++c)
            d.columns[size_t(c)].style = modified(d.columns[size_t(c)].style, memo, change);
        // Cells with a style of their own in these columns take the change too.
        // A sheet with none there (a long grid of plain cells) is left as it
        // is instead of being rewritten row by row.
        const auto ownStyleThere = [&](const RowData &row) {
            const RowCells *cells = row.cells.data();
            const size_t end = cells ? std::min(cells->styles.size(), size_t(c2) + 1) : 0;
            for (size_t c = size_t(c1); c < end; ++c)
                if (cells->styles[c] != 0)
                    return true;
            return false;
        };
        if (std::any_of(d.rows.begin() + 1, d.rows.end(), ownStyleThere))
            transformRows(1, rowCount(), [&](RowCells &cells) {
                const size_t end = std::min(cells.styles.size(), size_t(c2) + 1);
                for (size_t c = size_t(c1); c < end; ++c) {
                    if (cells.styles[c] != 0)
                        cells.styles[c] = modified(cells.styles[c] - 1, memo, change) + 1;
                }
            });
        emitCells(c1, 1, c2, rowCount());
        return;
    }
    transformRows(block->row1, block->row2, [&](RowCells &cells) {
        if (cells.styles.size() < size_t(c2) + 1)
            cells.styles.resize(size_t(c2) + 1, 0);
        for (int c = c1; c <= c2; ++c) {
            quint32 &slot = cells.styles[size_t(c)];
            const quint32 current = slot != 0 ? slot - 1 : d.columns[size_t(c)].style;
            slot = modified(current, memo, change) + 1;
        }
    });
    emitCells(c1, block->row1, c2, block->row2);
}

void Sheet::setCellStyle(const SheetRange &range, const SheetStyle &style)
{
    modifyStyle(range, [&style](SheetStyle &s) { s = style; });
}

void Sheet::setCellType(const SheetRange &range, CellType type)
{
    modifyStyle(range, [type](SheetStyle &s) { s.type = type; });
}

void Sheet::setEditMaxLength(const SheetRange &range, int maxLength)
{
    modifyStyle(range, [maxLength](SheetStyle &s) { s.maxLength = std::max(maxLength, 0); });
}

void Sheet::setNumberFormat(const SheetRange &range, const QString &format)
{
    modifyStyle(range, [&format](SheetStyle &s) { s.numberFormat = format; });
}

void Sheet::setDateFormat(const SheetRange &range, const QString &format)
{
    modifyStyle(range, [&format](SheetStyle &s) { s.dateFormat = format; });
}

void Sheet::setLocked(const SheetRange &range, bool locked)
{
    modifyStyle(range, [locked](SheetStyle &s) { s.locked = locked; });
}

void Sheet::setFontName(const SheetRange &range, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    modifyStyle(range, [&trimmed](SheetStyle &s) { s.fontName = trimmed; });
}

void Sheet::setFontSize(const SheetRange &range, double points)
{
    if (!(points > 0) || points > 1638)
        return;
    modifyStyle(range, [points](SheetStyle &s) { s.fontSize = points; });
}

void Sheet::setFontBold(const SheetRange &range, bool on)
{
    modifyStyle(range, [on](SheetStyle &s) { s.bold = on; });
}

void Sheet::setFontItalic(const SheetRange &range, bool on)
{
    modifyStyle(range, [on](SheetStyle &s) { s.italic = on; });
}

void Sheet::setFontUnderline(const SheetRange &range, bool on)
{
    modifyStyle(range, [on](SheetStyle &s) { s.underline = on; });
}

void Sheet::setFont(const SheetRange &range, const QFont &font)
{
    modifyStyle(range, [&font](SheetStyle &s) { s.setFont(font); });
}

void Sheet::setHAlign(const SheetRange &range, HAlign align)
{
    modifyStyle(range, [align](SheetStyle &s) { s.hAlign = align; });
}

void Sheet::setVAlign(const SheetRange &range, VAlign align)
{
    modifyStyle(range, [align](SheetStyle &s) { s.vAlign = align; });
}

void Sheet::setWordWrap(const SheetRange &range, bool on)
{
    modifyStyle(range, [on](SheetStyle &s) { s.wordWrap = on; });
}

void Sheet::setForeColor(const SheetRange &range, const QColor &color)
{
    const QColor c = normalized(color);
    modifyStyle(range, [&c](SheetStyle &s) { s.foreColor = c; });
}

void Sheet::setBackColor(const SheetRange &range, const QColor &color)
{
    const QColor c = normalized(color);
    modifyStyle(range, [&c](SheetStyle &s) { s.backColor = c; });
}

void Sheet::setCellBorder(const SheetRange &range, int mask, const QColor &color, BorderLine line)
{
    const std::optional<SheetRange> block = resolve(range);
    if (!block)
        return;
    const SheetRange b = *block;
    const SheetBorder border{line, color.isValid() ? color.toRgb() : QColor(Qt::black)};
    auto side = [&border](int index) {
        return [index, &border](SheetStyle &s) { s.borders[size_t(index)] = border; };
    };
    ++m_quiet; // one notification for the block instead of one per pass
    if (mask == BorderMask::None) {
        modifyStyle(b, [](SheetStyle &s) { s.borders.fill(SheetBorder()); });
    } else {
        const int sides = mask & BorderMask::All;
        if (sides) {
            modifyStyle(b, [sides, &border](SheetStyle &s) {
                if (sides & BorderMask::Left)
                    s.borders[BorderLeft] = border;
                if (sides & BorderMask::Right)
                    s.borders[BorderRight] = border;
                if (sides & BorderMask::Top)
                    s.borders[BorderTop] = border;
                if (sides & BorderMask::Bottom)
                    s.borders[BorderBottom] = border;
            });
        }
        if (mask & BorderMask::Outline) {
            modifyStyle(SheetRange(b.col1, b.row1, b.col1, b.row2), side(BorderLeft));
            modifyStyle(SheetRange(b.col2, b.row1, b.col2, b.row2), side(BorderRight));
            modifyStyle(SheetRange(b.col1, b.row1, b.col2, b.row1), side(BorderTop));
            modifyStyle(SheetRange(b.col1, b.row2, b.col2, b.row2), side(BorderBottom));
        }
    }
    --m_quiet;
    emitCells(b.col1, b.row1, b.col2, b.row2);
}
