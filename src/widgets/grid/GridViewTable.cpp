#include "grid/GridViewTable.h"

#include "grid/GridDelegate.h"
#include "grid/GridView.h"
#include "grid/GridViewHeader.h"
#include "grid/Sheet.h"
#include "grid/SheetModel.h"

#include <QKeyEvent>
#include <QMouseEvent>

GridViewTable::GridViewTable(GridView *grid) : QTableView(grid), m_grid(grid)
{
    setHorizontalHeader(new GridViewHeader(Qt::Horizontal, grid));
    setVerticalHeader(new GridViewHeader(Qt::Vertical, grid));
    // Grid lines are drawn by the delegate, per direction and merged cells aside.
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    // Per-pixel scrolling stays cheap with many hidden rows and spans.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTabKeyNavigation(true);
    for (QHeaderView *h : {horizontalHeader(), verticalHeader()}) {
        h->setMinimumSectionSize(1);
        h->setSectionResizeMode(QHeaderView::Interactive);
        h->setHighlightSections(false);
        h->viewport()->installEventFilter(this);
    }
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

QWidget *GridViewTable::editorWidget() const
{
    if (!m_editIndex.isValid())
        return nullptr;
    return indexWidget(m_editIndex);
}

void GridViewTable::dropStaleEditingState()
{
    if (state() == QAbstractItemView::EditingState && !editorWidget())
        setState(QAbstractItemView::NoState);
}

bool GridViewTable::eventFilter(QObject *watched, QEvent *event)
{
    // Buttons pressed on a header are reported like those on the cells.
    if (event->type() == QEvent::MouseButtonPress
        && (watched == horizontalHeader()->viewport() || watched == verticalHeader()->viewport())) {
        auto *me = static_cast<QMouseEvent *>(event);
        auto *w = static_cast<QWidget *>(watched);
        emit m_grid->mouseDown(me->button(), me->modifiers(), w->mapTo(m_grid, me->position().toPoint()),
                               me->globalPosition().toPoint());
    }
    return QTableView::eventFilter(watched, event);
}

void GridViewTable::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    emit m_grid->keyDown(event->key(), event->modifiers(), handled);
    if (handled) {
        event->accept();
        return;
    }
    // The clipboard keys and Undo are the grid's owner's commands, the same
    // the menus send (Ctrl+V, Shift+Insert, Ctrl+C, Ctrl+Insert, Ctrl+X, Ctrl+Z).
    static const std::pair<QKeySequence::StandardKey, const char *> commands[] = {
        {QKeySequence::Copy, "Copy"}, {QKeySequence::Cut, "Cut"},
        {QKeySequence::Paste, "Paste"}, {QKeySequence::Undo, "Undo"}};
    for (const auto &[key, command] : commands) {
        if (event->matches(key)) {
            m_grid->requestCommand(QString::fromLatin1(command));
            event->accept();
            return;
        }
    }
    // Enter moves down a row (Shift+Enter up), as in a spreadsheet.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        stepRow(event->modifiers() & Qt::ShiftModifier ? MoveUp : MoveDown);
        event->accept();
        return;
    }
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && current.isValid()
        && m_grid->sheet().cellType(current.column() + 1, current.row() + 1) == CellType::CheckBox) {
        m_grid->toggleCheckBox(current.column() + 1, current.row() + 1);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool GridViewTable::pressCheckBox(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index != currentIndex())
        return false;
    const int col = index.column() + 1, row = index.row() + 1;
    if (m_grid->sheet().cellType(col, row) != CellType::CheckBox || !m_grid->isCellEditable(col, row))
        return false;
    m_pressed = index;
    m_pressedInside = true;
    viewport()->update(visualRect(index));
    return true;
}

void GridViewTable::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    emit m_grid->mouseDown(event->button(), event->modifiers(), viewport()->mapTo(m_grid, pos),
                           event->globalPosition().toPoint());
    m_grid->ensureSpans();
    const QModelIndex target = indexAt(pos);
    const QModelIndex current = currentIndex();
    if (target.isValid() && current.isValid() && target != current && !m_grid->announceLeave(current, target)) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
    pressCheckBox(event);
}

void GridViewTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click toggles a check box again.
    if (pressCheckBox(event)) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void GridViewTable::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed.isValid()) {
        const bool inside = indexAt(event->position().toPoint()) == QModelIndex(m_pressed);
        if (inside != m_pressedInside) {
            m_pressedInside = inside;
            viewport()->update(visualRect(m_pressed));
        }
        event->accept();
        return; // no drag selection while a check box is held
    }
    QTableView::mouseMoveEvent(event);
}

void GridViewTable::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed.isValid() && event->button() == Qt::LeftButton) {
        const QModelIndex index = m_pressed;
        const bool inside = indexAt(event->position().toPoint()) == index;
        m_pressed = QPersistentModelIndex();
        m_pressedInside = false;
        viewport()->update(visualRect(index));
        if (inside)
            m_grid->toggleCheckBox(index.column() + 1, index.row() + 1);
    }
    QTableView::mouseReleaseEvent(event);
}

void GridViewTable::paintEvent(QPaintEvent *event)
{
    m_grid->ensureSpans();
    m_grid->m_delegate->beginPaint();
    QTableView::paintEvent(event);
}

QModelIndex GridViewTable::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    m_grid->ensureSpans();
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    const QModelIndex current = currentIndex();
    if (next.isValid() && current.isValid() && next != current && !m_grid->announceLeave(current, next))
        return current;
    return next;
}

bool GridViewTable::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool wasEditing = isEditing();
    if (!wasEditing)
        m_lastTrigger = trigger;
    const bool result = QTableView::edit(index, trigger, event);
    if (!wasEditing && isEditing()) {
        m_editIndex = index;
        m_grid->editorOpened(index);
    }
    return result;
}

void GridViewTable::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The edit is over (its text committed or dropped) before Qt may open the
    // next cell's editor.
    const bool ours = editor && editor == editorWidget();
    if (ours)
        m_grid->editorClosing();
    // Enter (which ends an edit with SubmitModelCache) commits and moves down
    // a row, as in a spreadsheet; the window has reacted to the edit by then
    // (a new entry row below is there to move into).
    if (ours && hint == QAbstractItemDelegate::SubmitModelCache) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        stepRow(MoveDown);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void GridViewTable::stepRow(CursorAction action)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QModelIndex next = moveCursor(action, Qt::NoModifier); // the move may be refused
    if (next.isValid() && next != current) {
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
        scrollTo(next);
    }
}

void GridViewTable::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The headers shade the active row and column.
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}
