#pragma once

#include "grid/SheetStyle.h"
#include "grid/SheetTypes.h"

#include <QAbstractTableModel>
#include <QMetaObject>

#include <functional>
#include <optional>
#include <vector>

class Sheet;

// Item model over a Sheet for the grid view. The sheet stays the source of
// truth: the model holds no data of its own and turns the sheet's change
// notifications into Qt's model signals. Model row r is sheet row r + 1 and
// model column c is sheet column c + 1; row 0 and column 0 of the sheet (the
// headers) are the model's header data.
//
// The model does not own the sheet. When the sheet is destroyed the model
// says so (sheetDestroyed) and becomes empty.
class SheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        CellTypeRole = Qt::UserRole + 1, // int, CellType
        LockedRole,                      // bool
        StyleIndexRole,                  // quint32, index into the sheet's style table
        CellTextRole,                    // QString, the stored text (also for check boxes)
    };

    explicit SheetModel(Sheet *sheet = nullptr, QObject *parent = nullptr);
    ~SheetModel() override;

    Sheet *sheet() const { return m_sheet; }
    // Shows another sheet (one reset). nullptr leaves the model empty.
    void setSheet(Sheet *sheet);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Sheet coordinates of an index and back.
    static int sheetColumn(const QModelIndex &index) { return index.column() + 1; }
    static int sheetRow(const QModelIndex &index) { return index.row() + 1; }
    QModelIndex cellIndex(int col, int row) const { return index(row - 1, col - 1); }

    // Whether the user may change the cell: not locked, not static text, not
    // covered by a span (GridClipboard::isCellWritable).
    bool isCellEditable(int col, int row) const;
    // The text a user's entry stores in the cell, or nullopt when the entry is
    // refused (GridClipboard::cellEntry): number cells keep the plain value
    // ("1,234.50" -> "1234.5"), check boxes "1" or "0", edit cells are cut to
    // their maximum length.
    std::optional<QString> normalizedEntry(int col, int row, const QString &text) const;
    // Writes a user's entry (normalizedEntry) into an editable cell; false when
    // refused. Returns true also when the text stayed the same.
    bool writeEntry(int col, int row, const QString &text);

    // The pixels the view gives the text of a cell (set by the view). With it
    // the model gives a cell whose one-line text does not fit that text whole
    // as its tool tip (the view shows it cut with an ellipsis).
    void setTextWidthProvider(std::function<int(int col, int row)> provider) { m_textWidth = std::move(provider); }
    // The text as one line in width pixels of font: whole when it fits,
    // else cut with an ellipsis.
    // The font made smaller, down to the least size printing allows, so that
    // a one-line text fits width pixels, as the printed page shrinks it.
    static QFont shrunkFont(const QFont &font, const QString &text, int width);
    static QString fittedText(const QFont &font, const QString &text, int width);

    // Qt alignment flags of a cell style.
    static Qt::Alignment alignment(const SheetStyle &style);
    // Default header texts: column letters (A, B, ..., Z, AA, ...) and row numbers.
    static QString columnLetters(int col);

signals:
    // Forwarded from the sheet for the view (sheet coordinates, never -1).
    void spansChanged(const SheetRange &range);
    void rowAttributesChanged(int first, int last);
    void columnAttributesChanged(int first, int last);
    void settingsChanged();
    void sheetSelectionChanged();
    // Between these two the rows or columns of the sheet are being inserted or
    // removed (after the matching begin/end pair of the model).
    void structureAboutToChange();
    void structureChanged();
    // The sheet is being destroyed (its address is all that is left of it);
    // unless a handler gives the model another sheet, it becomes empty.
    void sheetDestroyed(Sheet *sheet);

private:
    bool isCell(const QModelIndex &index) const;
    void connectSheet();
    void disconnectSheet();
    void onCellsChanged(const SheetRange &range);
    void onRowsChanged(int first, int last);
    void onColumnsChanged(int first, int last);

    Sheet *m_sheet = nullptr;
    std::vector<QMetaObject::Connection> m_connections;
    std::function<int(int col, int row)> m_textWidth;
};
