#pragma once

#include "grid/PageLayout.h"
#include "grid/SheetTypes.h"

#include <QRectF>
#include <QString>

#include <vector>

class Sheet;

// The cells of one printed page as the renderer lays them out: the visible
// rows and columns of the page with their positions in twips, and the merged
// blocks (spans, and runs of equal cells in merging columns) that cover them,
// each with its full extent, which may reach off the page.
class SheetPageGrid
{
public:
    // merges them. Full extent in sheet rows and columns (may reach off the page).
    struct Block
    {
        int col;
        int row;
        int lastCol;
        int lastRow;
        bool columnRun; // a column-merge run: its text comes with it
        QString text;
    };

    SheetPageGrid(const Sheet &sheet, const PageLayout &layout) : sheet(sheet), layout(layout) {}

    // Lays out page p: rows, columns, positions, blocks.
    void preparePage(const PageLayout::Page &p);

    int visibleRowHeight(int r) const;
    int visibleColWidth(int c) const;
    // Top of sheet row r and left of column c, also for rows and columns off the page.
    qreal topOf(int r) const;
    qreal leftOf(int c) const;
    QRectF blockRect(const Block &b) const;
    // The rectangle of visible cell (vr, vc) of the page.
    QRectF cellRect(int vr, int vc) const;
    // A one-line text that needs `need` twips in cell rect of visible cell
    // (vr, vc) runs on over empty neighbours (to the right when
    // left-aligned, to the left when right-aligned, both ways when centred),
    // as far as the page goes; the result is where it is clipped.
    QRectF runOnRect(int vr, int vc, HAlign align, qreal need, const QRectF &rect) const;
    // The block covering visible cell (vr, vc), or -1.
    int coverAt(int vr, int vc) const { return cover[size_t(vr) * visCols.size() + size_t(vc)]; }

    const Sheet &sheet;
    const PageLayout &layout;
    int firstRow = 0, lastRow = -1, firstCol = 0, lastCol = -1;
    std::vector<qreal> rowTop;    // firstRow..lastRow+1 (hidden rows: zero height)
    std::vector<qreal> colLeft;   // firstCol..lastCol+1
    std::vector<int> visRows;     // visible rows of the page
    std::vector<int> visCols;     // visible columns of the page
    std::vector<int> rowIndex;    // row - firstRow -> index in visRows or -1
    std::vector<int> colIndex;    // col - firstCol -> index in visCols or -1
    std::vector<int> cover;       // visible cell -> block index or -1
    std::vector<char> hasText;    // visible cell holds a text
    std::vector<Block> blocks;
    QRectF cellArea;

private:
    void addBlock(const Block &b);
};
