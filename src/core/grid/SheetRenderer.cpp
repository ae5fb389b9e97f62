#include "grid/SheetRenderer.h"

#include "base/Units.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetBorders.h"
#include "grid/SheetFit.h"
#include "grid/SheetPageGrid.h"
#include "grid/SheetTextShaper.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using SheetFit::PadX;
using SheetFit::PadY;
// Line widths in twips.
constexpr qreal GridLineWidth = 6;
constexpr qreal ThinLineWidth = 10;
constexpr qreal MediumLineWidth = 20;
constexpr qreal ThickLineWidth = 30;
constexpr qreal OuterBorderWidth = 15;

const QColor GridColor(192, 192, 192);
const QColor HeaderLineColor(128, 128, 128);
const QColor HeaderShadeColor(228, 228, 228);

QColor toGrey(const QColor &c)
{
    const int g = qGray(c.rgb());
    return QColor(g, g, g, c.alpha());
}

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

struct LineBatch
{
    QPen pen;
    QList<QLineF> lines;
};

} // namespace

struct SheetRenderer::Impl : SheetPageGrid
{
    SheetTextShaper shaper;
    quint32 headerStyle = 0; // headers, header and footer lines: the default style's font

    qreal minLine = 1; // one device pixel in twips
    bool colour = true;
    bool screen = false; // drawing into an image or a widget (the preview)

    Impl(const Sheet &s, const PageLayout &l) : SheetPageGrid(s, l), shaper(s)
    {
        colour = layout.settings().printColor;
    }

    QColor ink(const QColor &c) const { return colour ? c : toGrey(c); }

    // ---- texts (laid out by the shaper) -----------------------------------------
    void drawRuns(QPainter &p, const QPointF &origin, const SheetTextShaper::Shaped &s, quint32 styleIndex)
    {
        for (const QGlyphRun &run : s.runs)
            p.drawGlyphRun(origin, run);
        if (screen && shaper.needsFakeBold(styleIndex)) {
            const QPointF shift(std::max(minLine, shaper.fontFor(styleIndex).pixelSize() / 30.0), 0);
            for (const QGlyphRun &run : s.runs)
                p.drawGlyphRun(origin + shift, run);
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
                if (cover[vr * nc + vc] < 0)
                    fill = sheet.cellStyle(visCols[vc], r).backColor;
                const QRectF rect = cellRect(int(vr), int(vc));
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

    void drawGrid(QPainter &p)
    {
        const size_t nr = visRows.size(), nc = visCols.size();
        QList<QLineF> lines;
        // Horizontal lines: above every row and below the last.
        for (size_t k = 0; k <= nr; ++k) {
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

    // The border on the edge between two cells of the page, by the rule the
    // screen shares; a column-merge run is no merged range there.
    SheetBorder edgeBorder(int c1, int r1, int side1, int c2, int r2, int side2, int block1, int block2) const
    {
        const auto range = [this](int block, SheetSpan &span) -> const SheetSpan * {
            if (block < 0 || blocks[size_t(block)].columnRun)
                return nullptr;
            const Block &bl = blocks[size_t(block)];
            span = SheetSpan{bl.col, bl.row, bl.lastCol - bl.col + 1, bl.lastRow - bl.row + 1};
            return &span;
        };
        SheetSpan span1, span2;
        return SheetBorders::sharedEdge(sheet, c1, r1, side1, c2, r2, side2, range(block1, span1),
                                        range(block2, span2));
    }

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
            const QPointF tick[3] = {box.topLeft() + QPointF(side * 0.2, side * 0.5),
                                     box.topLeft() + QPointF(side * 0.42, side * 0.75),
                                     box.topLeft() + QPointF(side * 0.8, side * 0.25)};
            p.setPen(QPen(ink(QColor(Qt::black)), std::max(MediumLineWidth, minLine)));
            p.drawPolyline(tick, 3);
        }
    }

    // Draws a placed text: at its scale, wrapped to its width, aligned in its
    // cell or block; clipped to the room it has only when it does not fit.
    void drawText(QPainter &p, const SheetFit::Placed &t)
    {
        const SheetStyle &st = sheet.style(t.style);
        const QRectF box = t.rect.adjusted(PadX, PadY, -PadX, -PadY);
        const qreal f = t.scale;
        const SheetTextShaper::Shaped &s = *t.shaped;
        const qreal w = (t.wrapWidth > 0 ? t.wrapWidth : s.width) * f;
        const qreal h = s.height * f;
        qreal dx = 0;
        // A wrapped text is aligned within its wrap width by the shaper.
        if (t.wrapWidth > 0)
            dx = 0;
        else if (st.hAlign == HAlign::Right)
            dx = box.width() - w;
        else if (st.hAlign == HAlign::Center)
            dx = (box.width() - w) / 2;
        qreal dy = 0;
        if (st.vAlign == VAlign::Bottom)
            dy = box.height() - h;
        else if (st.vAlign == VAlign::Center)
            dy = (box.height() - h) / 2;
        if (h > box.height() && t.wrapWidth > 0)
            dy = 0; // a wrapped text too tall for its cell shows its first lines
        const QPointF origin = box.topLeft() + QPointF(dx, dy);
        const QRectF clipRect = t.room.intersected(cellArea);
        const bool clip = t.cut || !clipRect.contains(QRectF(origin, QSizeF(w, h)));
        const QColor colour = ink(st.foreColor.isValid() ? st.foreColor : QColor(Qt::black));
        p.setPen(colour);
        // Most texts fit at their size: drawn without a saved painter state,
        // which costs a PDF page a state block per text.
        const bool plain = !clip && f == 1;
        if (!plain) {
            p.save();
            if (clip)
                p.setClipRect(clipRect, Qt::IntersectClip);
            p.translate(origin);
            p.scale(f, f);
        }
        const QPointF at = plain ? origin : QPointF(0, 0);
        drawRuns(p, at, s, t.style);
        if (st.underline) {
            for (const SheetTextShaper::Shaped::Line &l : s.lines)
                p.fillRect(QRectF(at.x() + l.x, at.y() + l.baseline + s.underlinePos, l.width,
                                  std::max(s.lineWidth, minLine / f)),
                           colour);
        }
        if (!plain)
            p.restore();
    }

    void drawTexts(QPainter &p)
    {
        SheetFit::forEachText(*this, shaper, [&](const SheetFit::Placed &t) {
            if (t.checkBox)
                drawCheckBox(p, t.rect, sheet.style(t.style), t.text.trimmed() == QLatin1String("1"));
            else
                drawText(p, t);
        });
    }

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
            const SheetTextShaper::Shaped &s = shaper.shape(headerStyle, text, 0, HAlign::Center);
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

    // A header or footer line as printed on page index: "&P" becomes the
    // page's number within its section (a letter's pages) and "&N" the
    // section's page count, as in the header codes of spreadsheets; "&&" is
    // one ampersand.
    QString headerFooterText(const QString &text, int index) const
    {
        if (!text.contains(u'&'))
            return text;
        const PageLayout::SectionPage sp = layout.sectionPage(index);
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
            if (text.at(i) == u'&' && (next == u'P' || next == u'N' || next == u'&')) {
                out += next == u'P' ? QString::number(sp.number)
                                    : next == u'N' ? QString::number(sp.count) : QStringLiteral("&");
                ++i;
            } else {
                out += text.at(i);
            }
        }
        return out;
    }

    void drawHeaderFooter(QPainter &p, int index)
    {
        const SheetPrintSettings &ps = layout.settings();
        const QRect pr = layout.printableRect();
        const QSize paper = layout.paperSize();
        auto line = [&](const QString &text, qreal top, qreal bottom) {
            if (text.isEmpty() || bottom - top <= 0)
                return;
            const SheetTextShaper::Shaped &s = shaper.shape(headerStyle, text, 0, HAlign::Center);
            const QPointF origin(pr.center().x() - s.width / 2.0, (top + bottom - s.height) / 2);
            p.setPen(ink(QColor(Qt::black)));
            drawRuns(p, origin, s, headerStyle);
        };
        line(headerFooterText(ps.header, index), 0, pr.top());
        line(headerFooterText(ps.footer, index), pr.bottom() + 1, paper.height());
    }

    void render(QPainter &p, int index)
    {
        const PageLayout::Page pg = layout.page(index);
        if (pg.lastRow < pg.firstRow || pg.lastColumn < pg.firstColumn)
            return;
        preparePage(pg);
        if (visRows.empty() || visCols.empty())
            return;

        const int dev = p.device() ? p.device()->devType() : 0;
        screen = dev == QInternal::Image || dev == QInternal::Pixmap || dev == QInternal::Widget;
        const QTransform t = p.deviceTransform();
        const qreal scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
        minLine = scale > 0 ? 1.0 / scale : 1.0;

        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setBrush(Qt::NoBrush);

        p.save();
        p.setClipRect(cellArea, Qt::IntersectClip);
        drawBackgrounds(p);
        if (layout.settings().printGrid)
            drawGrid(p);
        drawTexts(p);
        p.restore();
        // A border is centred on its edge, so on the outer edges of the printed
        // cells half of it lies outside them: clipped to the cells, the right
        // and bottom lines of a table that ends there would not print at all.
        p.save();
        const qreal reach = std::max(ThickLineWidth, minLine);
        p.setClipRect(cellArea.adjusted(-reach, -reach, reach, reach), Qt::IntersectClip);
        drawBorders(p);
        p.restore();

        drawHeaders(p);
        if (layout.settings().printBorder) {
            const QRect pr = layout.printableRect();
            const QRectF outer(QPointF(pr.left(), pr.top()), cellArea.bottomRight());
            p.setPen(QPen(ink(QColor(Qt::black)), std::max(OuterBorderWidth, minLine), Qt::SolidLine,
                          Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(outer);
        }
        drawHeaderFooter(p, index);
        p.restore();
    }
};

SheetRenderer::SheetRenderer(const Sheet &sheet, const PageLayout &layout)
    : d(std::make_unique<Impl>(sheet, layout))
{
}

SheetRenderer::~SheetRenderer() = default;

const Sheet &SheetRenderer::sheet() const
{
    return d->sheet;
}

const PageLayout &SheetRenderer::layout() const
{
    return d->layout;
}

void SheetRenderer::renderPage(QPainter &painter, int index)
{
    d->render(painter, index);
}

void SheetRenderer::scaleToTwips(QPainter &painter, const QPaintDevice &device)
{
    painter.scale(device.logicalDpiX() / double(Units::TwipsPerInch),
                  device.logicalDpiY() / double(Units::TwipsPerInch));
}
