/*
 * Holds a grid's contents: cell texts and style slots per row, settings per row and column, a
 * table of distinct styles and merged spans. Row 0 and column 0 are the headers, so each vector
 * has one slot more than its count. Row cells sit behind explicitly shared pointers that copied
 * rows and copied sheets share until detachRow or transformRows copies one before a change. Cells
 * name styles by index into the interned table, and spans stay sorted by anchor for binary search.
 * Changes go out through a notifier made on first request; beginUpdate and endUpdate fold them
 * into one reset.
 */
#include "grid/Sheet.h"

#include "grid/NumberFormat.h"
#include "grid/SheetNotifier.h"

#include <QSet>

#include <algorithm>

namespace {

// Rows with no cells and rows out of range return a reference to this one empty list, so rowTexts
// never needs to build a vector.
const std::vector<SheetCellText> &noTexts()
{
    static const std::vector<SheetCellText> empty;
    return empty;
}

// Spans are kept in this order, by anchor row and then anchor column, and the binary searches over
// d.spans rely on it.
bool spanLess(const SheetSpan &a, const SheetSpan &b)
{
    return a.row != b.row ? a.row < b.row : a.col < b.col;
}

// Each row's texts are sorted by column, so this returns the first text at or after col, and
// callers test it->col == col. For texts in columns 2 and 5, col 3 gives the text of column 5 and
// col 6 gives end().
std::vector<SheetCellText>::const_iterator findText(const std::vector<SheetCellText> &texts, int col)
{
    return std::lower_bound(texts.begin(), texts.end(), col,
                            [](const SheetCellText &t, int c) { return t.col < c; });
}

// An invalid colour stays a default QColor and any other is stored in its RGB form, so the same
// colour given in another colour spec is stored the same way in a style.
QColor normalized(const QColor &c)
{
    return c.isValid() ? c.toRgb() : QColor();
}

} // namespace

// Style 0 is the default style and is entered in styleIndex too, so addStyle returns 0 for it.
// Counts are clamped to their maximum and get one header slot: Sheet(5, 10) makes 11 row slots and
// 6 column slots.
Sheet::Sheet(int columns, int rows)
{
    d.styles.push_back(SheetStyle());
    d.styleIndex.insert(d.styles.front(), 0);
    d.rows.resize(size_t(std::clamp(rows, 0, MaxRows)) + 1);
    d.columns.resize(size_t(std::clamp(columns, 0, MaxColumns)) + 1);
}

Sheet::~Sheet() = default;

// Only d is copied, and row cells stay shared with the source until one side writes. The notifier
// is not copied, so the copy starts with no listeners.
Sheet::Sheet(const Sheet &other) : d(other.d) {}

// The moved-from sheet is rebuilt as a valid empty sheet, with the default style at index 0 and
// only the header slots, so it can still be read and written.
Sheet::Sheet(Sheet &&other) noexcept : d(std::move(other.d))
{
    other.d = Data();
    other.d.styles.push_back(SheetStyle());
    other.d.styleIndex.insert(other.d.styles.front(), 0);
    other.d.rows.resize(1);
    other.d.columns.resize(1);
}

// The copy is made first and then swapped in, so listeners of this sheet see one aboutToReset and
// one reset and keep their notifier.
Sheet &Sheet::operator=(const Sheet &other)
{
    if (this != &other) {
        Sheet copy(other);
        replaceContents(std::move(copy));
    }
    return *this;
}

Sheet &Sheet::operator=(Sheet &&other) noexcept
{
    if (this != &other)
        replaceContents(std::move(other));
    return *this;
}

// Only d is swapped. m_notifier stays with this object, and the surrounding begin/end pair sends
// one reset to its listeners.
void Sheet::replaceContents(Sheet &&other)
{
    beginUpdate();
    std::swap(d, other.d);
    endUpdate();
}

// ---- notification --------------------------------------------------------------

SheetNotifier *Sheet::notifier()
{
    if (!m_notifier)
        m_notifier = std::make_unique<SheetNotifier>();
    return m_notifier.get();
}

// Calls nest by depth, and only the outermost one sends aboutToReset, and only when a notifier
// exists. m_resetPending records this, so endUpdate sends reset only to listeners that were
// warned.
void Sheet::beginUpdate()
{
    if (m_updateDepth++ == 0 && m_notifier) {
        m_resetPending = true;
        emit m_notifier->aboutToReset();
    }
}

// An endUpdate without a matching beginUpdate is ignored rather than making the depth negative.
// Reset goes out when the depth returns to 0 and a reset is pending.
void Sheet::endUpdate()
{
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0 && m_resetPending) {
        m_resetPending = false;
        if (m_notifier)
            emit m_notifier->reset();
    }
}

void Sheet::emitCells(int c1, int r1, int c2, int r2)
{
    if (notifying() && c1 <= c2 && r1 <= r2)
        emit m_notifier->cellsChanged(SheetRange(c1, r1, c2, r2));
}

void Sheet::emitRows(int first, int last)
{
    if (notifying() && first <= last)
        emit m_notifier->rowsChanged(first, last);
}

void Sheet::emitColumns(int first, int last)
{
    if (notifying() && first <= last)
        emit m_notifier->columnsChanged(first, last);
}

void Sheet::emitSpans(const SheetRange &range)
{
    if (notifying())
        emit m_notifier->spansChanged(range);
}

// ---- size ------------------------------------------------------------------------

std::optional<SheetRange> Sheet::resolve(const SheetRange &range) const
{
    SheetRange r = range;
    if (r.allColumns()) {
        r.col1 = 1;
        r.col2 = columnCount();
    }
    if (r.allRows()) {
        r.row1 = 1;
        r.row2 = rowCount();
    }
    if (r.col1 > r.col2)
        std::swap(r.col1, r.col2);
    if (r.row1 > r.row2)
        std::swap(r.row1, r.row2);
    r.col1 = std::max(r.col1, 0);
    r.row1 = std::max(r.row1, 0);
    r.col2 = std::min(r.col2, columnCount());
    r.row2 = std::min(r.row2, rowCount());
    if (r.col1 > r.col2 || r.row1 > r.row2)
        return std::nullopt;
    return r;
}

// A count outside 0..MaxRows returns false and changes nothing. Growing appends empty rows;
// shrinking goes through removeTailRows, which also trims spans and the selection.
bool Sheet::setRowCount(int rows)
{
    if (rows < 0 || rows > MaxRows)
        return false;
    const int old = rowCount();
    if (rows > old) {
        if (notifying())
            emit m_notifier->rowsAboutToBeInserted(old + 1, rows);
        d.rows.resize(size_t(rows) + 1);
        if (notifying())
            emit m_notifier->rowsInserted(old + 1, rows);
    } else if (rows < old) {
        removeTailRows(old - rows);
    }
    return true;
}

// With 10 rows and count 3, first is 8 and the vector is cut to 8 slots, 0..7. The rows are cut
// before spansRowsRemoved runs because it clips spans against the new rowCount().
void Sheet::removeTailRows(int count)
{
    const int old = rowCount();
    const int first = old - count + 1;
    if (notifying())
        emit m_notifier->rowsAboutToBeRemoved(first, old);
    d.rows.resize(size_t(first));
    spansRowsRemoved(first, count);
    clampSelection();
    if (notifying())
        emit m_notifier->rowsRemoved(first, old);
}

bool Sheet::setColumnCount(int columns)
{
    if (columns < 0 || columns > MaxColumns)
        return false;
    const int old = columnCount();
    if (columns > old) {
        if (notifying())
            emit m_notifier->columnsAboutToBeInserted(old + 1, columns);
        d.columns.resize(size_t(columns) + 1);
        if (notifying())
            emit m_notifier->columnsInserted(old + 1, columns);
    } else if (columns < old) {
        removeTailColumns(old - columns);
    }
    return true;
}

// Each row's style slots are cut to the remaining columns and its texts from column first on are
// erased. Rows are visited from 0, so the header texts of the removed columns go too.
void Sheet::removeTailColumns(int count)
{
    const int old = columnCount();
    const int first = old - count + 1;
    if (notifying())
        emit m_notifier->columnsAboutToBeRemoved(first, old);
    d.columns.resize(size_t(first));
    transformRows(0, rowCount(), [first](RowCells &cells) {
        if (cells.styles.size() > size_t(first))
            cells.styles.resize(size_t(first));
        cells.texts.erase(findText(cells.texts, first), cells.texts.end());
    });
    spansColumnsRemoved(first, count);
    clampSelection();
    if (notifying())
        emit m_notifier->columnsRemoved(first, old);
}

// Negative values are kept as they are; others are capped at the count, but never below 1. After
// columns shrink from 12 to 8, a col2 of 12 becomes 8.
void Sheet::clampSelection()
{
    auto clampTo = [](int v, int hi) { return v < 0 ? v : std::min(v, std::max(hi, 1)); };
    d.selection.col1 = clampTo(d.selection.col1, columnCount());
    d.selection.col2 = clampTo(d.selection.col2, columnCount());
    d.selection.row1 = clampTo(d.selection.row1, rowCount());
    d.selection.row2 = clampTo(d.selection.row2, rowCount());
    d.activeCol = clampTo(d.activeCol, columnCount());
    d.activeRow = clampTo(d.activeRow, rowCount());
}

// ---- row storage -------------------------------------------------------------------

Sheet::RowCells &Sheet::detachRow(int row)
{
    RowData &r = d.rows[size_t(row)];
    if (!r.cells)
        r.cells = new RowCells;
    else
        r.cells.detach();
    return *r.cells;
}

// Calls fn once per distinct RowCells in rows first..last, and rows that shared one before share
// the result afterwards, through the done map keyed by the old pointer. A RowCells held only here
// is changed in place, and a shared one is copied first. All rows without cells share one new
// RowCells, so styling 1000 empty rows allocates one. A result left empty is dropped, and the row
// goes back to having no cells.
void Sheet::transformRows(int first, int last, const std::function<void(RowCells &)> &fn)
{
    first = std::max(first, 0);
    last = std::min(last, rowCount());
    QHash<const RowCells *, QExplicitlySharedDataPointer<RowCells>> done;
    for (int r = first; r <= last; ++r) {
        RowData &row = d.rows[size_t(r)];
        const RowCells *key = row.cells.data();
        auto it = done.constFind(key);
        if (it != done.constEnd()) {
            row.cells = it.value();
            continue;
        }
        QExplicitlySharedDataPointer<RowCells> result;
        if (!key)
            result = new RowCells;
        else if (row.cells->ref.loadRelaxed() == 1)
            result = row.cells;
        else
            result = new RowCells(*key);
        fn(*result);
        if (result->isEmpty())
            result.reset();
        done.insert(key, result);
        row.cells = result;
    }
}

// ---- texts -------------------------------------------------------------------------

const std::vector<SheetCellText> &Sheet::rowTexts(int row) const
{
    if (row < 0 || row > rowCount())
        return noTexts();
    const RowData &r = d.rows[size_t(row)];
    return r.cells ? r.cells->texts : noTexts();
}

QString Sheet::cellText(int col, int row) const
{
    const std::vector<SheetCellText> &texts = rowTexts(row);
    auto it = findText(texts, col);
    return it != texts.end() && it->col == col ? it->text : QString();
}

// When validCell rejects the cell, false is returned and nothing changes. Writing empty text
// removes the entry, so this method never stores an empty string.
bool Sheet::setCellText(int col, int row, const QString &text)
{
    if (!validCell(col, row))
        return false;
    {
        const std::vector<SheetCellText> &texts = rowTexts(row);
        auto it = findText(texts, col);
        const bool present = it != texts.end() && it->col == col;
        if (present ? it->text == text : text.isEmpty())
            return true; // nothing changes, and a shared row stays shared
    }
    RowCells &cells = detachRow(row);
    auto it = std::lower_bound(cells.texts.begin(), cells.texts.end(), col,
                               [](const SheetCellText &t, int c) { return t.col < c; });
    if (it != cells.texts.end() && it->col == col) {
        if (text.isEmpty())
            cells.texts.erase(it);
        else
            it->text = text;
    } else {
        cells.texts.insert(it, SheetCellText{col, text});
    }
    // A row left with nothing, as RowCells::isEmpty judges it, drops its cells so that empty rows
    // stay null.
    if (cells.isEmpty())
        d.rows[size_t(row)].cells.reset();
    // Row 0 holds the column headers and column 0 the row headers, so a write there is reported as
    // a column or a row change instead of a cell change.
    if (row == 0)
        emitColumns(col, col);
    else if (col == 0)
        emitRows(row, row);
    else
        emitCells(col, row, col, row);
    return true;
}

// Header cells and empty cells come back as stored. A Number cell is reformatted when its text
// parses, and a Date cell when cellDate can read it; otherwise the raw text shows. With dateFormat
// "dd.MM.yyyy" and text "2025-3-7", the fallback "yyyy-M-d" reads it and "07.03.2025" is shown.
QString Sheet::displayText(int col, int row) const
{
    const QString text = cellText(col, row);
    if (text.isEmpty() || col < 1 || row < 1)
        return text;
    const SheetStyle &s = cellStyle(col, row);
    switch (s.type) {
    case CellType::Number:
        if (auto v = NumberFormat::parse(text))
            return NumberFormat::format(*v, s.numberFormat);
        return text;
    case CellType::Date: {
        const QDate date = cellDate(col, row);
        return date.isValid() ? date.toString(s.dateFormat) : text;
    }
    default:
        return text;
    }
}

std::optional<double> Sheet::cellValue(int col, int row) const
{
    return NumberFormat::parse(cellText(col, row));
}

bool Sheet::setCellValue(int col, int row, double value)
{
    return setCellText(col, row, NumberFormat::plain(value));
}

// The cell's own date format is tried first, then the fallbacks in order, stopping at the first
// valid date. Unless the cell's format reads it, "20250307" fails the first three fallbacks and is
// read by "yyyyMMdd". Empty text or no match gives an invalid QDate.
QDate Sheet::cellDate(int col, int row) const
{
    const QString text = cellText(col, row).trimmed();
    if (text.isEmpty())
        return QDate();
    QDate date = QDate::fromString(text, cellStyle(col, row).dateFormat);
    static const char *const formats[] = {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"};
    for (const char *f : formats) {
        if (date.isValid())
            break;
        date = QDate::fromString(text, QLatin1String(f));
    }
    return date;
}

// ---- styles ------------------------------------------------------------------------

const SheetStyle &Sheet::style(quint32 index) const
{
    return index < d.styles.size() ? d.styles[index] : d.styles.front();
}

// Equal styles get one index, so the table grows only by distinct styles. No method here removes
// an entry, so every index held by a cell or a column stays valid.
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

// A cell's slot holds its style index plus 1, so 0 means the column's style applies. Slot 4 gives
// style 3, while slot 0, a missing slot or a row without cells gives the column's style.
quint32 Sheet::cellStyleIndex(int col, int row) const
{
    if (row >= 0 && row <= rowCount()) {
        const RowCells *cells = d.rows[size_t(row)].cells.data();
        if (cells && col >= 0 && size_t(col) < cells->styles.size() && cells->styles[size_t(col)] != 0)
            return cells->styles[size_t(col)] - 1;
    }
    return columnStyleIndex(col);
}

// An index not yet in the table is ignored. Slot vectors shorter than c2 + 1 are padded with 0, so
// the columns left of c1 keep following their column style.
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

// Only cells without a style of their own follow the new column style.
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

// memo maps an old style index to its changed one, so each distinct style in the block is changed
// and interned once per call: a block of 10000 cells in 3 styles calls change 3 times.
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

// For a whole-column range the column styles change, and cells with slot 0 keep following them.
// Row 0 is not visited in that pass. Any other range gives each cell in the block its own slot,
// derived from the style it shows now.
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
            // The style the cell shows now: its own slot minus 1, or its column's style when the
            // slot is 0.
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
    // Sizes not above 0, NaN included, and sizes above 1638 points are ignored.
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

// Candidates are scanned until their anchor row passes row. A cell in no span gets a 1-by-1 span
// at itself, and Anchor marks the top-left cell of a span.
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

// A span sorting after the last one is appended; otherwise it goes in at its sorted place.
// maxSpanRows only grows here.
void Sheet::insertSpanSorted(const SheetSpan &s)
{
    if (d.spans.empty() || spanLess(d.spans.back(), s))
        d.spans.push_back(s);
    else
        d.spans.insert(std::upper_bound(d.spans.begin(), d.spans.end(), s, spanLess), s);
    d.maxSpanRows = std::max(d.maxSpanRows, s.rows);
}

// Anchors outside the sheet and sizes below 1 are refused, and the size is clipped at the sheet's
// edge: col 4 with 5 columns on a 6-column sheet keeps 3. Each overlapping span is removed and its
// area added to touched, so listeners repaint the cells it covered. A 1-by-1 request only clears
// overlaps.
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

// Any cell inside a span removes the whole span. The result is false when the cell lies in no
// span.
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

// Every span that overlaps the block even partly is removed whole, and listeners hear of it only
// when one was removed.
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
    // Spans anchored below the removed rows move up. A span overlapping them loses the overlap,
    // and an anchor inside them moves to first: rows 5..9 with rows 7..8 removed become 5..7.
    // Spans before from are kept unchanged. Spans left 1-by-1, empty or past the sheet are
    // dropped, and the rest are compacted in place through w.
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
    // Anchors moved to first can break column order: spans at column 5 of row 7 and column 1 of
    // row 8, with rows 7..8 removed, both end at row 7 in the wrong order.
    std::sort(d.spans.begin() + std::ptrdiff_t(from), d.spans.end(), spanLess);
    // maxSpanRows is reset only when no span is left; otherwise it stays an upper bound.
    if (d.spans.empty())
        d.maxSpanRows = 1;
}

// count rows were inserted at first; rows from there moved down by count. The
// order of spans does not change.
void Sheet::spansRowsInserted(int first, int count)
{
    // Spans before firstSpanReaching(first) end above first and stay as they are. A span running
    // across first grows: rows 3..6 with 2 rows inserted at 5 become 3..8.
    for (auto it = firstSpanReaching(first); it != d.spans.end(); ++it) {
        if (it->row >= first) {
            it->row += count;
        } else if (it->lastRow() >= first) {
            it->rows += count; // the insertion lies inside the span: it grows
            d.maxSpanRows = std::max(d.maxSpanRows, it->rows);
        }
    }
}

// Columns are not the sort key, so every span is visited. The arithmetic is that of
// spansRowsRemoved applied to columns, and maxSpanRows is recomputed because a dropped span may
// have been the tallest.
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

// ---- rows --------------------------------------------------------------------------

int Sheet::rowHeight(int row) const
{
    // A stored height below 0 means the default height, which rows outside the sheet also get.
    if (row < 0 || row > rowCount())
        return d.defaultRowHeight;
    const int h = d.rows[size_t(row)].height;
    return h < 0 ? d.defaultRowHeight : h;
}

bool Sheet::isRowHeightSet(int row) const
{
    return row >= 0 && row <= rowCount() && d.rows[size_t(row)].height >= 0;
}

// Row -1 sets every data row 1..rowCount but not the header row. A negative height is stored as
// -1, which goes back to the default.
void Sheet::setRowHeight(int row, int twips)
{
    const int h = twips < 0 ? -1 : twips;
    if (row == -1) {
        for (int r = 1; r <= rowCount(); ++r)
            d.rows[size_t(r)].height = h;
        emitRows(1, rowCount());
    } else if (row >= 0 && row <= rowCount()) {
        d.rows[size_t(row)].height = h;
        emitRows(row, row);
    }
}

// Negative values are ignored. Rows from 0 on are reported, because every row on the default
// height changes.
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

static void setFlag(quint8 &flags, quint8 flag, bool on)
{
    flags = on ? quint8(flags | flag) : quint8(flags & ~flag);
}

void Sheet::setRowHidden(int row, bool hidden)
{
    if (row == -1) {
        for (int r = 1; r <= rowCount(); ++r)
            setFlag(d.rows[size_t(r)].flags, RowHidden, hidden);
        emitRows(1, rowCount());
    } else if (row >= 0 && row <= rowCount()) {
        setFlag(d.rows[size_t(row)].flags, RowHidden, hidden);
        emitRows(row, row);
    }
}

bool Sheet::rowPageBreak(int row) const
{
    return row >= 0 && row <= rowCount() && (d.rows[size_t(row)].flags & RowPageBreak);
}

// Unlike the other row setters, a single row must be 1 or more here, so the header row takes no
// page break.
void Sheet::setRowPageBreak(int row, bool on)
{
    if (row == -1) {
        for (int r = 1; r <= rowCount(); ++r)
            setFlag(d.rows[size_t(r)].flags, RowPageBreak, on);
        emitRows(1, rowCount());
    } else if (row >= 1 && row <= rowCount()) {
        setFlag(d.rows[size_t(row)].flags, RowPageBreak, on);
        emitRows(row, row);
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

int Sheet::rowItemData(int row) const
{
    return row >= 0 && row <= rowCount() ? d.rows[size_t(row)].itemData : 0;
}

// Item data is stored without any change notice.
void Sheet::setRowItemData(int row, int value)
{
    if (row == -1) {
        for (int r = 1; r <= rowCount(); ++r)
            d.rows[size_t(r)].itemData = value;
    } else if (row >= 0 && row <= rowCount()) {
        d.rows[size_t(row)].itemData = value;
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

// Same rules as setRowHeight: col -1 covers columns 1..columnCount, and negative widths fall back
// to the default.
void Sheet::setColumnWidth(int col, int twips)
{
    const int w = twips < 0 ? -1 : twips;
    if (col == -1) {
        for (int c = 1; c <= columnCount(); ++c)
            d.columns[size_t(c)].width = w;
        emitColumns(1, columnCount());
    } else if (col >= 0 && col <= columnCount()) {
        d.columns[size_t(col)].width = w;
        emitColumns(col, col);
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
    if (col == -1) {
        for (int c = 1; c <= columnCount(); ++c)
            d.columns[size_t(c)].hidden = hidden;
        emitColumns(1, columnCount());
    } else if (col >= 0 && col <= columnCount()) {
        d.columns[size_t(col)].hidden = hidden;
        emitColumns(col, col);
    }
}

int Sheet::columnItemData(int col) const
{
    return col >= 0 && col <= columnCount() ? d.columns[size_t(col)].itemData : 0;
}

void Sheet::setColumnItemData(int col, int value)
{
    if (col == -1) {
        for (int c = 1; c <= columnCount(); ++c)
            d.columns[size_t(c)].itemData = value;
    } else if (col >= 0 && col <= columnCount()) {
        d.columns[size_t(col)].itemData = value;
    }
}

ColumnMerge Sheet::columnMerge(int col) const
{
    return col >= 0 && col <= columnCount() ? d.columns[size_t(col)].merge : ColumnMerge::None;
}

void Sheet::setColumnMerge(int col, ColumnMerge merge)
{
    if (col == -1) {
        for (int c = 1; c <= columnCount(); ++c)
            d.columns[size_t(c)].merge = merge;
        emitColumns(1, columnCount());
    } else if (col >= 0 && col <= columnCount()) {
        d.columns[size_t(col)].merge = merge;
        emitColumns(col, col);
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

// Scans up from the last row and gives 0 when no data row is used. The header row 0 is not looked
// at.
int Sheet::lastUsedRow(bool includeFormats) const
{
    for (int r = rowCount(); r >= 1; --r) {
        if (rowUsed(d.rows[size_t(r)].cells.data(), includeFormats))
            return r;
    }
    return 0;
}

// A row holding the same RowCells as the row before it is skipped. The style scan runs from the
// end only down to last + 1: with last 4 from texts and 9 slots, it checks slots 8 to 5. The
// result never exceeds columnCount().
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

// The row count stays the same. With 10 rows, inserting 5 at row 8 clips count to 3, drops rows
// 8..10 and puts 3 empty rows at 8.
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

// The row count stays the same: the rows are erased and as many empty rows are appended, so
// listeners see a removal followed by an insertion at the end.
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

// The column count stays the same, as with insertRows. Each row's style slots and texts from col
// on shift right by count, header texts in row 0 included. A slot vector ending before col needs
// no slot added.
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

// Texts left of col stay, those in col..last go, and those right of last shift left by count, and
// the style slots are erased the same way. The count is then restored with empty columns at the
// end.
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

// Texts in the block go. With dataOnly false, the cells' own styles also go back to 0, following
// the column, and trailing zero slots are trimmed so that a row left with nothing can drop its
// cells.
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

// ---- selection and settings ------------------------------------------------------------

void Sheet::setSelection(const SheetRange &block)
{
    SheetRange s = block;
    if (!s.allColumns() && s.col1 > s.col2)
        std::swap(s.col1, s.col2);
    if (!s.allRows() && s.row1 > s.row2)
        std::swap(s.row1, s.row2);
    d.selection = s;
    if (notifying())
        emit m_notifier->selectionChanged();
}

void Sheet::setActiveCell(int col, int row)
{
    d.activeCol = col;
    d.activeRow = row;
    if (notifying())
        emit m_notifier->selectionChanged();
}

void Sheet::setPrintSettings(const SheetPrintSettings &settings)
{
    d.print = settings;
    if (notifying())
        emit m_notifier->settingsChanged();
}

void Sheet::setDisplaySettings(const SheetDisplaySettings &settings)
{
    d.display = settings;
    if (notifying())
        emit m_notifier->settingsChanged();
}

// An estimate from capacities rather than sizes. A RowCells shared by several rows is counted
// once, and each text adds 24 bytes plus 2 per UTF-16 code unit.
qint64 Sheet::estimatedMemory() const
{
    qint64 bytes = qint64(d.rows.capacity() * sizeof(RowData) + d.columns.capacity() * sizeof(ColumnData)
                          + d.spans.capacity() * sizeof(SheetSpan) + d.styles.capacity() * sizeof(SheetStyle));
    QSet<const RowCells *> seen;
    for (const RowData &r : d.rows) {
        const RowCells *c = r.cells.data();
        if (!c || seen.contains(c))
            continue;
        seen.insert(c);
        bytes += qint64(sizeof(RowCells) + c->styles.capacity() * sizeof(quint32)
                        + c->texts.capacity() * sizeof(SheetCellText));
        for (const SheetCellText &t : c->texts)
            bytes += 24 + t.text.size() * 2;
    }
    return bytes;
}
