#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

#include <vector>

class GridView;
class Sheet;
struct SheetBorder;
struct SheetStyle;

// Draws and edits the cells of a GridView from its sheet: background
// (own colour, locked colour, alternating rows, selection), text in the
// cell's font, colour and alignment (a line too long for the cell ends with
// an ellipsis), check box pictures, the text of a run of
// equal cells in a merging column once across the run, grid lines and
// borders, and the frame of the active cell. Editors by cell type: a line
// (or, for wrapping cells, a multi-line) editor with the maximum length, a
// number editor holding the plain value, a date editor with a calendar.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridView *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    // Check boxes are toggled by the view itself (pressed pictures, keys).
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        return false;
    }

    // The pixels the text of a cell may take: the cell's (or its span's)
    // width in the view less the text's margins.
    int textWidth(int col, int row) const;
    // The text's margins inside a cell, clear of the cell's own borders.
    static void textMargins(const SheetStyle &st, int *left, int *right);

    // Style indices belong to one sheet's contents; forget the fonts made for them.
    void clearCache() { m_fonts.clear(); }
    // A new paint of the view begins: runs of merged cells are looked up afresh.
    void beginPaint() { m_runs.clear(); }

private:
    const QFont &fontFor(quint32 styleIndex) const;
    void drawBorders(QPainter *painter, const QRect &rect, int col, int row, int lastCol, int lastRow) const;
    // The visible run of equal texts around (col, row) in a merging column, as
    // its first and last row; false when the cell stands alone.
    bool mergeRun(int col, int row, const QString &text, int *first, int *last) const;

    struct Run
    {
        int col, first, last;
    };

    GridView *m_grid;
    mutable QHash<quint32, QFont> m_fonts;
    mutable std::vector<Run> m_runs; // found during the current paint
};
