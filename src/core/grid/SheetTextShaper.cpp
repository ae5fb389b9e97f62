#include "grid/SheetTextShaper.h"

#include "base/Units.h"
#include "grid/Sheet.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace {

// Shaped texts kept before the cache starts over. What repeats from page to
// page is the template's text, a few dozen texts; the merged ones (names,
// numbers, amounts) are mostly seen once. Every thread drawing pages keeps a
// cache of its own, so a larger one buys nothing and costs tens of MB.
constexpr int MaxShapedTexts = 8000;

} // namespace

QString SheetTextShaper::familyFor(const QString &name)
{
    auto it = m_families.constFind(name);
    if (it != m_families.cend())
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
    m_families.insert(name, family);
    return family;
}

const QFont &SheetTextShaper::fontFor(quint32 styleIndex)
{
    auto it = m_fonts.constFind(styleIndex);
    if (it != m_fonts.cend())
        return *it;
    const SheetStyle &st = m_sheet.style(styleIndex);
    QFont f(familyFor(st.fontName));
    // Pixel size in user-space twips: the same layout on every device.
    f.setPixelSize(std::max(1, qRound(Units::pointsToTwips(st.fontSize > 0 ? st.fontSize : 9.0))));
    f.setBold(st.bold);
    f.setItalic(st.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return *m_fonts.insert(styleIndex, f);
}

// Qt thickens a face without a bold weight itself in PDF files and on
// printers, but not when it draws scaled text on screen; there the
// renderer draws such text a second time a little to the right.
bool SheetTextShaper::needsFakeBold(quint32 styleIndex)
{
    auto it = m_fakeBold.constFind(styleIndex);
    if (it != m_fakeBold.cend())
        return *it;
    bool fake = false;
    if (m_sheet.style(styleIndex).bold) {
        const QString family = fontFor(styleIndex).family();
        fake = true;
        for (const QString &style : QFontDatabase::styles(family)) {
            if (QFontDatabase::weight(family, style) >= QFont::DemiBold) {
                fake = false;
                break;
            }
        }
    }
    m_fakeBold.insert(styleIndex, fake);
    return fake;
}

const SheetTextShaper::Shaped &SheetTextShaper::shape(quint32 styleIndex, const QString &text, int wrapWidth, HAlign align)
{
    TextKey key{styleIndex, wrapWidth, text};
    auto it = m_shaped.constFind(key);
    if (it != m_shaped.cend())
        return *it;
    if (m_shaped.size() >= MaxShapedTexts)
        m_shaped.clear();

    const QFont &font = fontFor(styleIndex);
    QString t = text;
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
        opt.setWrapMode(QTextOption::NoWrap);
        opt.setAlignment(Qt::AlignLeft);
    }
    tl.setTextOption(opt);
    Shaped s;
    qreal y = 0;
    tl.beginLayout();
    for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
        line.setLineWidth(wrapWidth > 0 ? qreal(wrapWidth) : qreal(1e7));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    tl.endLayout();
    const QFontMetricsF fm(font);
    for (int i = 0; i < tl.lineCount(); ++i) {
        const QTextLine line = tl.lineAt(i);
        const qreal w = line.naturalTextWidth();
        qreal x = line.x();
        if (wrapWidth > 0) {
            if (align == HAlign::Right)
                x = wrapWidth - w;
            else if (align == HAlign::Center)
                x = (wrapWidth - w) / 2;
        }
        s.lines.push_back({x, line.y() + line.ascent(), w});
        s.width = std::max(s.width, w);
    }
    s.height = y;
    s.underlinePos = fm.underlinePos();
    s.lineWidth = std::max<qreal>(fm.lineWidth(), 1);
    // Glyph positions include each line's alignment.
    s.runs = tl.glyphRuns();
    return *m_shaped.insert(key, std::move(s));
}

QString SheetTextShaper::visiblePart(const QString &text, quint32 styleIndex, bool wordWrap, HAlign align,
                                     qreal width, qreal height)
{
    // No glyph is narrower than a tenth of the font's size, so no more
    // characters than that fit across the width, or, wrapped, into the lines
    // the height has room for.
    constexpr qreal NarrowestGlyph = 0.1; // of the font size
    if (text.size() < 256)
        return text;
    const QFont &font = fontFor(styleIndex);
    const qreal size = std::max<qreal>(1, font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF());
    const qreal perLine = width / (size * NarrowestGlyph) + 2;
    const bool manyLines = wordWrap || text.contains(u'\n');
    const qreal lines = manyLines ? height / size + 2 : 1;
    const qreal keep = perLine * lines;
    if (keep >= qreal(text.size()))
        return text;
    const qsizetype n = qsizetype(keep);
    qsizetype from = 0;
    if (!wordWrap && align == HAlign::Right)
        from = text.size() - n;
    else if (!wordWrap && align == HAlign::Center)
        from = (text.size() - n) / 2;
    // Never half a character made of two code units.
    if (from > 0 && text.at(from).isLowSurrogate())
        --from;
    qsizetype to = std::min(text.size(), from + n);
    if (to < text.size() && to > 0 && text.at(to - 1).isHighSurrogate())
        ++to;
    return text.mid(from, to - from);
}
