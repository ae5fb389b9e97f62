/*
 * Draws one page of a sheet with a QPainter whose user space is in twips, so the same layout is
 * used on screen, in PDF files and on printers. The renderer keeps fonts, family lookups and
 * shaped texts across pages. Each call to render replaces the page state: row tops and column
 * lefts, the visible rows and columns, and a cover table mapping each visible cell to a merged
 * block (a span or a run of equal cells). Drawing happens inside a clip to the cell area in this
 * order: backgrounds, grid, texts, borders. Headers, the outer frame and the header and footer
 * lines are drawn after that clip is removed. Callers scale the painter with scaleToTwips before
 * calling renderPage.
 */
#include "grid/SheetRenderer.h"

#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "shell/Units.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Room between a cell's edge and its text, in twips.
constexpr qreal PadX = 30;
// Both paddings shrink the text box on each side, so a cell narrower than 60 twips leaves no width
// at all; drawText then wraps at a width of 1.
constexpr qreal PadY = 10;
// Line widths in twips.
constexpr qreal GridLineWidth = 6;
// linePen uses the thin width for any line kind that is not Medium or Thick. Every width is raised
// to at least one device pixel (minLine) before it is used.
constexpr qreal ThinLineWidth = 10;
constexpr qreal MediumLineWidth = 20;
constexpr qreal ThickLineWidth = 30;
constexpr qreal OuterBorderWidth = 15;
// Shaped texts kept before the cache starts over.
constexpr int MaxShapedTexts = 60000;

// These colours still pass through ink; the grid and header line colours are already grey, so grey
// printing leaves them as they are.
const QColor GridColor(192, 192, 192);
const QColor HeaderLineColor(128, 128, 128);
const QColor HeaderShadeColor(228, 228, 228);

// qGray weights red, green and blue by brightness. Alpha is kept, so a translucent fill stays
// translucent when colour printing is off.
QColor toGrey(const QColor &c)
{
    const int g = qGray(c.rgb());
    return QColor(g, g, g, c.alpha());
}

// Turns 1-based column numbers into letters in bijective base 26, e.g. 28: m = 27 % 26 = 1 gives
// "B", col becomes 27 / 26 = 1, then m = 0 gives "A", so the result is "AB". A column of 0 or less
// gives an empty string.
QString columnLetters(int col)
{
    QString s;
    while (col > 0) {
        const int m = (col - 1) % 26;
        s.prepend(QChar(u'A' + m));
        col = (col - 1) / 26;
    }
    return s;
}

// Alignment is not part of the key. It only changes shaping for wrapped text, and wrapped text
// takes its alignment from the style whose index is already in the key.
struct TextKey
{
    quint32 style;
    int wrapWidth; // 0: one line per paragraph, no wrapping
    QString text;
    friend bool operator==(const TextKey &a, const TextKey &b)
    {
        return a.style == b.style && a.wrapWidth == b.wrapWidth && a.text == b.text;
    }
};

// Found through argument-dependent lookup by QHash<TextKey, ...>. It hashes the same three fields
// that operator== compares, so equal keys always get equal hashes.
size_t qHash(const TextKey &k, size_t seed = 0) noexcept
{
    return qHashMulti(seed, k.style, k.wrapWidth, k.text);
}

// A text laid out once in its font: glyph runs relative to the top-left corner
// of its block, and the lines for underlining.
struct Shaped
{
    QList<QGlyphRun> runs;
    qreal width = 0;
    qreal height = 0;
    struct Line
    {
        qreal x;
        qreal baseline;
        qreal width;
    };
    // One entry per laid-out line, with the x offset, the baseline measured from the block's top
    // and the natural width. Only underlining reads these.
    std::vector<Line> lines;
    // Offset from the baseline to the underline, taken from the font metrics; lineWidth is at
    // least 1 twip.
    qreal underlinePos = 0;
    qreal lineWidth = 0;
};

// A merged block on the page: a span, or a run of equal cells in a column that
// merges them. Full extent in sheet rows and columns (may reach off the page).
struct Block
{
    // All four bounds are inclusive sheet indices; blockRect turns lastCol and lastRow into the
    // edge after them.
    int col;
    int row;
    int lastCol;
    int lastRow;
    bool columnRun; // a column-merge run: its text comes with it
    QString text;
};

// Every line that shares one pen goes into a single drawLines call.
struct LineBatch
{
    QPen pen;
    QList<QLineF> lines;
};

} // namespace

struct SheetRenderer::Impl
{
    // Held by reference for the renderer's whole life. Nothing here copies them.
    const Sheet &sheet;
    const PageLayout &layout;
    // Keyed by style index and never cleared; families is keyed by the requested name and also
    // caches names that fell back.
    QHash<quint32, QFont> fonts;
    QHash<QString, QString> families;
    QHash<quint32, bool> fakeBold; // style index -> bold asked for, but the face has no bold weight
    QHash<TextKey, Shaped> shaped;
    quint32 headerStyle = 0; // headers, header and footer lines: the default style's font

    // ---- the page being drawn ----
    int firstRow = 0, lastRow = -1, firstCol = 0, lastCol = -1;
    std::vector<qreal> rowTop;    // firstRow..lastRow+1 (hidden rows: zero height)
    std::vector<qreal> colLeft;   // firstCol..lastCol+1
    std::vector<int> visRows;     // visible rows of the page
    std::vector<int> visCols;     // visible columns of the page
    std::vector<int> rowIndex;    // row - firstRow -> index in visRows or -1
    std::vector<int> colIndex;    // col - firstCol -> index in visCols or -1
    // Row-major: entry vr * visCols.size() + vc. Later blocks overwrite earlier ones where they
    // overlap. hasText uses the same layout.
    std::vector<int> cover;       // visible cell -> block index or -1
    std::vector<char> hasText;    // visible cell holds a text
    std::vector<Block> blocks;
    // From the layout's cell origin to the right edge of the last column and the bottom of the
    // last row. It clips all cell content and every block.
    QRectF cellArea;
    qreal minLine = 1; // one device pixel in twips
    bool colour = true;
    bool screen = false; // drawing into an image or a widget (the preview)

    // printColor is read once here, so changing that setting later does not change ink for this
    // renderer.
    Impl(const Sheet &s, const PageLayout &l) : sheet(s), layout(l)
    {
        colour = layout.settings().printColor;
    }

    // Every colour drawn on the page goes through here.
    QColor ink(const QColor &c) const { return colour ? c : toGrey(c); }

    // ---- fonts and texts -------------------------------------------------------
    QString familyFor(const QString &name)
    {
        auto it = families.constFind(name);
        if (it != families.cend())
            return *it;
        QString family = name;
        if (!QFontDatabase::hasFamily(name)) {
            family.clear();
            for (const QString &sub : QFont::substitutes(name)) {
                if (QFontDatabase::hasFamily(sub)) {
                    family = sub;
                    break;
                }
            }
            if (family.isEmpty()) {
                // An unknown name prints in the Song face the templates use most.
                for (const QString &sub : QFont::substitutes(QStringLiteral("宋体"))) {
                    if (QFontDatabase::hasFamily(sub)) {
                        family = sub;
                        break;
                    }
                }
            }
            if (family.isEmpty())
                family = name;
        }
        families.insert(name, family);
        return family;
    }

    const QFont &fontFor(quint32 styleIndex)
    {
        auto it = fonts.constFind(styleIndex);
        if (it != fonts.cend())
            return *it;
        const SheetStyle &st = sheet.style(styleIndex);
        // The pixel size is set in twips because the painter works in twips. A font size of zero
        // or less falls back to 9 points, which is 180 twips at 20 twips per point. Turning off
        // hinting and kerning keeps glyph advances independent of the device, so one shaped text
        // serves every device.
        QFont f(familyFor(st.fontName));
        // Pixel size in user-space twips: the same layout on every device.
        f.setPixelSize(std::max(1, qRound(Units::pointsToTwips(st.fontSize > 0 ? st.fontSize : 9.0))));
        f.setBold(st.bold);
        f.setItalic(st.italic);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        return *fonts.insert(styleIndex, f);
    }

    // Qt thickens a face without a bold weight itself in PDF files and on
    // printers, but not when it draws scaled text on screen; there the
    // renderer draws such text a second time a little to the right.
    bool needsFakeBold(quint32 styleIndex)
    {
        // Fake bold is needed only when the style asks for bold and no style of the resolved
        // family weighs DemiBold or more. The answer is cached per style index.
        auto it = fakeBold.constFind(styleIndex);
        if (it != fakeBold.cend())
            return *it;
        bool fake = false;
        if (sheet.style(styleIndex).bold) {
            const QString family = fontFor(styleIndex).family();
            fake = true;
            for (const QString &style : QFontDatabase::styles(family)) {
                if (QFontDatabase::weight(family, style) >= QFont::DemiBold) {
                    fake = false;
                    break;
                }
            }
        }
        fakeBold.insert(styleIndex, fake);
        return fake;
    }

    // The second pass is shifted by the larger of one device pixel and a thirtieth of the font
    // size; a 180-twip font on a fine device moves it 6 twips.
    void drawRuns(QPainter &p, const QPointF &origin, const Shaped &s, quint32 styleIndex)
    {
        for (const QGlyphRun &run : s.runs)
            p.drawGlyphRun(origin, run);
        if (screen && needsFakeBold(styleIndex)) {
            const QPointF shift(std::max(minLine, fontFor(styleIndex).pixelSize() / 30.0), 0);
            for (const QGlyphRun &run : s.runs)
                p.drawGlyphRun(origin + shift, run);
        }
    }

    // Results are cached by style, wrap width and text. When the cache holds MaxShapedTexts
    // entries it is emptied as a whole rather than trimmed.
    const Shaped &shape(quint32 styleIndex, const QString &text, int wrapWidth, HAlign align)
    {
        TextKey key{styleIndex, wrapWidth, text};
        auto it = shaped.constFind(key);
        if (it != shaped.cend())
            return *it;
        if (shaped.size() >= MaxShapedTexts)
            shaped.clear();

        const QFont &font = fontFor(styleIndex);
        QString t = text;
        // Removing CR and turning LF into U+2028 makes both CRLF and LF break lines inside one
        // paragraph, so one QTextLayout lays out the whole text.
        t.remove(u'\r');
        t.replace(u'\n', QChar::LineSeparator);
        QTextLayout tl(t, font);
        QTextOption opt;
        if (wrapWidth > 0) {
            opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            opt.setAlignment(align == HAlign::Right    ? Qt::AlignRight
                             : align == HAlign::Center ? Qt::AlignHCenter
                                                       : Qt::AlignLeft);
        } else {
            // Unwrapped text is laid out left-aligned; drawText moves the whole block for right or
            // centred alignment instead.
            opt.setWrapMode(QTextOption::NoWrap);
            opt.setAlignment(Qt::AlignLeft);
        }
        tl.setTextOption(opt);
        Shaped s;
        qreal y = 0;
        tl.beginLayout();
        for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
            // A width of 1e7 twips means an unwrapped line breaks only at line separators.
            line.setLineWidth(wrapWidth > 0 ? qreal(wrapWidth) : qreal(1e7));
            line.setPosition(QPointF(0, y));
            // Lines are stacked from y = 0, so the final y is the block's height.
            y += line.height();
        }
        tl.endLayout();
        const QFontMetricsF fm(font);
        for (int i = 0; i < tl.lineCount(); ++i) {
            const QTextLine line = tl.lineAt(i);
            const qreal w = line.naturalTextWidth();
            qreal x = line.x();
            // For wrapped text, x is computed again from the natural width so the underline
            // follows the aligned glyphs. With a wrap width of 1000, a width of 400 and centred
            // alignment, x = 300.
            if (wrapWidth > 0) {
                if (align == HAlign::Right)
                    x = wrapWidth - w;
                else if (align == HAlign::Center)
                    x = (wrapWidth - w) / 2;
            }
            // The baseline is the line's top plus its ascent, measured from the block's top.
            s.lines.push_back({x, line.y() + line.ascent(), w});
            s.width = std::max(s.width, w);
        }
        s.height = y;
        s.underlinePos = fm.underlinePos();
        s.lineWidth = std::max<qreal>(fm.lineWidth(), 1);
        // Glyph positions include each line's alignment.
        s.runs = tl.glyphRuns();
        return *shaped.insert(key, std::move(s));
    }

    // ---- page geometry -----------------------------------------------------------
    int visibleRowHeight(int r) const { return sheet.isRowHidden(r) ? 0 : sheet.rowHeight(r); }
    int visibleColWidth(int c) const { return sheet.isColumnHidden(c) ? 0 : sheet.columnWidth(c); }

    // Edges on the page come from rowTop. Edges off the page are found by walking row heights from
    // the nearest page edge. With firstRow 10, row 8 is rowTop.front() minus the heights of rows 8
    // and 9. The cost grows with the distance.
    qreal topOf(int r) const
    {
        if (r >= firstRow && r <= lastRow + 1)
            return rowTop[size_t(r - firstRow)];
        qreal y;
        if (r < firstRow) {
            y = rowTop.front();
            for (int k = r; k < firstRow; ++k)
                y -= visibleRowHeight(k);
        } else {
            y = rowTop.back();
            for (int k = lastRow + 1; k < r; ++k)
                y += visibleRowHeight(k);
        }
        return y;
    }

    qreal leftOf(int c) const
    {
        if (c >= firstCol && c <= lastCol + 1)
            return colLeft[size_t(c - firstCol)];
        qreal x;
        if (c < firstCol) {
            x = colLeft.front();
            for (int k = c; k < firstCol; ++k)
                x -= visibleColWidth(k);
        } else {
            x = colLeft.back();
            for (int k = lastCol + 1; k < c; ++k)
                x += visibleColWidth(k);
        }
        return x;
    }

    // Gives the block's full extent even when it reaches off the page; callers intersect it with
    // cellArea.
    QRectF blockRect(const Block &b) const
    {
        return QRectF(QPointF(leftOf(b.col), topOf(b.row)), QPointF(leftOf(b.lastCol + 1), topOf(b.lastRow + 1)));
    }

    // vr and vc are indexes into visRows and visCols, not sheet numbers. Because hidden rows have
    // zero height, the next entry is always this cell's far edge.
    QRectF cellRect(int vr, int vc) const
    {
        const int r = visRows[size_t(vr)], c = visCols[size_t(vc)];
        return QRectF(QPointF(colLeft[size_t(c - firstCol)], rowTop[size_t(r - firstRow)]),
                      QPointF(colLeft[size_t(c - firstCol + 1)], rowTop[size_t(r - firstRow + 1)]));
    }

    int coverAt(int vr, int vc) const { return cover[size_t(vr) * visCols.size() + size_t(vc)]; }

    // The order of steps matters. Geometry comes first. Span blocks then fill cover. hasText is
    // marked next. Column runs come last, because they skip cells that a span already covers and
    // break at cells without text.
    void preparePage(const PageLayout::Page &p)
    {
        firstRow = p.firstRow;
        lastRow = p.lastRow;
        firstCol = p.firstColumn;
        lastCol = p.lastColumn;
        const QPoint origin = layout.cellOrigin();

        // One more edge than rows, so the bottom of the last row has its own entry.
        rowTop.assign(size_t(lastRow - firstRow + 2), 0);
        rowIndex.assign(size_t(lastRow - firstRow + 1), -1);
        visRows.clear();
        qreal y = origin.y();
        for (int r = firstRow; r <= lastRow; ++r) {
            rowTop[size_t(r - firstRow)] = y;
            const int h = visibleRowHeight(r);
            // A hidden row still gets a top, but it gets no visible index, and rowIndex stays -1.
            if (!sheet.isRowHidden(r)) {
                rowIndex[size_t(r - firstRow)] = int(visRows.size());
                visRows.push_back(r);
            }
            y += h;
        }
        rowTop.back() = y;

        colLeft.assign(size_t(lastCol - firstCol + 2), 0);
        colIndex.assign(size_t(lastCol - firstCol + 1), -1);
        visCols.clear();
        qreal x = origin.x();
        for (int c = firstCol; c <= lastCol; ++c) {
            colLeft[size_t(c - firstCol)] = x;
            const int w = visibleColWidth(c);
            if (!sheet.isColumnHidden(c)) {
                colIndex[size_t(c - firstCol)] = int(visCols.size());
                visCols.push_back(c);
            }
            x += w;
        }
        colLeft.back() = x;
        cellArea = QRectF(QPointF(origin), QPointF(x, y));

        const size_t nr = visRows.size(), nc = visCols.size();
        cover.assign(nr * nc, -1);
        hasText.assign(nr * nc, 0);
        blocks.clear();

        // Spans on the page: anchored in its rows, or reaching in from above or the left.
        std::vector<SheetSpan> spans;
        for (const SheetSpan &s : sheet.spansInRows(firstRow, lastRow)) {
            // Keeps spans anchored in the page's rows that overlap its columns, including spans
            // starting left of firstCol.
            if (s.lastCol() >= firstCol && s.col <= lastCol)
                spans.push_back(s);
        }
        // Probing the first page row finds spans anchored above, and probing the first page column
        // finds spans anchored to the left. A span anchored above and to the left is met by both
        // probes, so find keeps it from being added twice.
        auto addOutside = [&](const SheetSpanInfo &info) {
            if (info.status != SpanStatus::Inside)
                return;
            const SheetSpan &s = info.span;
            if (s.row >= firstRow && s.col >= firstCol)
                return; // anchored on the page: already there
            if (std::find(spans.begin(), spans.end(), s) == spans.end())
                spans.push_back(s);
        };
        for (int c : visCols)
            addOutside(sheet.cellSpan(c, firstRow));
        for (int r : visRows)
            addOutside(sheet.cellSpan(firstCol, r));
        // Spans are added before column runs, so their block indexes come first.
        for (const SheetSpan &s : spans)
            addBlock(Block{s.col, s.row, s.lastCol(), s.lastRow(), false, QString()});

        // Only visible columns on the page are marked; a text in a hidden column leaves its cell
        // counted as empty.
        for (size_t vr = 0; vr < nr; ++vr) {
            for (const SheetCellText &t : sheet.rowTexts(visRows[vr])) {
                if (t.col < firstCol || t.col > lastCol)
                    continue;
                const int vc = colIndex[size_t(t.col - firstCol)];
                if (vc >= 0)
                    hasText[vr * nc + size_t(vc)] = 1;
            }
        }

        // Columns that merge runs of equal cells.
        for (size_t vc = 0; vc < nc; ++vc) {
            const int c = visCols[vc];
            if (sheet.columnMerge(c) != ColumnMerge::Always)
                continue;
            size_t start = 0;
            QString runText;
            auto close = [&](size_t end) { // rows start..end-1 share runText
                if (end - start >= 2 && !runText.isEmpty())
                    addBlock(Block{c, visRows[start], c, visRows[end - 1], true, runText});
            };
            for (size_t vr = 0; vr < nr; ++vr) {
                const bool free = cover[vr * nc + vc] < 0 && hasText[vr * nc + vc];
                const QString text = free ? sheet.displayText(c, visRows[vr]) : QString();
                // A non-free cell sets runText to empty, so the next close refuses it and any run
                // starting there is broken.
                if (!free || text != runText) {
                    close(vr);
                    start = vr;
                    runText = text;
                }
            }
            close(nr);
        }
    }

    // The block's index is its position in blocks. Cover is set only for the part that lies on the
    // page and in visible rows and columns.
    void addBlock(const Block &b)
    {
        const int index = int(blocks.size());
        blocks.push_back(b);
        const size_t nc = visCols.size();
        for (int r = std::max(b.row, firstRow); r <= std::min(b.lastRow, lastRow); ++r) {
            const int vr = rowIndex[size_t(r - firstRow)];
            if (vr < 0)
                continue;
            for (int c = std::max(b.col, firstCol); c <= std::min(b.lastCol, lastCol); ++c) {
                const int vc = colIndex[size_t(c - firstCol)];
                if (vc >= 0)
                    cover[size_t(vr) * nc + size_t(vc)] = index;
            }
        }
    }

    // ---- drawing -------------------------------------------------------------------
    QPen linePen(const SheetBorder &b) const
    {
        qreal w = ThinLineWidth;
        Qt::PenStyle style = Qt::SolidLine;
        switch (b.line) {
        case BorderLine::Medium: w = MediumLineWidth; break;
        case BorderLine::Thick: w = ThickLineWidth; break;
        case BorderLine::Dash: style = Qt::DashLine; break;
        case BorderLine::Dot: style = Qt::DotLine; break;
        default: break;
        }
        QPen pen(ink(b.color.isValid() ? b.color : QColor(Qt::black)), std::max(w, minLine), style, Qt::SquareCap);
        return pen;
    }

    // Fills the uncovered cells row by row, joining adjacent cells with the same fill into one
    // rectangle. Each block is then filled with its anchor cell's fill, clipped to the page.
    void drawBackgrounds(QPainter &p)
    {
        const size_t nr = visRows.size(), nc = visCols.size();
        for (size_t vr = 0; vr < nr; ++vr) {
            const int r = visRows[vr];
            // Runs of equal fill along the row are one rectangle.
            QColor runColor;
            QRectF runRect;
            auto flush = [&] {
                if (runColor.isValid())
                    p.fillRect(runRect, runColor);
                runColor = QColor();
            };
            for (size_t vc = 0; vc < nc; ++vc) {
                QColor fill;
                // A covered cell gets no fill of its own; the block loop below paints the whole
                // block with the anchor's colour.
                if (cover[vr * nc + vc] < 0)
                    fill = sheet.cellStyle(visCols[vc], r).backColor;
                const QRectF rect = cellRect(int(vr), int(vc));
                // Cells join only if the run's right edge meets this cell's left edge. Hidden
                // columns have zero width, so cells on either side of one still meet.
                if (fill.isValid() && fill == runColor && qFuzzyCompare(runRect.right(), rect.left())) {
                    runRect.setRight(rect.right());
                    continue;
                }
                flush();
                if (fill.isValid()) {
                    runColor = ink(fill);
                    runRect = rect;
                }
            }
            flush();
        }
        for (const Block &b : blocks) {
            const QColor fill = sheet.cellStyle(b.col, b.row).backColor;
            if (fill.isValid())
                p.fillRect(blockRect(b).intersected(cellArea), ink(fill));
        }
    }

    // Whether the line between two visible cells (by index, -1 = off the page)
    // runs inside a merged block.
    bool insideBlock(int a, int b) const { return a >= 0 && a == b; }

    // Along each row boundary, and then along each column boundary, collects segments that do not
    // cross a merged block. The extra step at index nr or nc closes the last open segment. All
    // grid lines are drawn with one flat-capped pen.
    void drawGrid(QPainter &p)
    {
        const size_t nr = visRows.size(), nc = visCols.size();
        QList<QLineF> lines;
        // Horizontal lines: above every row and below the last.
        for (size_t k = 0; k <= nr; ++k) {
            // The boundary after the last visible row is the cell area's bottom.
            const qreal y = k < nr ? rowTop[size_t(visRows[k] - firstRow)] : cellArea.bottom();
            qreal runStart = 0;
            bool open = false;
            for (size_t vc = 0; vc <= nc; ++vc) {
                bool draw = false;
                if (vc < nc) {
                    const int above = k > 0 ? coverAt(int(k - 1), int(vc)) : -1;
                    const int below = k < nr ? coverAt(int(k), int(vc)) : -1;
                    draw = !insideBlock(above, below);
                }
                const qreal x = vc < nc ? colLeft[size_t(visCols[vc] - firstCol)] : cellArea.right();
                if (draw && !open) {
                    runStart = x;
                    open = true;
                } else if (!draw && open) {
                    lines.append(QLineF(runStart, y, x, y));
                    open = false;
                }
            }
            if (open)
                lines.append(QLineF(runStart, y, cellArea.right(), y));
        }
        // Vertical lines: left of every column and right of the last.
        for (size_t k = 0; k <= nc; ++k) {
            const qreal x = k < nc ? colLeft[size_t(visCols[k] - firstCol)] : cellArea.right();
            qreal runStart = 0;
            bool open = false;
            for (size_t vr = 0; vr <= nr; ++vr) {
                bool draw = false;
                if (vr < nr) {
                    const int left = k > 0 ? coverAt(int(vr), int(k - 1)) : -1;
                    const int right = k < nc ? coverAt(int(vr), int(k)) : -1;
                    draw = !insideBlock(left, right);
                }
                const qreal y = vr < nr ? rowTop[size_t(visRows[vr] - firstRow)] : cellArea.bottom();
                if (draw && !open) {
                    runStart = y;
                    open = true;
                } else if (!draw && open) {
                    lines.append(QLineF(x, runStart, x, y));
                    open = false;
                }
            }
            if (open)
                lines.append(QLineF(x, runStart, x, cellArea.bottom()));
        }
        p.setPen(QPen(ink(GridColor), std::max(GridLineWidth, minLine), Qt::SolidLine, Qt::FlatCap));
        p.drawLines(lines);
    }

    // The border on the edge between two cells of the sheet (row or column 0 or
    // beyond the sheet = none): the first cell's far side, else the second's near
    // side, else the sides of the merged blocks they belong to.
    SheetBorder edgeBorder(int c1, int r1, int side1, int c2, int r2, int side2, int block1, int block2) const
    {
        // A first cell of row or column 0 stands for the outside of the page and has no border.
        if (c1 >= 1 && r1 >= 1) {
            const SheetBorder &b = sheet.cellStyle(c1, r1).borders[size_t(side1)];
            if (b.isSet())
                return b;
        }
        if (c2 >= 1 && r2 >= 1 && c2 <= sheet.columnCount() && r2 <= sheet.rowCount()) {
            const SheetBorder &b = sheet.cellStyle(c2, r2).borders[size_t(side2)];
            if (b.isSet())
                return b;
        }
        if (block1 >= 0 && !blocks[size_t(block1)].columnRun) {
            const Block &bl = blocks[size_t(block1)];
            const SheetBorder &b = sheet.cellStyle(bl.col, bl.row).borders[size_t(side1)];
            if (b.isSet())
                return b;
        }
        if (block2 >= 0 && !blocks[size_t(block2)].columnRun) {
            const Block &bl = blocks[size_t(block2)];
            const SheetBorder &b = sheet.cellStyle(bl.col, bl.row).borders[size_t(side2)];
            if (b.isSet())
                return b;
        }
        return SheetBorder();
    }

    // Lines are grouped by equal pen, found by a linear search.
    void addBorderLine(std::vector<LineBatch> &batches, const SheetBorder &b, const QLineF &line) const
    {
        const QPen pen = linePen(b);
        LineBatch *batch = nullptr;
        for (LineBatch &lb : batches) {
            if (lb.pen == pen) {
                batch = &lb;
                break;
            }
        }
        if (!batch) {
            batches.push_back(LineBatch{pen, {}});
            batch = &batches.back();
        }
        if (b.line == BorderLine::Double) {
            // Two thin lines either side of the edge.
            const qreal off = std::max<qreal>(ThinLineWidth, minLine * 1.5);
            const QPointF n = line.p1().y() == line.p2().y() ? QPointF(0, off) : QPointF(off, 0);
            batch->lines.append(line.translated(-n));
            batch->lines.append(line.translated(n));
        } else {
            batch->lines.append(line);
        }
    }

    // Walks the edges the same way drawGrid does, but each segment takes the border edgeBorder
    // resolves. Neighbouring segments with equal borders join into one line. The unset border at
    // the closing index ends the last run. Borders are drawn after the texts, so they lie on top.
    void drawBorders(QPainter &p)
    {
        const size_t nr = visRows.size(), nc = visCols.size();
        std::vector<LineBatch> batches;
        // Horizontal edges.
        for (size_t k = 0; k <= nr; ++k) {
            // At the page's top and bottom edges only this page's cells count: the
            // neighbour row prints on another page, with its own borders there
            // (otherwise the next page's top line shows twice, once here at the bottom).
            const int rAbove = k > 0 ? visRows[k - 1] : 0;
            const int rBelow = k < nr ? visRows[k] : 0;
            const qreal y = k < nr ? rowTop[size_t(visRows[k] - firstRow)] : cellArea.bottom();
            SheetBorder run;
            qreal runStart = 0;
            for (size_t vc = 0; vc <= nc; ++vc) {
                SheetBorder b;
                if (vc < nc) {
                    const int above = k > 0 ? coverAt(int(k - 1), int(vc)) : -1;
                    const int below = k < nr ? coverAt(int(k), int(vc)) : -1;
                    // A block cut by the page edge has no line there.
                    const bool cutTop = k == 0 && below >= 0 && blocks[size_t(below)].row < visRows.front();
                    const bool cutBottom = k == nr && above >= 0 && blocks[size_t(above)].lastRow > visRows.back();
                    if (!insideBlock(above, below) && !cutTop && !cutBottom) {
                        const int c = visCols[vc];
                        b = edgeBorder(c, rAbove, BorderBottom, c, rBelow, BorderTop, above, below);
                    }
                }
                const qreal x = vc < nc ? colLeft[size_t(visCols[vc] - firstCol)] : cellArea.right();
                if (run.isSet() && !(b == run)) {
                    addBorderLine(batches, run, QLineF(runStart, y, x, y));
                    run = SheetBorder();
                }
                if (b.isSet() && !run.isSet()) {
                    run = b;
                    runStart = x;
                }
            }
        }
        // Vertical edges.
        for (size_t k = 0; k <= nc; ++k) {
            // At the page's left and right edges the outside column is 0, so, as for rows, only
            // this page's cells give the border there.
            const int cLeft = k > 0 ? visCols[k - 1] : 0;
            const int cRight = k < nc ? visCols[k] : 0;
            const qreal x = k < nc ? colLeft[size_t(visCols[k] - firstCol)] : cellArea.right();
            SheetBorder run;
            qreal runStart = 0;
            for (size_t vr = 0; vr <= nr; ++vr) {
                SheetBorder b;
                if (vr < nr) {
                    const int left = k > 0 ? coverAt(int(vr), int(k - 1)) : -1;
                    const int right = k < nc ? coverAt(int(vr), int(k)) : -1;
                    const bool cutLeft = k == 0 && right >= 0 && blocks[size_t(right)].col < visCols.front();
                    const bool cutRight = k == nc && left >= 0 && blocks[size_t(left)].lastCol > visCols.back();
                    if (!insideBlock(left, right) && !cutLeft && !cutRight) {
                        const int r = visRows[vr];
                        b = edgeBorder(cLeft, r, BorderRight, cRight, r, BorderLeft, left, right);
                    }
                }
                const qreal y = vr < nr ? rowTop[size_t(visRows[vr] - firstRow)] : cellArea.bottom();
                if (run.isSet() && !(b == run)) {
                    addBorderLine(batches, run, QLineF(x, runStart, x, y));
                    run = SheetBorder();
                }
                if (b.isSet() && !run.isSet()) {
                    run = b;
                    runStart = y;
                }
            }
        }
        for (const LineBatch &lb : batches) {
            p.setPen(lb.pen);
            p.drawLines(lb.lines);
        }
    }

    void drawCheckBox(QPainter &p, const QRectF &rect, const SheetStyle &st, bool checked)
    {
        // The side is the cell height less both paddings, kept between 60 and 180 twips. A
        // 300-twip row gives 180, a 100-twip row gives 80.
        const qreal side = std::min<qreal>(180, std::max<qreal>(rect.height() - 2 * PadY, 60));
        qreal x = rect.left() + PadX;
        if (st.hAlign == HAlign::Right)
            x = rect.right() - PadX - side;
        else if (st.hAlign == HAlign::Center)
            x = rect.center().x() - side / 2;
        const QRectF box(x, rect.center().y() - side / 2, side, side);
        p.setPen(QPen(ink(QColor(Qt::black)), std::max(ThinLineWidth, minLine)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        if (checked) {
            // The tick's three points are fractions of the side, so it scales with the box.
            const QPointF tick[3] = {box.topLeft() + QPointF(side * 0.2, side * 0.5),
                                     box.topLeft() + QPointF(side * 0.42, side * 0.75),
                                     box.topLeft() + QPointF(side * 0.8, side * 0.25)};
            p.setPen(QPen(ink(QColor(Qt::black)), std::max(MediumLineWidth, minLine)));
            p.drawPolyline(tick, 3);
        }
    }

    // Draws text in rect (the cell or block) in the style of cell (col, row).
    // When the text does not fit, it is clipped to clipRect.
    void drawText(QPainter &p, const QString &text, quint32 styleIndex, const QRectF &rect, const QRectF &clipRect)
    {
        const SheetStyle &st = sheet.style(styleIndex);
        const QRectF box = rect.adjusted(PadX, PadY, -PadX, -PadY);
        const int wrapWidth = st.wordWrap ? std::max(1, int(box.width())) : 0;
        const Shaped &s = shape(styleIndex, text, wrapWidth, st.hAlign);
        qreal dx = 0;
        if (!st.wordWrap) {
            if (st.hAlign == HAlign::Right)
                dx = box.width() - s.width;
            else if (st.hAlign == HAlign::Center)
                dx = (box.width() - s.width) / 2;
        }
        qreal dy = 0;
        if (st.vAlign == VAlign::Bottom)
            dy = box.height() - s.height;
        else if (st.vAlign == VAlign::Center)
            dy = (box.height() - s.height) / 2;
        if (s.height > box.height() && st.wordWrap)
            dy = 0; // a wrapped text too tall for its cell shows its first lines
        const QPointF origin = box.topLeft() + QPointF(dx, dy);
        // Wrapped lines are aligned within the wrap width, so that width, not the widest line,
        // bounds the ink.
        const QRectF inked(origin, QSizeF(st.wordWrap ? wrapWidth : s.width, s.height));
        const bool clip = !clipRect.contains(inked);
        if (clip) {
            p.save();
            p.setClipRect(clipRect, Qt::IntersectClip);
        }
        // drawGlyphRun colours the glyphs with this pen.
        p.setPen(ink(st.foreColor.isValid() ? st.foreColor : QColor(Qt::black)));
        drawRuns(p, origin, s, styleIndex);
        if (st.underline) {
            const QColor c = ink(st.foreColor.isValid() ? st.foreColor : QColor(Qt::black));
            for (const Shaped::Line &l : s.lines) {
                const qreal y = origin.y() + l.baseline + s.underlinePos;
                // Each underline is a filled bar below that line's baseline, at least one device
                // pixel thick.
                p.fillRect(QRectF(origin.x() + l.x, y, l.width, std::max(s.lineWidth, minLine)), c);
            }
        }
        if (clip)
            p.restore();
    }

    // Uncovered cells are drawn first and blocks after them. A check box counts as checked when
    // its trimmed text is "1". An unwrapped text may run on over empty cells to either side; a
    // wrapped one stays inside its cell.
    void drawTexts(QPainter &p)
    {
        const size_t nr = visRows.size(), nc = visCols.size();
        for (size_t vr = 0; vr < nr; ++vr) {
            const int r = visRows[vr];
            for (const SheetCellText &t : sheet.rowTexts(r)) {
                if (t.col < firstCol || t.col > lastCol)
                    continue;
                const int vc = colIndex[size_t(t.col - firstCol)];
                if (vc < 0 || cover[vr * nc + size_t(vc)] >= 0)
                    continue;
                const quint32 si = sheet.cellStyleIndex(t.col, r);
                const SheetStyle &st = sheet.style(si);
                const QRectF rect = cellRect(int(vr), vc);
                if (st.type == CellType::CheckBox) {
                    drawCheckBox(p, rect, st, t.text.trimmed() == QLatin1String("1"));
                    continue;
                }
                // Trimming comes before shaping, so the cache key holds only the visible part.
                const QString text = visiblePart(sheet.displayText(t.col, r), si, st, rect);
                if (text.isEmpty())
                    continue;
                QRectF clip = rect;
                if (!st.wordWrap)
                    clip = overflowRect(int(vr), vc, st, si, text, rect);
                drawText(p, text, si, rect, clip);
            }
        }
        for (const Block &b : blocks) {
            const QRectF rect = blockRect(b);
            if (b.columnRun) {
                const quint32 si = sheet.cellStyleIndex(b.col, b.row);
                // A column run draws the text stored when it was found, in its top cell's style.
                drawText(p, visiblePart(b.text, si, sheet.style(si), rect), si, rect, rect.intersected(cellArea));
                continue;
            }
            const quint32 si = sheet.cellStyleIndex(b.col, b.row);
            const SheetStyle &st = sheet.style(si);
            if (st.type == CellType::CheckBox) {
                drawCheckBox(p, rect, st, sheet.cellText(b.col, b.row).trimmed() == QLatin1String("1"));
                continue;
            }
            const QString text = visiblePart(sheet.displayText(b.col, b.row), si, st, rect);
            if (!text.isEmpty())
                drawText(p, text, si, rect, rect.intersected(cellArea));
        }
    }

    // Only what can be seen is laid out: a text of megabytes in a cell of a
    // few centimetres is shaped in the time of a short one. No glyph is
    // narrower than a tenth of the font's size, so no more characters than
    // that fit across the printed area (a one-line text may run on over empty
    // neighbours) or, wrapped, into the lines the cell has room for. The part
    // kept is the part shown: the start of a left-aligned or wrapped text,
    // the end of a right-aligned one, the middle of a centred one.
    QString visiblePart(const QString &text, quint32 si, const SheetStyle &st, const QRectF &rect)
    {
        // A text of fewer than 256 characters is returned whole.
        constexpr qreal NarrowestGlyph = 0.1; // of the font size
        if (text.size() < 256)
            return text;
        const QFont &font = fontFor(si);
        const qreal size = std::max<qreal>(1, font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF());
        // Example: font 180, unwrapped, cell area 10000 wide. perLine = 10000 / 18 + 2 ≈ 557.6 and
        // lines = 1, so 557 characters of a 10000-character text are kept. Right alignment keeps
        // the last 557 (from = 9443).
        const qreal width = st.wordWrap ? rect.width() : std::max(rect.width(), cellArea.width());
        const qreal perLine = width / (size * NarrowestGlyph) + 2;
        const bool manyLines = st.wordWrap || text.contains(u'\n');
        const qreal lines = manyLines ? rect.height() / size + 2 : 1;
        const qreal keep = perLine * lines;
        if (keep >= qreal(text.size()))
            return text;
        const qsizetype n = qsizetype(keep);
        qsizetype from = 0;
        if (!st.wordWrap && st.hAlign == HAlign::Right)
            from = text.size() - n;
        else if (!st.wordWrap && st.hAlign == HAlign::Center)
            from = (text.size() - n) / 2;
        // Never half a character made of two code units.
        if (from > 0 && text.at(from).isLowSurrogate())
            --from;
        qsizetype to = std::min(text.size(), from + n);
        if (to < text.size() && to > 0 && text.at(to - 1).isHighSurrogate())
            ++to;
        return text.mid(from, to - from);
    }

    // A one-line text wider than its cell runs on over empty neighbours (to the
    // right when left-aligned, to the left when right-aligned, both ways when
    // centred), as far as the page goes; the result is where it is clipped.
    QRectF overflowRect(int vr, int vc, const SheetStyle &st, quint32 si, const QString &text, const QRectF &rect)
    {
        const Shaped &s = shape(si, text, 0, st.hAlign);
        const qreal need = s.width + 2 * PadX;
        if (need <= rect.width())
            return rect;
        const size_t nc = visCols.size();
        auto empty = [&](int k) {
            return k >= 0 && size_t(k) < nc && !hasText[size_t(vr) * nc + size_t(k)] && coverAt(vr, k) < 0;
        };
        QRectF out = rect;
        if (st.hAlign == HAlign::Left) {
            for (int k = vc + 1; out.width() < need && empty(k); ++k)
                out.setRight(cellRect(vr, k).right());
        } else if (st.hAlign == HAlign::Right) {
            for (int k = vc - 1; out.width() < need && empty(k); --k)
                out.setLeft(cellRect(vr, k).left());
        } else {
            int l = vc - 1, r = vc + 1;
            while (out.width() < need && (empty(l) || empty(r))) {
                if (empty(l))
                    out.setLeft(cellRect(vr, l--).left());
                else
                    l = -1;
                if (empty(r))
                    out.setRight(cellRect(vr, r++).right());
                else
                    r = int(nc);
            }
        }
        return out;
    }

    // Print shadows give a fixed shade; otherwise the sheet's header colour is used, if it has
    // one. The label is centred in the default style and clipped only when it is larger than the
    // cell.
    void drawHeaderCell(QPainter &p, const QRectF &rect, const QString &text)
    {
        const SheetPrintSettings &ps = layout.settings();
        QColor fill;
        if (ps.printShadows)
            fill = HeaderShadeColor;
        else if (sheet.displaySettings().headerBackColor.isValid())
            fill = sheet.displaySettings().headerBackColor;
        if (fill.isValid())
            p.fillRect(rect, ink(fill));
        p.setPen(QPen(ink(HeaderLineColor), std::max(GridLineWidth, minLine)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect);
        if (!text.isEmpty()) {
            const Shaped &s = shape(headerStyle, text, 0, HAlign::Center);
            const QPointF origin(rect.center().x() - s.width / 2, rect.center().y() - s.height / 2);
            const bool clip = s.width > rect.width() || s.height > rect.height();
            if (clip) {
                p.save();
                p.setClipRect(rect, Qt::IntersectClip);
            }
            p.setPen(ink(QColor(Qt::black)));
            drawRuns(p, origin, s, headerStyle);
            if (clip)
                p.restore();
        }
    }

    // Header cells take their extents from colLeft and rowTop, so they line up with the columns
    // and rows drawn below and beside them. Empty header texts fall back to column letters and row
    // numbers. The corner cell is drawn only when both bands exist.
    void drawHeaders(QPainter &p)
    {
        const QRect pr = layout.printableRect();
        const int hh = layout.headerRowHeight();
        const int hw = layout.headerColumnWidth();
        if (hh > 0) {
            for (size_t vc = 0; vc < visCols.size(); ++vc) {
                const int c = visCols[vc];
                const qreal x = colLeft[size_t(c - firstCol)];
                const QRectF rect(QPointF(x, pr.top()), QPointF(colLeft[size_t(c - firstCol + 1)], pr.top() + hh));
                const QString t = sheet.columnHeaderText(c);
                drawHeaderCell(p, rect, t.isEmpty() ? columnLetters(c) : t);
            }
        }
        if (hw > 0) {
            for (size_t vr = 0; vr < visRows.size(); ++vr) {
                const int r = visRows[vr];
                const QRectF rect(QPointF(pr.left(), rowTop[size_t(r - firstRow)]),
                                  QPointF(pr.left() + hw, rowTop[size_t(r - firstRow + 1)]));
                const QString t = sheet.rowHeaderText(r);
                drawHeaderCell(p, rect, t.isEmpty() ? QString::number(r) : t);
            }
        }
        if (hh > 0 && hw > 0)
            drawHeaderCell(p, QRectF(pr.left(), pr.top(), hw, hh), QString());
    }

    // The header is centred between the paper's top and the printable top. The footer is centred
    // between the printable bottom and the paper's bottom. QRect::bottom() is one less than top +
    // height, hence the + 1. Either line is skipped if its text is empty or it has no room.
    void drawHeaderFooter(QPainter &p)
    {
        const SheetPrintSettings &ps = layout.settings();
        const QRect pr = layout.printableRect();
        const QSize paper = layout.paperSize();
        auto line = [&](const QString &text, qreal top, qreal bottom) {
            if (text.isEmpty() || bottom - top <= 0)
                return;
            const Shaped &s = shape(headerStyle, text, 0, HAlign::Center);
            const QPointF origin(pr.center().x() - s.width / 2.0, (top + bottom - s.height) / 2);
            p.setPen(ink(QColor(Qt::black)));
            drawRuns(p, origin, s, headerStyle);
        };
        line(ps.header, 0, pr.top());
        line(ps.footer, pr.bottom() + 1, paper.height());
    }

    // Returns without drawing when the page has no rows or columns, or when all of them are
    // hidden.
    void render(QPainter &p, int index)
    {
        const PageLayout::Page pg = layout.page(index);
        if (pg.lastRow < pg.firstRow || pg.lastColumn < pg.firstColumn)
            return;
        preparePage(pg);
        if (visRows.empty() || visCols.empty())
            return;

        const int dev = p.device() ? p.device()->devType() : 0;
        // Only images, pixmaps and widgets count as screen, which turns on the second pass for
        // fake bold in drawRuns.
        screen = dev == QInternal::Image || dev == QInternal::Pixmap || dev == QInternal::Widget;
        const QTransform t = p.deviceTransform();
        // The square root of the transform's determinant is its average scale. At 96 dpi and 1440
        // twips per inch it is about 0.0667, so minLine is 15 twips.
        const qreal scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
        minLine = scale > 0 ? 1.0 / scale : 1.0;

        p.save();
        // Antialiasing is off for shapes, so thin lines and fills land on whole pixels; text keeps
        // its antialiasing.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setBrush(Qt::NoBrush);

        p.save();
        // The inner save confines backgrounds, grid, texts and borders to the cell area; headers
        // and the frame are drawn after it is restored.
        p.setClipRect(cellArea, Qt::IntersectClip);
        drawBackgrounds(p);
        if (layout.settings().printGrid)
            drawGrid(p);
        drawTexts(p);
        drawBorders(p);
        p.restore();

        drawHeaders(p);
        if (layout.settings().printBorder) {
            const QRect pr = layout.printableRect();
            // The frame starts at the printable top-left corner, so it encloses the header bands
            // as well as the cells.
            const QRectF outer(QPointF(pr.left(), pr.top()), cellArea.bottomRight());
            p.setPen(QPen(ink(QColor(Qt::black)), std::max(OuterBorderWidth, minLine), Qt::SolidLine,
                          Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(outer);
        }
        drawHeaderFooter(p);
        p.restore();
    }
};

SheetRenderer::SheetRenderer(const Sheet &sheet, const PageLayout &layout)
    : d(std::make_unique<Impl>(sheet, layout))
{
}

// Defined here, where Impl is a complete type, as std::unique_ptr needs to destroy it.
SheetRenderer::~SheetRenderer() = default;

const Sheet &SheetRenderer::sheet() const
{
    return d->sheet;
}

const PageLayout &SheetRenderer::layout() const
{
    return d->layout;
}

// Each call rebuilds the page state in Impl; caches carry over to the next page.
void SheetRenderer::renderPage(QPainter &painter, int index)
{
    d->render(painter, index);
}

void SheetRenderer::scaleToTwips(QPainter &painter, const QPaintDevice &device)
{
    // Maps one twip to device units on each axis: logical dpi divided by twips per inch (1440
    // twips make an inch).
    painter.scale(device.logicalDpiX() / double(Units::TwipsPerInch),
                  device.logicalDpiY() / double(Units::TwipsPerInch));
}
