#pragma once

#include "grid/SheetTypes.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "grid/SheetTextShaper.h"

class PageLayout;
class Sheet;
class SheetPageGrid;

// Whether the texts of a sheet fit the cells they print in, and how they are
// made to. A text too wide or too tall for its cell (or merged block, or the
// empty cells a one-line text may run on over) is wrapped where its cell
// wraps, then printed smaller, down to MinScale of its size; only what still
// does not fit is cut. The renderer prints what this decides, so the check
// before sending and the paper agree.
namespace SheetFit {

// The smallest a text is printed, as a share of its style's size: below it a
// letter's reader has to guess.
constexpr double MinScale = 0.7;
// Room between a cell's edge and its text, in twips.
constexpr qreal PadX = 30;
constexpr qreal PadY = 10;

// One text of a printed page, placed.
struct Placed
{
    int col = 0;
    int row = 0;
    quint32 style = 0;
    QString text;     // what can show of it (a text of megabytes is not laid out whole)
    QRectF rect;      // its cell or merged block
    QRectF room;      // where it may print: rect, or with the empty cells it runs on over
    qreal scale = 1;  // of the style's size
    int wrapWidth = 0; // twips it is wrapped to before scaling; 0: one line per paragraph
    bool cut = false; // does not fit even at MinScale
    bool checkBox = false;
    // The text laid out at wrapWidth; valid only while the visit runs (the
    // shaper's next layout may move it).
    const SheetTextShaper::Shaped *shaped = nullptr;
};

// Every text of the prepared page, in the order the renderer draws them.
void forEachText(const SheetPageGrid &page, SheetTextShaper &shaper, const std::function<void(const Placed &)> &visit);

// A text that is cut even at the smallest size.
struct CutText
{
    int col = 0;
    int row = 0;
    QString text;
};

// Every printed text of the layout's pages that would be cut, top to bottom,
// each once.
std::vector<CutText> cutTexts(const Sheet &sheet, const PageLayout &layout);

// Makes rows tall enough for their wrapped texts (cells and merged blocks of
// one row; a block over several rows keeps its rows). Rows only grow. Kept
// for a whole run: fonts are looked up once, and a text that surely fits
// (by the widest a character of its font can be) is not laid out at all.
class RowGrower
{
public:
    explicit RowGrower(Sheet &sheet);
    ~RowGrower();
    RowGrower(const RowGrower &) = delete;
    RowGrower &operator=(const RowGrower &) = delete;

    // Rows firstRow..lastRow; returns how many grew.
    int grow(int firstRow, int lastRow);

private:
    // The height the text needs in a cell wrap twips wide, or 0 when it
    // surely fits in height twips.
    int needed(quint32 style, const QString &text, int wrap, int height);

    struct Metrics
    {
        qreal em;
        qreal lineSpacing;
    };
    Sheet &m_sheet;
    std::unique_ptr<SheetTextShaper> m_shaper;
    std::vector<std::pair<quint32, Metrics>> m_metrics;
};

} // namespace SheetFit
