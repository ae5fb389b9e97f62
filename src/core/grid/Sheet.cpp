/*
 * Implements the data side of Sheet: construction, copies and moves, row and column counts,
 * copy-on-write row blocks, cell texts and how they are shown, selection and settings. Row and
 * column vectors always hold one more slot than the count, because index 0 is the header row or
 * column. Each change writes into d first and then reports through the notifier, but only while
 * notifying() holds: a notifier exists, no beginUpdate batch is open and m_quiet is zero. Shared
 * RowCells blocks are copied only when a write really changes something, through detachRow for one
 * row or transformRows for a range.
 */
#include "grid/Sheet.h"

#include "grid/NumberFormat.h"
#include "grid/SheetNotifier.h"

#include <QSet>

#include <algorithm>

namespace {

// A static empty vector, so rowTexts can hand out a reference for rows that are out of range or
// have no block.
const std::vector<SheetCellText> &noTexts()
{
    static const std::vector<SheetCellText> empty;
    return empty;
}

// Binary search that relies on texts being sorted by column. It returns the first entry whose
// column is not less than col, so callers must still check it->col == col. With texts at columns 2
// and 5, col 3 lands on the entry for column 5.
std::vector<SheetCellText>::const_iterator findText(const std::vector<SheetCellText> &texts, int col)
{
    return std::lower_bound(texts.begin(), texts.end(), col,
                            [](const SheetCellText &t, int c) { return t.col < c; });
}

} // namespace

// Counts are clamped to 0..Max and get one extra slot for the headers. Style 0 is registered in
// styleIndex so that addStyle finds the default style. For example, Sheet(-5, 3) gives 1 column
// slot and 4 row slots.
Sheet::Sheet(int columns, int rows)
{
    d.styles.push_back(SheetStyle());
    d.styleIndex.insert(d.styles.front(), 0);
    d.rows.resize(size_t(std::clamp(rows, 0, MaxRows)) + 1);
    d.columns.resize(size_t(std::clamp(columns, 0, MaxColumns)) + 1);
}

Sheet::~Sheet() = default;

Sheet::Sheet(const Sheet &other) : d(other.d) {}

// The moved-from sheet is rebuilt into the constructor's empty state, so its counts read 0 rather
// than -1 and style(0) stays valid. m_notifier and the update depth are not moved.
Sheet::Sheet(Sheet &&other) noexcept : d(std::move(other.d))
{
    other.d = Data();
    other.d.styles.push_back(SheetStyle());
    other.d.styleIndex.insert(other.d.styles.front(), 0);
    other.d.rows.resize(1);
    other.d.columns.resize(1);
}

Sheet &Sheet::operator=(const Sheet &other)
{
    if (this != &other) {
        // The copy is made before replaceContents, so the swap gives this sheet a complete copy
        // and the old contents leave with the temporary.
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

void Sheet::replaceContents(Sheet &&other)
{
    beginUpdate();
    // Only d is swapped; the notifier, the update depth and the pending flag stay with this sheet.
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

void Sheet::beginUpdate()
{
    // Only the outermost call emits, and only if a notifier already exists. m_resetPending then
    // makes the matching endUpdate emit reset, so a notifier created inside the batch gets no
    // reset at its end.
    if (m_updateDepth++ == 0 && m_notifier) {
        m_resetPending = true;
        emit m_notifier->aboutToReset();
    }
}

void Sheet::endUpdate()
{
    // An endUpdate without a matching begin is ignored, which keeps the depth from going negative.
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
    // Reversed or empty ranges emit nothing.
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
    // The -1 ends are expanded first, then reversed ends are swapped, then everything is clipped.
    // Lower bounds are clipped to 0, so the header row and column can be part of the result. On a
    // 10-column sheet, columns 12..3 become 3..12 and then 3..10.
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

bool Sheet::setRowCount(int rows)
{
    if (rows < 0 || rows > MaxRows)
        return false;
    const int old = rowCount();
    // New rows are default RowData with no block, reported with the 1-based range old+1..rows.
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

void Sheet::removeTailRows(int count)
{
    const int old = rowCount();
    // first is the first row that falls away. With 10 rows and count 3, first is 8: rows 8..10 go
    // and the vector keeps indices 0..7. Spans and the selection are adjusted before rowsRemoved,
    // so listeners see a consistent sheet.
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

void Sheet::removeTailColumns(int count)
{
    const int old = columnCount();
    const int first = old - count + 1;
    if (notifying())
        emit m_notifier->columnsAboutToBeRemoved(first, old);
    d.columns.resize(size_t(first));
    // Columns also live inside each row's block, so every row (header row 0 included) has its
    // style vector cut to first entries and loses its texts from column first on.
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

void Sheet::clampSelection()
{
    // Negative values such as -1 for "all" are kept. Other values are capped at the count but
    // never below 1, so an empty sheet still points at cell 1.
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
    // A row without a block gets a new one; otherwise detach copies the block only if it is
    // shared. The reference is valid until the row's block is replaced.
    if (!r.cells)
        r.cells = new RowCells;
    else
        r.cells.detach();
    return *r.cells;
}

void Sheet::transformRows(int first, int last, const std::function<void(RowCells &)> &fn)
{
    first = std::max(first, 0);
    last = std::min(last, rowCount());
    // Maps each original block pointer to its result. Rows that shared a block before share the
    // result afterwards, and fn runs once per distinct block. Rows without a block (key null)
    // share whatever the first of them produced.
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
        // A block held by this row alone is edited in place; a shared block is copied first.
        if (!key)
            result = new RowCells;
        else if (row.cells->ref.loadRelaxed() == 1)
            result = row.cells;
        else
            result = new RowCells(*key);
        fn(*result);
        // An empty result is dropped, so no row keeps an empty block.
        if (result->isEmpty())
            result.reset();
        done.insert(key, result);
        row.cells = result;
    }
}

// ---- texts -------------------------------------------------------------------------

const std::vector<SheetCellText> &Sheet::rowTexts(int row) const
{
    // Out-of-range rows, negative ones included, give the empty vector; the column is not checked
    // here.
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

bool Sheet::setCellText(int col, int row, const QString &text)
{
    if (!validCell(col, row))
        return false;
    {
        // Checked on the const view before detachRow, so a write that changes nothing never copies
        // a shared block. Writing the same text, or an empty text to a cell without one, returns
        // true at once.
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
    // The row's block is released once it is empty.
    if (cells.isEmpty())
        d.rows[size_t(row)].cells.reset();
    // A change in row 0 is a column header, so it is reported as a column change; a change in
    // column 0 is reported as a row change.
    if (row == 0)
        emitColumns(col, col);
    else if (col == 0)
        emitRows(row, row);
    else
        emitCells(col, row, col, row);
    return true;
}

bool Sheet::setRowTexts(int row, std::vector<SheetCellText> texts)
{
    if (row < 1 || row > rowCount())
        return false;
    // A text is kept only if its column is greater than the last kept one, within 1..columnCount,
    // and its text is non-empty. previous starts at 0, so column 0 is dropped. Columns 3, 2, 5, 5
    // keep 3 and 5.
    int previous = 0;
    const auto unfit = [&](const SheetCellText &t) {
        const bool bad = t.col <= previous || t.col > columnCount() || t.text.isEmpty();
        if (!bad)
            previous = t.col;
        return bad;
    };
    texts.erase(std::remove_if(texts.begin(), texts.end(), unfit), texts.end());
    const std::vector<SheetCellText> &present = rowTexts(row);
    const bool hasHeader = !present.empty() && present.front().col == 0;
    // With nothing to add and nothing to remove, the row is left untouched and stays shared.
    if (texts.empty() && present.size() == (hasHeader ? 1u : 0u))
        return true;
    RowCells &cells = detachRow(row);
    // The existing row header is moved to the front of the new texts before the block's vector is
    // replaced.
    if (hasHeader)
        texts.insert(texts.begin(), std::move(cells.texts.front()));
    cells.texts = std::move(texts);
    if (cells.isEmpty())
        d.rows[size_t(row)].cells.reset();
    emitCells(1, row, columnCount(), row);
    return true;
}

QString Sheet::displayText(int col, int row) const
{
    NumberFormat::Text buffer;
    const QStringView shown = displayText(col, row, &buffer);
    // Comparing pointers tells whether the view points into buffer (a formatted text) or at the
    // cell's own text.
    if (shown.utf16() == buffer.constData())
        return shown.toString();
    return cellText(col, row); // shared, not copied
}

QStringView Sheet::displayText(int col, int row, NumberFormat::Text *buffer) const
{
    buffer->clear();
    const std::vector<SheetCellText> &texts = rowTexts(row);
    const auto it = findText(texts, col);
    if (it == texts.end() || it->col != col)
        return {};
    const QString &text = it->text;
    // Header cells are never formatted.
    if (col < 1 || row < 1)
        return text;
    const SheetStyle &s = cellStyle(col, row);
    switch (s.type) {
    case CellType::Number:
        // A number cell whose text does not parse is shown as it is.
        if (const auto v = NumberFormat::parse(text)) {
            NumberFormat::formatInto(*v, s.numberFormat, buffer);
            return QStringView(buffer->constData(), buffer->size());
        }
        return text;
    case CellType::Date:
        // The view points into buffer, which holds the formatted date as UTF-16 units.
        if (const QDate date = cellDate(col, row); date.isValid()) {
            const QString shown = date.toString(s.dateFormat);
            buffer->append(reinterpret_cast<const char16_t *>(shown.utf16()), shown.size());
            return QStringView(buffer->constData(), buffer->size());
        }
        return text;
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

QDate Sheet::cellDate(int col, int row) const
{
    const QString text = cellText(col, row).trimmed();
    if (text.isEmpty())
        return QDate();
    QDate date = QDate::fromString(text, cellStyle(col, row).dateFormat);
    // The fallback formats are tried in order, and only until one of them gives a valid date.
    static const char *const formats[] = {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"};
    for (const char *f : formats) {
        if (date.isValid())
            break;
        date = QDate::fromString(text, QLatin1String(f));
    }
    return date;
}

// ---- selection and settings ------------------------------------------------------------

void Sheet::setSelection(const SheetRange &block)
{
    SheetRange s = block;
    // -1 ends are kept as they are; only concrete ends are put in order. The selection is not
    // clipped to the sheet here.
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
    // Stored without any range check.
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

qint64 Sheet::estimatedMemory() const
{
    // Counts capacities, not sizes. seen counts each shared block once, and each text costs 24
    // bytes plus 2 per UTF-16 unit, so the result is a rough estimate.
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
