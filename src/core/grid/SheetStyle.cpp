#include "grid/SheetStyle.h"

QFont SheetStyle::font() const
{
    QFont f(fontName);
    if (fontSize > 0)
        f.setPointSizeF(fontSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

void SheetStyle::setFont(const QFont &f)
{
    fontName = f.family();
    if (f.pointSizeF() > 0)
        fontSize = f.pointSizeF();
    bold = f.bold();
    italic = f.italic();
    underline = f.underline();
}

bool operator==(const SheetStyle &a, const SheetStyle &b)
{
    return a.fontSize == b.fontSize && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline
        && a.wordWrap == b.wordWrap && a.hAlign == b.hAlign && a.vAlign == b.vAlign && a.locked == b.locked
        && a.type == b.type && a.maxLength == b.maxLength && a.foreColor == b.foreColor
        && a.backColor == b.backColor && a.borders == b.borders && a.fontName == b.fontName
        && a.numberFormat == b.numberFormat && a.dateFormat == b.dateFormat;
}

static size_t hashColor(const QColor &c, size_t seed)
{
    return qHash(c.isValid() ? c.rgba() : 0u, seed) ^ (c.isValid() ? 0x9e37u : 0u);
}

size_t qHash(const SheetStyle &s, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    size_t h = seed;
    h = combine(h, s.fontName);
    h = combine(h, s.fontSize);
    h = combine(h, (int(s.bold) << 0) | (int(s.italic) << 1) | (int(s.underline) << 2) | (int(s.wordWrap) << 3)
                       | (int(s.locked) << 4) | (int(s.hAlign) << 8) | (int(s.vAlign) << 12)
                       | (int(s.type) << 16));
    h = combine(h, s.maxLength);
    h = hashColor(s.foreColor, h);
    h = hashColor(s.backColor, h * 31);
    for (const SheetBorder &b : s.borders) {
        h = combine(h, int(b.line));
        if (b.isSet())
            h = hashColor(b.color, h);
    }
    h = combine(h, s.numberFormat);
    h = combine(h, s.dateFormat);
    return h;
}
