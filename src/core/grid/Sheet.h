#pragma once

#include "grid/NumberFormat.h"
#include "grid/SheetSettings.h"
#include "grid/SheetStyle.h"
#include "grid/SheetTypes.h"

#include <QDate>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QSharedData>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SheetNotifier;

// The data of one spreadsheet grid, without any widget: cells with text and a
// shared style, spans, row and column attributes, selection and print settings.
//
// Addressing: columns and rows count from 1; row 0 holds the column headers and
// column 0 the row headers (cellText(c, 0) is the header of column c,
// cellText(0, r) the header of row r). Operations that take a SheetRange or
// say so accept -1 for "all columns" / "all rows" (1..count).
//
// Storage: a row holds a copy-on-write block with its texts (sparse, sorted by
// column) and its style indices (dense up to the last styled column), so
// copying rows shares the block and costs a reference count. A cell's style is
// an index into the sheet's style table; a cell without a style of its own
// shows the style of its column. Writing a text equal to the one present does
// nothing (and keeps rows shared).
class Sheet
{
public:
    static constexpr int MaxRows = 2'000'000;
    static constexpr int MaxColumns = 16'384;
    static constexpr int DefaultRowHeight = 300;    // twips
    static constexpr int DefaultColumnWidth = 1200; // twips
    // Width units of the grid ("set the width to 4.0") in twips.
    static constexpr int TwipsPerWidthUnit = 120;

    explicit Sheet(int columns = 0, int rows = 0);
    ~Sheet();
    // Copies and moves take the contents only: the notifier stays with its sheet.
    Sheet(const Sheet &other);
    Sheet(Sheet &&other) noexcept;
    Sheet &operator=(const Sheet &other);
    Sheet &operator=(Sheet &&other) noexcept;

    // Takes other's contents as one reset (aboutToReset, swap, reset).
    void replaceContents(Sheet &&other);

    // ---- change notification -------------------------------------------------
    SheetNotifier *notifier(); // created on first call, owned by the sheet
    // Batches: between the outermost begin and end nothing but one aboutToReset
    // (at begin) and one reset (at end) is emitted. Nested calls count.
    void beginUpdate();
    void endUpdate();
    bool updatesSuspended() const { return m_updateDepth > 0; }
    class UpdateGuard
    {
    public:
        explicit UpdateGuard(Sheet &s) : m_sheet(s) { m_sheet.beginUpdate(); }
        ~UpdateGuard() { m_sheet.endUpdate(); }
        UpdateGuard(const UpdateGuard &) = delete;
        UpdateGuard &operator=(const UpdateGuard &) = delete;

    private:
        Sheet &m_sheet;
    };

    // ---- size ------------------------------------------------------------------
    int rowCount() const { return int(d.rows.size()) - 1; }
    int columnCount() const { return int(d.columns.size()) - 1; }
    // Shrinking drops the rows/columns that fall away with their cells and spans.
    bool setRowCount(int rows);
    bool setColumnCount(int columns);
    // The concrete block of range inside the sheet (-1 resolved, clipped to
    // 0..count); nullopt when nothing of it lies inside.
    std::optional<SheetRange> resolve(const SheetRange &range) const;

    // ---- texts -----------------------------------------------------------------
    QString cellText(int col, int row) const;
    bool setCellText(int col, int row, const QString &text);
    // What the cell shows: number cells formatted with their number format,
    // valid dates in their date format, everything else the text itself.
    QString displayText(int col, int row) const;
    // The same for reading many cells: a text that has to be made is written
    // into buffer and the view shows it there; otherwise the view shows the
    // cell's own text. Valid until the buffer or the cell changes.
    QStringView displayText(int col, int row, NumberFormat::Text *buffer) const;
    // The plain numeric value of the text ("1,234.50" -> 1234.5); nullopt if none.
    std::optional<double> cellValue(int col, int row) const;
    // Stores the value's plain text ("1234.5").
    bool setCellValue(int col, int row, double value);
    // The text read as a date (the cell's date format first, then yyyy-M-d,
    // yyyy/M/d, yyyy.M.d, yyyyMMdd); invalid QDate if it is none.
    QDate cellDate(int col, int row) const;
    bool isCellDateValid(int col, int row) const { return cellDate(col, row).isValid(); }
    // The non-empty texts of a row, sorted by column; column 0 is the row
    // header. The fast way to visit every text: for r in rows, for t in rowTexts(r).
    const std::vector<SheetCellText> &rowTexts(int row) const;
    // Gives row (from 1) the texts of its cells at once, the fast way to fill
    // many rows: texts sorted by column, in 1..columnCount, none empty (any
    // other is left out). The row's cell texts are replaced; its header stays.
    bool setRowTexts(int row, std::vector<SheetCellText> texts);

    // ---- styles ----------------------------------------------------------------
    // The style table: index 0 is the default style. Indices stay valid for the
    // sheet's lifetime (until replaceContents / assignment).
    int styleCount() const { return int(d.styles.size()); }
    const SheetStyle &style(quint32 index) const;
    quint32 addStyle(const SheetStyle &style); // finds or adds; returns its index
    // Effective style of a cell: its own, else its column's.
    quint32 cellStyleIndex(int col, int row) const;
    const SheetStyle &cellStyle(int col, int row) const { return style(cellStyleIndex(col, row)); }
    bool cellHasOwnStyle(int col, int row) const;
    quint32 columnStyleIndex(int col) const;
    // Give the cells of a block (no -1) a style of their own by table index, or
    // set a column's style; an index outside the table is ignored.
    void setCellStyleIndex(const SheetRange &block, quint32 index);
    void setColumnStyleIndex(int col, quint32 index);

    // Style writes. A range with row -1 sets the column's style (which new rows
    // take) and every own style of those columns; otherwise each cell of the
    // block gets a style of its own.
    void modifyStyle(const SheetRange &range, const std::function<void(SheetStyle &)> &change);
    void setCellStyle(const SheetRange &range, const SheetStyle &style);
    void setCellType(const SheetRange &range, CellType type);
    void setEditMaxLength(const SheetRange &range, int maxLength);
    void setNumberFormat(const SheetRange &range, const QString &format);
    void setDateFormat(const SheetRange &range, const QString &format);
    void setLocked(const SheetRange &range, bool locked);
    void setFontName(const SheetRange &range, const QString &name);
    void setFontSize(const SheetRange &range, double points);
    void setFontBold(const SheetRange &range, bool on);
    void setFontItalic(const SheetRange &range, bool on);
    void setFontUnderline(const SheetRange &range, bool on);
    void setFont(const SheetRange &range, const QFont &font);
    void setHAlign(const SheetRange &range, HAlign align);
    void setVAlign(const SheetRange &range, VAlign align);
    void setWordWrap(const SheetRange &range, bool on);
    void setForeColor(const SheetRange &range, const QColor &color);
    void setBackColor(const SheetRange &range, const QColor &color);
    // Borders by side mask (BorderMask): 1 left, 2 right, 4 top, 8 bottom of every
    // cell; 16 the outline of the block; 0 removes all sides of every cell.
    void setCellBorder(const SheetRange &range, int mask, const QColor &color = QColor(Qt::black),
                       BorderLine line = BorderLine::Thin);

    // Shortcuts of cellStyle().
    CellType cellType(int col, int row) const { return cellStyle(col, row).type; }
    bool isCellLocked(int col, int row) const { return cellStyle(col, row).locked; }

    // ---- spans -----------------------------------------------------------------
    SheetSpanInfo cellSpan(int col, int row) const;
    // Adds a span anchored at (col, row), clipped to the sheet; spans overlapping
    // it are removed first. 1 x 1 only removes (splits) what was there.
    bool addCellSpan(int col, int row, int cols, int rows);
    // Removes the span holding (col, row).
    bool removeCellSpan(int col, int row);
    // Removes every span with a cell in range.
    void removeSpans(const SheetRange &range);
    // All spans, sorted by anchor row, then column.
    const std::vector<SheetSpan> &spans() const { return d.spans; }
    // Spans anchored in rows first..last, in order.
    std::vector<SheetSpan> spansInRows(int first, int last) const;

    // ---- rows (-1 = rows 1..rowCount in setters) --------------------------------
    int rowHeight(int row) const; // twips
    bool isRowHeightSet(int row) const;
    void setRowHeight(int row, int twips); // < 0: back to the default
    int defaultRowHeight() const { return d.defaultRowHeight; }
    void setDefaultRowHeight(int twips);
    bool isRowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    bool rowPageBreak(int row) const; // page break before the row
    void setRowPageBreak(int row, bool on);
    std::vector<int> pageBreakRows() const; // rows with a break before them, ascending
    // A page break that goes on with the pages before it (a letter's next
    // page): printed page numbers count on over it. Only meaningful with a
    // page break on the row.
    bool rowBreakContinues(int row) const;
    void setRowBreakContinues(int row, bool on);
    int rowItemData(int row) const;
    void setRowItemData(int row, int value);
    QString rowHeaderText(int row) const { return cellText(0, row); }
    void setRowHeaderText(int row, const QString &text) { setCellText(0, row, text); }

    // ---- columns (-1 = columns 1..columnCount in setters) -----------------------
    int columnWidth(int col) const; // twips
    bool isColumnWidthSet(int col) const;
    void setColumnWidth(int col, int twips); // < 0: back to the default
    static int widthUnitsToTwips(double units) { return int(units * TwipsPerWidthUnit + 0.5); }
    int defaultColumnWidth() const { return d.defaultColumnWidth; }
    void setDefaultColumnWidth(int twips);
    bool isColumnHidden(int col) const;
    void setColumnHidden(int col, bool hidden);
    int columnItemData(int col) const;
    void setColumnItemData(int col, int value);
    ColumnMerge columnMerge(int col) const;
    void setColumnMerge(int col, ColumnMerge merge);
    QString columnHeaderText(int col) const { return cellText(col, 0); }
    void setColumnHeaderText(int col, const QString &text) { setCellText(col, 0, text); }
    QString columnFieldName(int col) const; // bound database field
    void setColumnFieldName(int col, const QString &name);

    // ---- used area -------------------------------------------------------------
    // Last row / column (from 1) holding a non-empty text; with includeFormats also
    // cells with a style of their own. 0 when there is none.
    int lastUsedRow(bool includeFormats = false) const;
    int lastUsedColumn(bool includeFormats = false) const;

    // ---- block operations --------------------------------------------------------
    // Copies rows first..last (texts, styles, heights, row header text; not spans,
    // hidden flags, breaks or item data) onto the rows starting at dest; what
    // would land beyond the row count is dropped. Overlapping ranges are fine.
    bool copyRowRange(int first, int last, int dest);
    // Inserts count empty rows at row; the rows from there move down with their
    // attributes and spans, the row count stays, so the last count rows fall away.
    bool insertRows(int row, int count);
    // Deletes count rows at row; the rows below move up, empty rows fill up at the
    // end, the row count stays.
    bool deleteRows(int row, int count);
    bool insertColumns(int col, int count); // likewise for columns
    bool deleteColumns(int col, int count);
    // Removes the texts of range; with dataOnly false also the cells' own styles.
    void clearRange(const SheetRange &range, bool dataOnly = true);

    // ---- selection -------------------------------------------------------------
    SheetRange selection() const { return d.selection; }
    void setSelection(const SheetRange &block);
    int activeColumn() const { return d.activeCol; }
    int activeRow() const { return d.activeRow; }
    void setActiveCell(int col, int row);

    // ---- settings --------------------------------------------------------------
    const SheetPrintSettings &printSettings() const { return d.print; }
    void setPrintSettings(const SheetPrintSettings &settings);
    const SheetDisplaySettings &displaySettings() const { return d.display; }
    void setDisplaySettings(const SheetDisplaySettings &settings);

    // Rough heap use of the contents in bytes (rows, cells, texts, spans).
    qint64 estimatedMemory() const;

    // Internal row storage, public so the file code can read it without copies.
    struct RowCells : QSharedData
    {
        std::vector<quint32> styles; // per column: 0 = column style, else table index + 1
        std::vector<SheetCellText> texts;
        bool isEmpty() const { return styles.empty() && texts.empty(); }
    };
    enum RowFlag : quint8 { RowHidden = 1, RowPageBreak = 2, RowBreakContinues = 4 };
    struct RowData
    {
        QExplicitlySharedDataPointer<RowCells> cells;
        int height = -1;
        int itemData = 0;
        quint8 flags = 0;
    };
    struct ColumnData
    {
        int width = -1;
        int itemData = 0;
        quint32 style = 0; // table index
        bool hidden = false;
        ColumnMerge merge = ColumnMerge::None;
        QString fieldName;
    };
    const RowData &rowData(int row) const { return d.rows[size_t(row)]; }
    const ColumnData &columnData(int col) const { return d.columns[size_t(col)]; }

private:
    friend class SheetFile; // builds rows directly when loading

    struct Data
    {
        std::vector<RowData> rows;       // index 0 = column header row
        std::vector<ColumnData> columns; // index 0 = row header column
        std::vector<SheetStyle> styles;
        QHash<SheetStyle, quint32> styleIndex;
        std::vector<SheetSpan> spans; // sorted by (row, col)
        int maxSpanRows = 1;          // no span is taller (upper bound)
        int defaultRowHeight = DefaultRowHeight;
        int defaultColumnWidth = DefaultColumnWidth;
        SheetRange selection;
        int activeCol = 1;
        int activeRow = 1;
        SheetPrintSettings print;
        SheetDisplaySettings display;
    };

    bool validCell(int col, int row) const
    {
        return col >= 0 && row >= 0 && col <= columnCount() && row <= rowCount();
    }
    bool notifying() const { return m_notifier && m_updateDepth == 0 && m_quiet == 0; }
    void emitCells(int c1, int r1, int c2, int r2);
    void emitRows(int first, int last);
    void emitColumns(int first, int last);
    void emitSpans(const SheetRange &range);

    // Runs fn once per distinct row block of rows first..last (blocks shared by
    // several rows of the range stay shared); empty results are dropped.
    void transformRows(int first, int last, const std::function<void(RowCells &)> &fn);
    RowCells &detachRow(int row);
    quint32 modified(quint32 index, QHash<quint32, quint32> &memo,
                     const std::function<void(SheetStyle &)> &change);

    // Span bookkeeping for structural changes.
    std::vector<SheetSpan>::iterator firstSpanReaching(int row);
    std::vector<SheetSpan>::const_iterator firstSpanReaching(int row) const;
    void insertSpanSorted(const SheetSpan &s);
    void spansRowsRemoved(int first, int count);
    void spansRowsInserted(int first, int count);
    void spansColumnsRemoved(int first, int count);
    void spansColumnsInserted(int first, int count);
    void recomputeMaxSpanRows();

    void removeTailRows(int count);
    void removeTailColumns(int count);
    void clampSelection();

    Data d;
    std::unique_ptr<SheetNotifier> m_notifier;
    int m_updateDepth = 0;
    bool m_resetPending = false;
    int m_quiet = 0;
};
