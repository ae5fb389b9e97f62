#include "grid/SheetFit.h"

#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetPageGrid.h"
#include "grid/SheetTextShaper.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <set>

namespace SheetFit {

namespace {

// Scales tried for a wrapped text, largest first: a text is shown as large as
// it fits.
constexpr qreal ScaleStep = 0.05;
// The tallest a row grows to, in twips: about 19 cm, less than any page
// leaves for cells, so a grown row still prints whole on a page of its own.
constexpr int MaxGrownRow = 11000;
// Rounding of twips to device pixels must not count as cutting.
constexpr qreal Slack = 1.0;

// Wraps the text at ever smaller scales until it fits the box. Wrapped to
// a width 1/f as wide, a text takes about f times the lines, each f times as
// tall: its height goes with f squared, which gives the first scale worth
// trying; the steps from there find the largest that fits.
void placeWrapped(SheetTextShaper &shaper, const SheetStyle &st, Placed &p, const QRectF &box)
{
    const qreal boxW = std::max<qreal>(1, box.width());
    auto tryScale = [&](qreal f) {
        const int wrap = std::max(1, int(boxW / f));
        const SheetTextShaper::Shaped &s = shaper.shape(p.style, p.text, wrap, st.hAlign);
        p.scale = f;
        p.wrapWidth = wrap;
        p.shaped = &s;
        p.cut = !(s.height * f <= box.height() + Slack && s.width * f <= boxW + Slack);
        return s.height;
    };
    const qreal full = tryScale(1.0);
    if (!p.cut)
        return;
    const qreal guess = std::sqrt(std::max<qreal>(0, box.height()) / std::max<qreal>(1, full));
    qreal f = std::min<qreal>(1.0 - ScaleStep, std::ceil(guess / ScaleStep) * ScaleStep);
    for (; f >= MinScale - 1e-9; f -= ScaleStep) {
        tryScale(f);
        if (!p.cut)
            return;
    }
    if (p.scale > MinScale + 1e-9 || p.shaped == nullptr)
        tryScale(MinScale);
}

// Shrinks a one-line text to the room it has (its cell and the empty cells
// it runs on over).
void placeOneLine(const SheetTextShaper::Shaped &s, Placed &p)
{
    p.shaped = &s;
    qreal f = 1;
    const qreal width = p.room.width() - 2 * PadX;
    if (s.width > width + Slack)
        f = std::max<qreal>(0, width) / s.width;
    if (s.height * f > p.rect.height() + Slack)
        f = p.rect.height() / s.height;
    p.cut = f < MinScale;
    p.scale = std::clamp<qreal>(f, MinScale, 1);
}

// The part of a long text that can show in rect at the smallest scale.
QString visiblePart(const SheetPageGrid &page, SheetTextShaper &shaper, const QString &text, quint32 si,
                    const SheetStyle &st, const QRectF &rect)
{
    const qreal width = st.wordWrap ? rect.width() : std::max(rect.width(), page.cellArea.width());
    return shaper.visiblePart(text, si, st.wordWrap, st.hAlign, width / MinScale, rect.height() / MinScale);
}

void place(const SheetPageGrid &page, SheetTextShaper &shaper, Placed &p, int vr, int vc)
{
    const SheetStyle &st = page.sheet.style(p.style);
    if (st.wordWrap) {
        p.room = p.rect;
        placeWrapped(shaper, st, p, p.rect.adjusted(PadX, PadY, -PadX, -PadY));
        return;
    }
    const SheetTextShaper::Shaped &s = shaper.shape(p.style, p.text, 0, st.hAlign);
    p.room = vr >= 0 ? page.runOnRect(vr, vc, st.hAlign, s.width + 2 * PadX, p.rect) : p.rect;
    placeOneLine(s, p);
}

} // namespace

void forEachText(const SheetPageGrid &page, SheetTextShaper &shaper, const std::function<void(const Placed &)> &visit)
{
    const Sheet &sheet = page.sheet;
    const size_t nr = page.visRows.size();
    for (size_t vr = 0; vr < nr; ++vr) {
        const int r = page.visRows[vr];
        for (const SheetCellText &t : sheet.rowTexts(r)) {
            if (t.col < page.firstCol || t.col > page.lastCol)
                continue;
            const int vc = page.colIndex[size_t(t.col - page.firstCol)];
            if (vc < 0 || page.coverAt(int(vr), vc) >= 0)
                continue;
            Placed p;
            p.col = t.col;
            p.row = r;
            p.style = sheet.cellStyleIndex(t.col, r);
            const SheetStyle &st = sheet.style(p.style);
            p.rect = page.cellRect(int(vr), vc);
            if (st.type == CellType::CheckBox) {
                p.checkBox = true;
                p.text = t.text;
                p.room = p.rect;
                visit(p);
                continue;
            }
            p.text = visiblePart(page, shaper, sheet.displayText(t.col, r), p.style, st, p.rect);
            if (p.text.isEmpty())
                continue;
            place(page, shaper, p, int(vr), vc);
            visit(p);
        }
    }
    for (const SheetPageGrid::Block &b : page.blocks) {
        Placed p;
        p.col = b.col;
        p.row = b.row;
        p.style = sheet.cellStyleIndex(b.col, b.row);
        const SheetStyle &st = sheet.style(p.style);
        p.rect = page.blockRect(b);
        if (!b.columnRun && st.type == CellType::CheckBox) {
            p.checkBox = true;
            p.text = sheet.cellText(b.col, b.row);
            p.room = p.rect;
            visit(p);
            continue;
        }
        p.text = visiblePart(page, shaper, b.columnRun ? b.text : sheet.displayText(b.col, b.row), p.style, st,
                             p.rect);
        if (p.text.isEmpty())
            continue;
        place(page, shaper, p, -1, -1);
        visit(p);
    }
}

std::vector<CutText> cutTexts(const Sheet &sheet, const PageLayout &layout)
{
    std::vector<CutText> out;
    std::set<std::pair<int, int>> seen;
    SheetTextShaper shaper(sheet);
    SheetPageGrid page(sheet, layout);
    for (int i = 0; i < layout.pageCount(); ++i) {
        const PageLayout::Page pg = layout.page(i);
        if (pg.lastRow < pg.firstRow || pg.lastColumn < pg.firstColumn)
            continue;
        page.preparePage(pg);
        forEachText(page, shaper, [&](const Placed &p) {
            if (p.cut && seen.insert({p.row, p.col}).second)
                out.push_back({p.col, p.row, sheet.displayText(p.col, p.row)});
        });
    }
    std::sort(out.begin(), out.end(),
              [](const CutText &a, const CutText &b) { return std::pair(a.row, a.col) < std::pair(b.row, b.col); });
    return out;
}

RowGrower::RowGrower(Sheet &sheet) : m_sheet(sheet), m_shaper(std::make_unique<SheetTextShaper>(sheet)) {}

RowGrower::~RowGrower() = default;

int RowGrower::needed(quint32 style, const QString &text, int wrap, int height)
{
    auto known = std::find_if(m_metrics.begin(), m_metrics.end(), [&](const auto &m) { return m.first == style; });
    if (known == m_metrics.end()) {
        const QFontMetricsF fm(m_shaper->fontFor(style));
        // A Chinese character is the widest a letter's character gets.
        const Metrics m{std::max(fm.horizontalAdvance(QChar(0x4E2D)), fm.height()) * 1.05, fm.lineSpacing()};
        m_metrics.emplace_back(style, m);
        known = m_metrics.end() - 1;
    }
    const Metrics &m = known->second;
    const qreal perLine = std::max<qreal>(1, wrap - m.em); // a line may leave a character's room
    const qreal lines = std::ceil(text.size() * m.em / perLine) + text.count(u'\n');
    if (lines * m.lineSpacing * 1.1 + 2 * PadY <= height)
        return 0;
    const QString shown = m_shaper->visiblePart(text, style, true, HAlign::Left, wrap, MaxGrownRow);
    const SheetTextShaper::Shaped &s = m_shaper->shape(style, shown, wrap, HAlign::Left);
    return std::min(MaxGrownRow, int(std::ceil(s.height + 2 * PadY)));
}

int RowGrower::grow(int firstRow, int lastRow)
{
    Sheet &sheet = m_sheet;
    int grown = 0;
    for (int r = std::max(1, firstRow); r <= std::min(lastRow, sheet.rowCount()); ++r) {
        if (sheet.isRowHidden(r))
            continue;
        const int height = sheet.rowHeight(r);
        int need = 0;
        for (const SheetCellText &t : sheet.rowTexts(r)) {
            if (t.col < 1)
                continue;
            const quint32 si = sheet.cellStyleIndex(t.col, r);
            const SheetStyle &st = sheet.style(si);
            if (!st.wordWrap || st.type == CellType::CheckBox)
                continue;
            const SheetSpanInfo span = sheet.cellSpan(t.col, r);
            if (span.inSpan() && (!span.isAnchor() || span.span.rows > 1))
                continue;
            int width = 0;
            for (int c = t.col; c < t.col + span.span.cols; ++c)
                width += sheet.isColumnHidden(c) ? 0 : sheet.columnWidth(c);
            const int wrap = std::max(1, int(width - 2 * PadX));
            need = std::max(need, needed(si, sheet.displayText(t.col, r), wrap, height));
        }
        if (need > height) {
            sheet.setRowHeight(r, need);
            ++grown;
        }
    }
    return grown;
}

} // namespace SheetFit
