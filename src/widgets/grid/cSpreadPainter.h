#pragma once

#include "grid/SheetTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class BarLayer;
class BarTool;
class GridView;

// Binds the main window's format tool bar ("barFormat" with its pop-ups
// "Borders" and "PopColRow") to one grid: a click on a tool formats the
// selected cells (font name and size, bold, italic, underline, alignments,
// merging, borders) or inserts and deletes rows and columns; moving about the
// grid brings the tools in step with the cell the user is on.
//
// A letter window makes a new painter whenever it becomes the active window
// and at every tab switch, gives it the visible grid and the bar and fills the
// font lists. The painter keeps no format of its own: it always reads the
// grid back.
//
// Nothing here lets an error end the program: a failing step is skipped and
// the next one runs.
class cSpreadPainter : public QObject
{
    Q_OBJECT
public:
    explicit cSpreadPainter(QObject *parent = nullptr);
    ~cSpreadPainter() override;

    // The grid the tools act on; setting it follows the grid's focus,
    // selection and cell moves.
    GridView *SpreadControl() const;
    void setSpreadControl(GridView *vData);

    // The main window's bar; setting it follows its tool clicks and combo changes.
    BarLayer *AB() const;
    void setAB(BarLayer *bar);

    // The painter reacts to the bar and the grid only while this says yes
    // (the letter window: "I am the active window"); without it, always.
    void setActsWhen(std::function<bool()> condition) { m_actsWhen = std::move(condition); }
    bool acts() const;

    // Acts on a tool of the bar by its name (see the .cpp for the table).
    void ProcessCommand(BarTool *Button);

    // Formatting of every cell of the selection.
    void SetFont(const QString &FontName);                            // trimmed; empty: nothing
    void SetFontSize(double FontSize);                                 // > 0, else nothing
    void SetFontStyle(const QString &Style, bool Checked);            // "B", "I", "U"
    void SetAlignStyle(const QString &Style, bool Checked);           // "L", "C", "R"; then ReadStyle(0, 0)
    void SetVerticalAlignStyle(const QString &Style, bool Checked);   // "T", "M", "B"; then ReadStyle(0, 0)

    // Fills the font-name box with the screen's fonts (text "宋体", 2880 twips
    // wide) and the size box with the sixteen sizes (text "9").
    void FillFont();
    // Sets the tools from one cell: (0, 0) the active cell; with a cell given,
    // "合并" follows whether the cell is merged.
    void ReadStyle(int Col, int Row);

    // The list of the size box, in order.
    static QStringList fontSizes();
    // The number a text starts with, as the size box reads it: leading blanks
    // skipped, then digits with at most one decimal point; 0 when none.
    static double leadingNumber(const QString &text);
    // A font size as the size box shows it: at most four decimals, no
    // trailing zeros (9 gives "9", 10.5 gives "10.5").
    static QString sizeText(double size);
    // The side mask a border choice draws (-1 for a tool that is none).
    static int borderMask(const QString &toolName);

signals:
    // The painter changed the grid's cells or its rows and columns.
    void sheetChanged();

private:
    SheetRange SelectionToBlock() const;
    void SetCenterAcross(bool Checked);
    void setBorder(BarTool *choice, int mask);
    void repeatBorder();
    void insertOrDelete(const QString &toolName);
    BarTool *toolNamed(const QString &name) const;
    void setChecked(const QString &name, bool checked);

    void onToolClicked(BarTool *tool);
    void onGridFocus();
    void onGridSelection();
    void onGridLeaveCell(int col, int row, int newCol, int newRow, bool &cancel);

    QPointer<GridView> m_spread;
    QPointer<BarLayer> m_bar;
    QList<QMetaObject::Connection> m_spreadConnections;
    QList<QMetaObject::Connection> m_barConnections;
    std::function<bool()> m_actsWhen;
};
