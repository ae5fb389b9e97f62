#pragma once

#include "grid/SheetTypes.h"

#include <QFont>
#include <QtGlobal>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class Sheet;

// Fonts and laid-out texts of a sheet's styles, for the renderer: the font of
// a style index (its family found among the installed fonts, its size in
// twips so the layout is the same on every device) and each text laid out
// once in it, kept for every later page that shows it again.
class SheetTextShaper
{
public:
    // A text laid out once in its font: glyph runs relative to the top-left
    // corner of its block, and the lines for underlining.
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
        std::vector<Line> lines;
        qreal underlinePos = 0;
        qreal lineWidth = 0;
    };


    explicit SheetTextShaper(const Sheet &sheet) : m_sheet(sheet) {}

    // The installed family that prints a font name of a template (宋体, SimSun …).
    QString familyFor(const QString &name);
    const QFont &fontFor(quint32 styleIndex);
    // Bold asked for, but the face has no bold weight.
    bool needsFakeBold(quint32 styleIndex);
    // The text in the style's font: wrapped to wrapWidth twips and aligned
    // within it, or one line per paragraph when wrapWidth is 0.
    const Shaped &shape(quint32 styleIndex, const QString &text, int wrapWidth, HAlign align);
    // Only what can be seen is laid out: the part of a text that can show in
    // width x height twips (wrapped or on one line) in the style's font, so
    // that a text of megabytes in a cell of a few centimetres is shaped in the
    // time of a short one. The part kept is the part shown: the start of a
    // left-aligned or wrapped text, the end of a right-aligned one, the
    // middle of a centred one.
    QString visiblePart(const QString &text, quint32 styleIndex, bool wordWrap, HAlign align, qreal width,
                        qreal height);

private:
    struct TextKey
    {
        quint32 style;
        int wrapWidth; // 0: one line per paragraph, no wrapping
        QString text;
        friend bool operator==(const TextKey &a, const TextKey &b)
        {
            return a.style == b.style && a.wrapWidth == b.wrapWidth && a.text == b.text;
        }
        friend size_t qHash(const TextKey &k, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, k.style, k.wrapWidth, k.text);
        }
    };

    const Sheet &m_sheet;
    QHash<quint32, QFont> m_fonts;
    QHash<QString, QString> m_families;
    QHash<quint32, bool> m_fakeBold;
    QHash<TextKey, Shaped> m_shaped;
};
