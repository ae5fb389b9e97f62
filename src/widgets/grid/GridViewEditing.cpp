// The grid view's active cell and selection, editing, clipboard and the
// history of edits: what the user does in the grid, as opposed to keeping the
// view in step with its sheet (GridView.cpp).
#include "grid/GridView.h"

#include "base/Units.h"
#include "grid/GridClipboard.h"
#include "grid/GridDelegate.h"
#include "grid/GridViewTable.h"
#include "grid/SheetModel.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <functional>

// ---- active cell and selection ----------------------------------------------------------

int GridView::activeColumn() const
{
    return m_sheet->activeColumn();
}

int GridView::activeRow() const
{
    return m_sheet->activeRow();
}

bool GridView::announceLeave(const QModelIndex &from, const QModelIndex &to)
{
    bool cancel = false;
    // Sheet coordinates are the model's row and column plus one; any handler may set cancel.
    emit leaveCell(from.column() + 1, from.row() + 1, to.column() + 1, to.row() + 1, cancel);
    if (cancel)
        return false;
    m_announced = to;
    return true;
}

bool GridView::setActiveCell(int col, int row)
{
    // A cell outside the sheet fails before any leaveCell is emitted.
    if (col < 1 || row < 1 || col > m_sheet->columnCount() || row > m_sheet->rowCount())
        return false;
    // The table's spans must be current before the span lookup and the move.
    ensureSpans();
    // A cell inside a span is redirected to the span's top-left cell; for example, asking for
    // (3,5) inside a span starting at (2,4) makes (2,4) current.
    const SheetSpanInfo info = m_sheet->cellSpan(col, row);
    const QModelIndex target = m_model->cellIndex(info.span.col, info.span.row);
    const QModelIndex current = m_table->currentIndex();
    // No leaveCell is sent when nothing is current or the target is already current; a cancel
    // leaves both the cell and the selection unchanged.
    if (current.isValid() && current != target && !announceLeave(current, target))
        return false;
    // ClearAndSelect also collapses the selection onto the new cell.
    m_table->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    m_table->scrollTo(target);
    return true;
}

SheetRange GridView::selection() const
{
    // Starts below 1 are raised to 1 so the block is always concrete; when resolve gives nothing,
    // the block is the active cell alone.
    if (const std::optional<SheetRange> b = m_sheet->resolve(m_sheet->selection()))
        return SheetRange(std::max(b->col1, 1), std::max(b->row1, 1), b->col2, b->row2);
    return SheetRange(activeColumn(), activeRow());
}

void GridView::setSelection(const SheetRange &block)
{
    const std::optional<SheetRange> b = m_sheet->resolve(block);
    // A block that resolves to nothing, or ends before the first row or column, is ignored.
    if (!b || b->col2 < 1 || b->row2 < 1)
        return;
    const QModelIndex tl = m_model->cellIndex(std::max(b->col1, 1), std::max(b->row1, 1));
    const QModelIndex br = m_model->cellIndex(b->col2, b->row2);
    // Only the selection changes; the current index, and so the active cell, stays.
    m_table->selectionModel()->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
}

void GridView::scrollToCell(int col, int row)
{
    ensureSpans();
    const QModelIndex index = m_model->cellIndex(col, row);
    if (index.isValid())
        m_table->scrollTo(index);
}

bool GridView::cellAt(const QPoint &pos, int *col, int *row) const
{
    // Hit-testing depends on the table's spans, so these are brought up to date first; ensureSpans
    // is not const, hence the cast.
    const_cast<GridView *>(this)->ensureSpans();
    const QPoint p = m_table->viewport()->mapFrom(this, pos);
    // Points on the headers or scroll bars lie outside the viewport and count as no cell.
    if (!m_table->viewport()->rect().contains(p))
        return false;
    const QModelIndex index = m_table->indexAt(p);
    if (!index.isValid())
        return false;
    // Either out-pointer may be null when the caller wants only one coordinate.
    if (col)
        *col = index.column() + 1;
    if (row)
        *row = index.row() + 1;
    return true;
}

QRect GridView::cellRect(int col, int row) const
{
    const_cast<GridView *>(this)->ensureSpans();
    const QModelIndex index = m_model->cellIndex(col, row);
    if (!index.isValid())
        return QRect();
    const QRect r = m_table->visualRect(index);
    // visualRect is in viewport coordinates, so the corner is mapped into this widget.
    return QRect(m_table->viewport()->mapTo(this, r.topLeft()), r.size());
}

void GridView::setGridLinesVisible(bool horizontal, bool vertical)
{
    SheetDisplaySettings ds = m_sheet->displaySettings();
    // An unchanged setting is not written, so the sheet sends no settings notification.
    if (ds.showHorizontalGridLines == horizontal && ds.showVerticalGridLines == vertical)
        return;
    ds.showHorizontalGridLines = horizontal;
    ds.showVerticalGridLines = vertical;
    m_sheet->setDisplaySettings(ds);
}

// ---- editing ----------------------------------------------------------------------------------

bool GridView::editMode() const
{
    // The flag alone is not enough; a live editor widget must also exist.
    return m_editing && openEditorWidget();
}

QWidget *GridView::openEditorWidget() const
{
    return m_table->editorWidget();
}

void GridView::setEditMode(bool on)
{
    if (on) {
        if (editMode())
            return;
        const QModelIndex index = m_table->currentIndex();
        // A locked or static cell silently ignores the request.
        if (index.isValid() && (m_model->flags(index) & Qt::ItemIsEditable))
            m_table->edit(index);
    } else if (QWidget *editor = openEditorWidget()) {
        // The text is committed through the delegate before closing, so the entry reaches the
        // sheet first.
        emit m_delegate->commitData(editor);
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool GridView::isCellEditable(int col, int row) const
{
    return m_model->isCellEditable(col, row);
}

void GridView::editorOpened(const QModelIndex &index)
{
    // An editor that opens while another is still flagged closes that one out first, so every
    // opening has its own closing notification.
    if (m_editing)
        editorClosing();
    m_editing = true;
    m_editCol = index.column() + 1;
    m_editRow = index.row() + 1;
    // The text before editing is kept so the closing notification can tell whether it changed.
    m_editOldText = m_sheet->cellText(m_editCol, m_editRow);
    emit editModeChanged(m_editCol, m_editRow, true, false);
}

void GridView::editorClosing()
{
    if (!m_editing)
        return;
    m_editing = false;
    // Compares with the sheet's current text, so an edit that ends on the same text reports no
    // change.
    const bool changed = m_sheet->cellText(m_editCol, m_editRow) != m_editOldText;
    emit editModeChanged(m_editCol, m_editRow, false, changed);
}

void GridView::commitEditorText(const QModelIndex &index, const QString &text)
{
    enterText(index.column() + 1, index.row() + 1, text);
}

bool GridView::enterText(int col, int row, const QString &text)
{
    // Locked cells are refused before any history step is begun.
    if (!m_model->isCellEditable(col, row))
        return false;
    // The group makes this one history step; a window's EditGroup around the call folds it into
    // its own.
    EditGroup group(*this);
    const QString before = m_sheet->cellText(col, row);
    // The old text is captured before writing so that undo can put it back.
    m_undo.capture(*m_sheet, SheetRange(col, row));
    if (!m_model->writeEntry(col, row, text))
        return false;
    // Only a real change is recorded and announced; entering the same text still returns true.
    if (m_sheet->cellText(col, row) != before) {
        m_undo.changed({{col, row}});
        emit cellChanged(col, row);
    }
    return true;
}

bool GridView::toggleCheckBox(int col, int row)
{
    if (m_sheet->cellType(col, row) != CellType::CheckBox)
        return false;
    // A cell with no value counts as unticked, and any nonzero value counts as ticked, so a value
    // of 2 toggles to "0".
    const bool on = m_sheet->cellValue(col, row).value_or(0) != 0;
    return enterText(col, row, on ? QStringLiteral("0") : QStringLiteral("1"));
}

// ---- clipboard -------------------------------------------------------------------------------------

namespace {

// While a cell is edited, the clipboard commands act on the editor's text:
// runs the step that fits the editor and says so; false when none is open.
template<class LineStep, class TextStep>
bool inEditor(QWidget *editor, LineStep onLine, TextStep onText)
{
    // Returns false only when no editor is open; an editor of another type swallows the command
    // without acting, but still returns true.
    if (!editor)
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        std::invoke(onLine, line);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
        std::invoke(onText, text);
    return true;
}

} // namespace

void GridView::copy()
{
    // The member-function pointers are run on the editor through std::invoke.
    if (inEditor(openEditorWidget(), &QLineEdit::copy, &QPlainTextEdit::copy))
        return;
    GridClipboard::setSystemText(GridClipboard::blockText(*m_sheet, selection()));
}

void GridView::cut()
{
    if (inEditor(openEditorWidget(), &QLineEdit::cut, &QPlainTextEdit::cut))
        return;
    const SheetRange block = selection();
    // The whole block goes to the clipboard, but only the cells that clearBlock reports as changed
    // are recorded and announced.
    GridClipboard::setSystemText(GridClipboard::blockText(*m_sheet, block));
    EditGroup group(*this);
    m_undo.capture(*m_sheet, block);
    const GridClipboard::CellList changed = GridClipboard::clearBlock(*m_sheet, block);
    m_undo.changed(changed);
    for (const auto &[c, r] : changed)
        emit cellChanged(c, r);
}

int GridView::paste()
{
    // Nothing is pasted into an open editor; the result is 0.
    if (editMode())
        return 0;
    const QString text = GridClipboard::systemText();
    if (text.isEmpty())
        return 0;
    EditGroup group(*this);
    const int col = activeColumn(), row = activeRow();
    // The step covers from the active cell to the sheet's last column, down to the paste's last
    // row capped at the current row count, because later rows do not exist yet; for example, a
    // five-line text at row 8 with no hidden rows ends at 12, or at 10 on a ten-row sheet.
    const int last = std::min(GridClipboard::pasteLastRow(*m_sheet, row, text), m_sheet->rowCount());
    m_undo.capture(*m_sheet, SheetRange(col, row, m_sheet->columnCount(), last));
    const GridClipboard::CellList changed = GridClipboard::pasteText(*m_sheet, col, row, text);
    m_undo.changed(changed);
    for (const auto &[c, r] : changed)
        emit cellChanged(c, r);
    return int(changed.size());
}

int GridView::clearContents()
{
    // With an editor open, only its selected text goes, and 0 cells count as changed.
    if (QWidget *editor = openEditorWidget()) {
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // Without a selection, del() would remove the character after the cursor, so it is
            // skipped.
            if (line->hasSelectedText())
                line->del();
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(editor)) {
            text->textCursor().removeSelectedText();
        }
        return 0;
    }
    const SheetRange block = selection();
    EditGroup group(*this);
    m_undo.capture(*m_sheet, block);
    const GridClipboard::CellList changed = GridClipboard::clearBlock(*m_sheet, block);
    m_undo.changed(changed);
    for (const auto &[c, r] : changed)
        emit cellChanged(c, r);
    return int(changed.size());
}

// ---- the history of edits -----------------------------------------------------------------------

GridView::EditGroup::EditGroup(GridView &grid) : m_grid(grid)
{
    // The counter lets groups nest; every group pairs a begin with the end in its destructor.
    m_grid.beginOwnEdit();
}

GridView::EditGroup::~EditGroup()
{
    m_grid.endOwnEdit();
}

void GridView::beginOwnEdit()
{
    ++m_ownEdits;
    m_undo.begin(*m_sheet);
}

void GridView::endOwnEdit()
{
    m_undo.end();
    --m_ownEdits;
}

void GridView::sheetChangedElsewhere()
{
    // Only a change that arrives while no own edit is in progress ends the history.
    if (m_ownEdits == 0)
        m_undo.clear();
}

bool GridView::undo()
{
    if (QWidget *editor = openEditorWidget()) {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->undo();
        else if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
            text->undo();
        // The editor's own undo takes no history step, so the result is false.
        return false;
    }
    std::optional<GridUndo::Step> step = m_undo.takeLast();
    if (!step)
        return false;
    ++m_ownEdits; // putting back is no change from elsewhere, and no new step
    const GridClipboard::CellList restored = GridUndo::restoreCells(*m_sheet, *step);
    for (const auto &[c, r] : restored)
        emit cellChanged(c, r);
    // Rows are restored after the cells; rows added for the edit go here once they are empty.
    GridUndo::restoreRows(*m_sheet, *step);
    --m_ownEdits;
    // The cursor goes to the first cell put back, so the user sees what changed.
    for (const auto &[key, text] : step->cells) {
        const auto [c, r] = key;
        // Cells that now lie beyond the sheet, such as those in rows just removed, or in hidden
        // rows or columns, cannot take the cursor.
        if (c <= m_sheet->columnCount() && r <= m_sheet->rowCount() && !m_sheet->isRowHidden(r)
            && !m_sheet->isColumnHidden(c)) {
            // A leaveCell handler may still cancel this move; undo returns true regardless.
            setActiveCell(c, r);
            break;
        }
    }
    return true;
}

void GridView::requestCommand(const QString &command)
{
    bool handled = false;
    // The owner gets the first chance, so keys and menus run the same code.
    emit commandRequested(command, handled);
    if (handled)
        return;
    // A command name not listed here, if not handled by the owner, does nothing.
    if (command == QLatin1String("Copy"))
        copy();
    else if (command == QLatin1String("Cut"))
        cut();
    else if (command == QLatin1String("Paste"))
        paste();
    else if (command == QLatin1String("Undo"))
        undo();
    else if (command == QLatin1String("Clear"))
        clearContents();
}

int GridView::pasteLastRow() const
{
    // Uses the same start row that paste uses, the active row, and the clipboard as it is now.
    return GridClipboard::pasteLastRow(*m_sheet, activeRow(), GridClipboard::systemText());
}
