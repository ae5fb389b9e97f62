/*
 * Records a grid's edits as undo steps and puts them back. begin, capture, changed and end must
 * come in that order. The depth counter merges nested pairs into one pending step, and the
 * captured maps hold the before-state only while recording. end moves the step onto a bounded
 * history. takeLast pops it, and the static restoreCells and then restoreRows apply it to a sheet.
 */
#include "grid/GridUndo.h"

#include "grid/Sheet.h"

#include <algorithm>

namespace {

// Row goes in the high 32 bits and column in the low: (3, 2) gives 0x0000000200000003.
quint64 cellKey(int col, int row)
{
    return (quint64(quint32(row)) << 32) | quint32(col);
}

} // namespace

void GridUndo::begin(const Sheet &sheet)
{
    // Only the outermost begin starts a step; inner calls only deepen the nesting.
    if (m_depth++ > 0)
        return;
    m_pending = Step();
    // The row count before the action is what restoreRows shrinks back to.
    m_pending.rowCount = sheet.rowCount();
    m_capturedTexts.clear();
    m_capturedRows.clear();
}

void GridUndo::capture(const Sheet &sheet, const SheetRange &block)
{
    if (m_depth == 0)
        return;
    // Rows are limited to the sheet. Columns need no limit, since only existing texts are read.
    const int r1 = std::max(block.row1, 1), r2 = std::min(block.row2, sheet.rowCount());
    for (int r = r1; r <= r2; ++r) {
        // The first capture of a row or cell in a step wins, so later captures after partial
        // changes keep the state from before the action.
        if (!m_capturedRows.count(r))
            m_capturedRows[r] = RowMarks{sheet.rowItemData(r), sheet.rowHeaderText(r)};
        for (const SheetCellText &t : sheet.rowTexts(r)) {
            if (t.col < block.col1 || t.col > block.col2)
                continue;
            const quint64 key = cellKey(t.col, r);
            if (!m_capturedTexts.contains(key))
                m_capturedTexts.insert(key, t.text);
        }
    }
}

void GridUndo::changed(const GridClipboard::CellList &cells)
{
    if (m_depth == 0)
        return;
    for (const auto &[c, r] : cells) {
        const Key key(c, r);
        const bool known = std::any_of(m_pending.cells.begin(), m_pending.cells.end(),
                                       [&](const auto &cell) { return cell.first == key; });
        if (known)
            continue; // the text before the action was taken the first time
        // A cell without text was never put in m_capturedTexts, so value() gives the empty string
        // it held before.
        m_pending.cells.emplace_back(key, m_capturedTexts.value(cellKey(c, r)));
        if (!m_pending.rows.count(r)) {
            const auto it = m_capturedRows.find(r);
            if (it != m_capturedRows.end())
                m_pending.rows[r] = it->second;
        }
    }
}

void GridUndo::end()
{
    // A stray end does nothing, and only the outermost end finishes the step.
    if (m_depth == 0 || --m_depth > 0)
        return;
    m_capturedTexts.clear();
    m_capturedRows.clear();
    if (m_pending.cells.empty())
        return;
    m_steps.push_back(std::move(m_pending));
    m_pending = Step();
    // The oldest steps are dropped first: with the default limit of 100, a 101st step removes the
    // first.
    while (int(m_steps.size()) > m_limit)
        m_steps.pop_front();
}

void GridUndo::clear()
{
    m_steps.clear();
}

std::optional<GridUndo::Step> GridUndo::takeLast()
{
    if (m_steps.empty())
        return std::nullopt;
    Step step = std::move(m_steps.back());
    m_steps.pop_back();
    return step;
}

GridClipboard::CellList GridUndo::restoreCells(Sheet &sheet, const Step &step)
{
    GridClipboard::CellList restored;
    for (const auto &[key, text] : step.cells) {
        const auto [c, r] = key;
        // Cells now outside the sheet, such as on rows removed since, are skipped.
        if (c < 1 || r < 1 || c > sheet.columnCount() || r > sheet.rowCount())
            continue;
        if (sheet.cellText(c, r) != text) {
            sheet.setCellText(c, r, text);
            restored.emplace_back(c, r);
        }
    }
    return restored;
}

void GridUndo::restoreRows(Sheet &sheet, const Step &step)
{
    for (const auto &[r, marks] : step.rows) {
        if (r < 1 || r > sheet.rowCount())
            continue;
        if (sheet.rowItemData(r) != marks.itemData)
            sheet.setRowItemData(r, marks.itemData);
        if (sheet.rowHeaderText(r) != marks.headerText)
            sheet.setRowHeaderText(r, marks.headerText);
    }
    const int rows = sheet.rowCount();
    // Rows are only dropped when the sheet grew past the count stored in the step.
    if (step.rowCount < 0 || rows <= step.rowCount)
        return;
    for (int r = step.rowCount + 1; r <= rows; ++r) {
        // Run after restoreCells, the pasted texts in added rows are already cleared, so the rows
        // can go. Run before it, they still hold text and stay.
        if (!sheet.rowTexts(r).empty() || sheet.isRowHidden(r))
            return; // something was put there since: the rows stay
    }
    sheet.setRowCount(step.rowCount);
}
