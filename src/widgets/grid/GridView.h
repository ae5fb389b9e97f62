#pragma once

#include "grid/GridUndo.h"
#include "grid/Sheet.h"
#include "grid/SheetTypes.h"

#include <QAbstractItemView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <vector>

class GridDelegate;
class GridViewTable;
class QTableView;
class SheetModel;

// The spreadsheet grid of every data and letter window: a table view over a
// Sheet. The sheet is the source of truth; the view shows it, lets the user
// edit it and reports what the windows react to.
//
// Cells are addressed as in the sheet: (column, row) from 1. The view either
// owns an empty sheet of its own or shows one it is given (the letter windows
// keep two sheets). It follows the sheet's change notifications by itself: a
// batch (Sheet::UpdateGuard) or replaceContents arrives as one reset, after
// which the view sets sizes, hidden rows and spans once, in row order.
//
// What the view draws from the sheet: texts (number and date cells in their
// display formats), fonts, alignments, colours, borders, check boxes (the
// pictures "NO", "YES", "NOPRESS", "YESPRESS"), spans, columns that merge
// equal adjacent cells, row header marks, alternating row colours, selection
// and header colours, grid lines, hidden rows and columns, sizes in twips.
class GridView : public QWidget
{
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);             // shows a sheet of its own
    explicit GridView(Sheet *sheet, QWidget *parent = nullptr); // shows sheet, not owned
    ~GridView() override;

    Sheet &sheet() { return *m_sheet; }
    const Sheet &sheet() const { return *m_sheet; }
    // Shows another sheet (not owned); nullptr goes back to the view's own sheet.
    void setSheet(Sheet *sheet);

    SheetModel *model() const { return m_model; }
    QTableView *tableView() const;

    // The sheet changed wholesale without telling (normally the sheet's own
    // notifications do this): reset the model, then sizes, hidden flags and spans.
    void refresh();
    // Cells of range changed without telling: repaint them.
    void refreshCells(const SheetRange &range);

    // ---- active cell and selection (sheet coordinates) ------------------------
    int activeColumn() const;
    int activeRow() const;
    // Moves the active cell (and the selection onto it) and scrolls to it.
    // Announces leaveCell first; false when a handler cancelled or the cell is
    // outside the sheet.
    bool setActiveCell(int col, int row);
    // The selected block, always concrete (no -1); the active cell when nothing
    // else is selected.
    SheetRange selection() const;
    // Selects a block; -1 selects whole columns/rows. The active cell stays.
    void setSelection(const SheetRange &block);
    void scrollToCell(int col, int row);
    // The cell under a point in this widget's coordinates; false if none.
    bool cellAt(const QPoint &pos, int *col, int *row) const;
    // The rectangle of a cell (of its span, when in one) in this widget's coordinates.
    QRect cellRect(int col, int row) const;

    // ---- editing ---------------------------------------------------------------
    // True while a cell editor is open.
    bool editMode() const;
    // true opens the editor on the active cell (if editable); false commits
    // and closes an open editor.
    void setEditMode(bool on);
    // Whether the user may change the cell (not locked, not static text).
    bool isCellEditable(int col, int row) const;
    // Writes a text into a cell as the user's entry would (number cells keep the
    // plain value, check boxes "1"/"0", maximum length cut) and reports
    // cellChanged when the text changed. False for locked or refused entries.
    bool enterText(int col, int row, const QString &text);
    // Toggles an editable check box cell as a click does.
    bool toggleCheckBox(int col, int row);

    // ---- clipboard and edit commands ----------------------------------------------
    // Tab-separated text with CR LF rows, as spreadsheets exchange it. While a
    // cell is edited, copy and cut work on the editor's text and paste does
    // nothing. Cut and paste skip locked cells; paste stops at the last row
    // and column and reports cellChanged for every cell it changed.
    void copy();
    void cut();
    // Returns the number of cells changed.
    int paste();
    // The last row a paste of the clipboard at the active cell writes into
    // (hidden rows are passed over); may lie beyond the row count, so a window
    // can grow first. 0 when the clipboard holds no text.
    int pasteLastRow() const;
    // Empties the writable cells of the selection (check boxes unticked),
    // reporting cellChanged for each; while a cell is edited, the editor's
    // selected text. Returns the number of cells changed.
    int clearContents();

    // Takes back the grid's last edit (typing, a check box, paste, cut,
    // clear): the cells get their texts back (cellChanged for each), their
    // rows their item data and header texts, and rows added for the edit go
    // when still empty. While a cell is edited, the editor's own undo. The
    // history ends where the sheet was changed by anything but the grid's
    // edits (a refill, rows inserted or deleted, texts or marks written by a
    // window), so a step never puts back a text over a later change. True
    // when a step of the history was taken back.
    bool undo();
    bool canUndo() const { return m_undo.canUndo(); }
    // Forgets the history (a window wrote the sheet's rows away, say).
    void clearUndoHistory() { m_undo.clear(); }

    // What a window changes in the sheet around one of the grid's edits (rows
    // it adds for a paste) belongs to that edit's step of the history, and
    // the window's own writes inside it do not end the history.
    class EditGroup
    {
    public:
        explicit EditGroup(GridView &grid);
        ~EditGroup();
        EditGroup(const EditGroup &) = delete;
        EditGroup &operator=(const EditGroup &) = delete;

    private:
        GridView &m_grid;
    };

    // A command the user started on the grid itself ("Copy", "Cut", "Paste",
    // "Undo" from the keys): the grid asks its owner first (commandRequested),
    // so that keys and menus run the same code; nobody handling it, the grid
    // carries it out.
    void requestCommand(const QString &command);

    // ---- display shortcuts (they write the sheet's display settings) ----------
    void setGridLinesVisible(bool horizontal, bool vertical);

signals:
    // The user changed the content of a cell (typing, check box, paste, cut).
    void cellChanged(int col, int row);
    // An editor opened (mode true, changeMade false) or closed (mode false;
    // changeMade when the cell's text differs from before the edit).
    void editModeChanged(int col, int row, bool mode, bool changeMade);
    // A key reached the grid (not an open editor) before the grid acts on it.
    // Set handled to keep the grid from acting.
    void keyDown(int key, Qt::KeyboardModifiers modifiers, bool &handled);
    // A mouse button went down on the grid; pos in this widget's coordinates.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos,
                   const QPoint &globalPos);
    // The active cell is about to move from (col, row) to (newCol, newRow).
    // Setting cancel keeps it where it is (moves by the user and by
    // setActiveCell; a move forced by removed rows cannot be cancelled).
    void leaveCell(int col, int row, int newCol, int newRow, bool &cancel);
    // The selected block or the active cell changed.
    void selectionChanged();
    // The grid (or its editor) got the keyboard focus from outside.
    void focusGained();
    // The user asked the grid for an edit command (see requestCommand). An
    // owner that carries it out as its own command sets handled.
    void commandRequested(const QString &command, bool &handled);

private:
    friend class GridViewTable;
    friend class GridDelegate;

    void init();
    void attachModel();

    // Model and sheet notifications.
    void onModelReset();
    void onStructureAboutToChange();
    void onStructureChanged();
    void onSpansChanged(const SheetRange &range);
    void onRowAttributesChanged(int first, int last);
    void onColumnAttributesChanged(int first, int last);
    void onSettingsChanged();
    void onSheetSelectionChanged();
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onViewSelectionChanged();
    void onSectionResized(Qt::Orientation orientation, int logical, int oldSize, int newSize);

    // Bringing the view in step with the sheet.
    void applyAll();
    void applyRows(int first, int last);
    void applyColumns(int first, int last);
    void applyDisplay();
    void applySelectionFromSheet();
    void syncAllSpans();
    void ensureSpans();
    void setViewSpan(const SheetSpan &span);

    int rowPixels(int twips) const;
    int columnPixels(int twips) const;
    int rowTwips(int pixels) const;
    int columnTwips(int pixels) const;

    // Called by the table and the delegate.
    bool announceLeave(const QModelIndex &from, const QModelIndex &to);
    void editorOpened(const QModelIndex &index);
    void editorClosing();
    void commitEditorText(const QModelIndex &index, const QString &text);
    QWidget *openEditorWidget() const;

    Sheet m_ownSheet;
    Sheet *m_sheet = nullptr;
    SheetModel *m_model = nullptr;
    GridViewTable *m_table = nullptr;
    GridDelegate *m_delegate = nullptr;

    std::vector<SheetSpan> m_viewSpans; // what the table holds, sorted like the sheet's
    bool m_spansDirty = false;
    bool m_syncing = false;  // selection or active cell being written by the view itself
    bool m_applying = false; // sizes being written by the view itself
    QPersistentModelIndex m_announced; // target of the last announced move

    // The history of the grid's edits; m_ownEdits > 0 while the grid (or a
    // window inside an EditGroup) is changing the sheet.
    void beginOwnEdit();
    void endOwnEdit();
    void sheetChangedElsewhere();
    GridUndo m_undo;
    int m_ownEdits = 0;

    bool m_editing = false;
    int m_editCol = 0;
    int m_editRow = 0;
    QString m_editOldText;
};
