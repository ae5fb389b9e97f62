#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

class GridView;

// The table inside a GridView: reports keys and mouse buttons before acting,
// lets a move of the active cell be cancelled, toggles check boxes, hands the
// clipboard keys to the grid's owner, moves down a row on Enter, and keeps
// the spans in step with the sheet before it paints.
class GridViewTable : public QTableView
{
    Q_OBJECT
public:
    explicit GridViewTable(GridView *grid);
    using QTableView::edit;

    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    EditTrigger lastEditTrigger() const { return m_lastTrigger; }
    // The check box cell the mouse holds down (model index), if any.
    QModelIndex pressedCheckBox() const { return m_pressed; }
    // Whether the mouse holding the check box is still over it.
    bool pressedInside() const { return m_pressedInside; }
    // The open editor's widget, if any.
    QWidget *editorWidget() const;
    // Leaves the editing state when the editor went away without closing
    // (its row was removed or the model reset).
    void dropStaleEditingState();
    void refreshGeometries() { updateGeometries(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyboardSearch(const QString &) override {} // typing edits; it never jumps to a row

private:
    bool pressCheckBox(QMouseEvent *event);
    // Moves the active cell one row up or down (hidden rows passed over).
    void stepRow(CursorAction action);

    GridView *m_grid;
    EditTrigger m_lastTrigger = NoEditTriggers;
    QPersistentModelIndex m_pressed;
    QPersistentModelIndex m_editIndex;
    bool m_pressedInside = false;
};
