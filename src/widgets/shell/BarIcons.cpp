/*
 * Builds the bar's tool icons in code and keeps each one in a shared cache by name. make maps a
 * tool name to a factory that returns either one of the current style's standard icons or a
 * drawing. Every drawing goes through drawn, which paints one picture laid out on a 32-unit grid
 * at four pixmap sizes, so each icon carries a pixmap for every size the bar asks for. forTool and
 * application look in the cache first and build an icon only on a miss. The cache is cleared by a
 * post routine when the application object is destroyed, so no pixmap outlives it.
 */
#include "shell/BarIcons.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <functional>

namespace BarIcons {

namespace {

using Drawing = std::function<void(QPainter &)>;

// Draws on a 32 × 32 canvas at every size the bar uses.
QIcon drawn(const Drawing &draw)
{
    // One pixmap per size; QIcon later picks the closest one for the size requested.
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pm(size, size);
        // A new pixmap's contents are undefined, so it must be cleared to transparent or the
        // corners around rounded shapes would show garbage.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Scaling lets every drawing use 32-unit coordinates at each size: at 16 the factor is
        // 0.5, so a rectangle edge at 29 lands on pixel 14.5.
        p.scale(size / 32.0, size / 32.0);
        draw(p);
        // The painter has to be finished before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The size is set in pixels rather than points, so under the painter's scale the glyph shrinks and
// grows with the icon and not with the screen's dpi.
QFont glyphFont(int pixelSize, bool bold = true)
{
    QFont f(QStringLiteral("WenQuanYi Zen Hei"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A coloured tile with one character, for the quick panel.
QIcon tile(const QColor &colour, const QString &glyph)
{
    // A rounded tile shaded from lighter at the top down to the given colour, with a darker edge
    // and a white glyph in the middle.
    return drawn([=](QPainter &p) {
        QLinearGradient g(0, 0, 0, 32);
        g.setColorAt(0, colour.lighter(125));
        g.setColorAt(1, colour);
        p.setPen(QPen(colour.darker(140), 1));
        p.setBrush(g);
        // The 1.5 inset puts the 1-unit pen on whole pixels at size 32 and keeps the edge inside
        // the canvas.
        p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
        p.setPen(Qt::white);
        p.setFont(glyphFont(19));
        // The text box is one unit short at the bottom, which lifts the glyph slightly so it looks
        // centred.
        p.drawText(QRectF(0, 0, 32, 31), Qt::AlignCenter, glyph);
    });
}

// Shows the effect of the font setting it stands for by drawing the letter itself in that style,
// at 24 of the 32 units.
QIcon letter(const QString &text, bool bold, bool italic, bool underline)
{
    return drawn([=](QPainter &p) {
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(24);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.setPen(QColor(30, 30, 30));
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, text);
    });
}

// Horizontal alignment: 0 left, 1 centre, 2 right.
QIcon hAlign(int where)
{
    // Five lines alternating long and short, 5 units apart from y 6 to 26.
    return drawn([=](QPainter &p) {
        p.setPen(QPen(QColor(40, 40, 40), 2.4, Qt::SolidLine, Qt::FlatCap));
        const int widths[] = {24, 16, 24, 12, 24};
        for (int i = 0; i < 5; ++i) {
            const double w = widths[i];
            // Example for a 16-unit line: left gives x 4 (4 to 20), centre (32 − 16) / 2 = 8 (8 to
            // 24), right 28 − 16 = 12 (12 to 28). Any value other than 0 or 1 is drawn as right.
            const double x = where == 0 ? 4 : where == 1 ? (32 - w) / 2 : 28 - w;
            const double y = 6 + i * 5;
            p.drawLine(QPointF(x, y), QPointF(x + w, y));
        }
    });
}

// Vertical alignment: 0 top, 1 middle, 2 bottom.
QIcon vAlign(int where)
{
    // A grey frame from y 3 to 29 with two blue bars 5 units apart placed inside it.
    return drawn([=](QPainter &p) {
        p.setPen(QPen(QColor(120, 120, 120), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4, 3, 24, 26));
        p.setPen(QPen(QColor(20, 60, 160), 2.6, Qt::SolidLine, Qt::FlatCap));
        // Bar pairs sit at 8/13, 13/18 or 18/23; any value other than 0 or 1 is drawn as bottom.
        const double top = where == 0 ? 8 : where == 1 ? 13 : 18;
        p.drawLine(QPointF(8, top), QPointF(24, top));
        p.drawLine(QPointF(8, top + 5), QPointF(24, top + 5));
    });
}

// Cell borders: 0 none, 1 outside, 2 all.
QIcon borders(int which)
{
    // A dotted 2 × 2 grid is always drawn as the background, then the chosen borders are drawn
    // solid over it, so 0 shows only the dotted grid.
    return drawn([=](QPainter &p) {
        p.setPen(QPen(QColor(100, 100, 100), 1.2, Qt::DotLine));
        p.drawRect(QRectF(4.5, 4.5, 23, 23));
        p.drawLine(QPointF(16, 4.5), QPointF(16, 27.5));
        p.drawLine(QPointF(4.5, 16), QPointF(27.5, 16));
        p.setPen(QPen(Qt::black, 2.2));
        // Both 1 and 2 get the solid outer frame; only 2 also gets the solid inner cross.
        if (which >= 1)
            p.drawRect(QRectF(4.5, 4.5, 23, 23));
        if (which == 2) {
            p.drawLine(QPointF(16, 4.5), QPointF(16, 27.5));
            p.drawLine(QPointF(4.5, 16), QPointF(27.5, 16));
        }
    });
}

// A box with a double-headed arrow across it, for merging cells across.
QIcon merge()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(90, 90, 90), 1.5));
        p.drawRect(QRectF(3, 8, 26, 16));
        p.setPen(QPen(QColor(20, 60, 160), 2.2));
        p.drawLine(QPointF(7, 16), QPointF(25, 16));
        p.drawLine(QPointF(7, 16), QPointF(11, 12));
        p.drawLine(QPointF(7, 16), QPointF(11, 20));
        p.drawLine(QPointF(25, 16), QPointF(21, 12));
        p.drawLine(QPointF(25, 16), QPointF(21, 20));
    });
}

// A grid whose top row is filled yellow, standing for rows and columns.
QIcon rowsColumns()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(90, 90, 90), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 5, 26, 22));
        p.setBrush(QColor(255, 220, 120));
        p.drawRect(QRectF(3, 5, 26, 7));
        p.drawLine(QPointF(3, 19), QPointF(29, 19));
        p.drawLine(QPointF(12, 5), QPointF(12, 27));
        p.drawLine(QPointF(20, 5), QPointF(20, 27));
    });
}

// Paper, body and output sheet are drawn in that order so each covers the part of the one before
// it.
QIcon printer()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        QLinearGradient g(0, 11, 0, 25);
        g.setColorAt(0, QColor(200, 200, 205));
        g.setColorAt(1, QColor(130, 130, 140));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(3, 11, 26, 13), 3, 3);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 19, 14, 10));
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.drawLine(QPointF(11, 23), QPointF(21, 23));
        p.drawLine(QPointF(11, 26), QPointF(19, 26));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 170, 60));
        p.drawEllipse(QPointF(25, 15), 1.5, 1.5);
    });
}

// A page with text lines under a magnifier.
QIcon preview()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(90, 90, 90), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 18, 25));
        p.setPen(QPen(QColor(150, 150, 150), 1));
        for (int y = 7; y <= 19; y += 4)
            p.drawLine(QPointF(7, y), QPointF(19, y));
        p.setPen(QPen(QColor(30, 80, 170), 2.6));
        // The lens fill is partly transparent (alpha 190), so the page lines show through it.
        p.setBrush(QColor(200, 225, 255, 190));
        p.drawEllipse(QPointF(19, 19), 6, 6);
        p.setPen(QPen(QColor(90, 60, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(23.5, 23.5), QPointF(29, 29));
    });
}

// A door with a knob and a red arrow pointing out to the right.
QIcon exitDoor()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(100, 60, 20), 1.2));
        p.setBrush(QColor(190, 130, 70));
        p.drawRect(QRectF(5, 3, 14, 26));
        p.setBrush(QColor(250, 220, 80));
        p.drawEllipse(QPointF(16, 16), 1.3, 1.3);
        p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(15, 16), QPointF(29, 16));
        p.drawLine(QPointF(29, 16), QPointF(24, 11));
        p.drawLine(QPointF(29, 16), QPointF(24, 21));
    });
}

// Taken from whichever style is active when the icon is first requested; the cached copy keeps
// that look afterwards.
QIcon standard(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

// The table is built on the first call; its values are factories, so only icons that are asked for
// are ever drawn. Two names (the border split button and the all-borders entry) share the same
// picture.
QIcon make(const QString &name)
{
    static const QHash<QString, std::function<QIcon()>> table = {
        {QStringLiteral("mi新建帐套(N)"), [] { return standard(QStyle::SP_FileIcon); }},
        {QStringLiteral("mi打开帐套(O)"), [] { return standard(QStyle::SP_DialogOpenButton); }},
        {QStringLiteral("mi结转下年帐套(J)"), [] { return tile(QColor(30, 110, 90), QStringLiteral("转")); }},
        {QStringLiteral("toolSave"), [] { return standard(QStyle::SP_DialogSaveButton); }},
        {QStringLiteral("toolPrint"), printer},
        {QStringLiteral("toolPrintPreview"), preview},
        {QStringLiteral("toolExit"), exitDoor},
        {QStringLiteral("toolHome"), [] { return standard(QStyle::SP_DirHomeIcon); }},
        {QStringLiteral("toolTavoHelp"), [] { return standard(QStyle::SP_DialogHelpButton); }},
        {QStringLiteral("toolAboutTAVO"), [] { return standard(QStyle::SP_MessageBoxInformation); }},
        {QStringLiteral("toolBaseinf"), [] { return tile(QColor(40, 110, 190), QStringLiteral("基")); }},
        {QStringLiteral("toolWLH"), [] { return tile(QColor(30, 140, 120), QStringLiteral("户")); }},
        {QStringLiteral("toolBank"), [] { return tile(QColor(190, 120, 20), QStringLiteral("银")); }},
        {QStringLiteral("toolWLInput"), [] { return tile(QColor(60, 140, 40), QStringLiteral("往")); }},
        {QStringLiteral("toolBankInputSaving"), [] { return tile(QColor(170, 90, 30), QStringLiteral("存")); }},
        {QStringLiteral("toolBankInputLoan"), [] { return tile(QColor(150, 60, 120), QStringLiteral("借")); }},
        {QStringLiteral("toolBankInputOther"), [] { return tile(QColor(40, 120, 150), QStringLiteral("事")); }},
        {QStringLiteral("toolImport"), [] { return tile(QColor(60, 100, 170), QStringLiteral("导")); }},
        {QStringLiteral("toolWLPrintLetter"), [] { return tile(QColor(190, 40, 40), QStringLiteral("函")); }},
        {QStringLiteral("toolBankPrintLetter"), [] { return tile(QColor(120, 40, 160), QStringLiteral("函")); }},
        {QStringLiteral("miFoBold"), [] { return letter(QStringLiteral("B"), true, false, false); }},
        {QStringLiteral("miFoItalic"), [] { return letter(QStringLiteral("I"), false, true, false); }},
        {QStringLiteral("miFoUnderline"), [] { return letter(QStringLiteral("U"), false, false, true); }},
        {QStringLiteral("miFoLeft"), [] { return hAlign(0); }},
        {QStringLiteral("miFoCenter"), [] { return hAlign(1); }},
        {QStringLiteral("miFoRight"), [] { return hAlign(2); }},
        {QStringLiteral("miFoTop"), [] { return vAlign(0); }},
        {QStringLiteral("miFoMiddle"), [] { return vAlign(1); }},
        {QStringLiteral("miFoBottom"), [] { return vAlign(2); }},
        {QStringLiteral("边框(B)"), [] { return borders(2); }},
        {QStringLiteral("miBorderNone"), [] { return borders(0); }},
        {QStringLiteral("miBorderOutside"), [] { return borders(1); }},
        {QStringLiteral("miBorderAll"), [] { return borders(2); }},
        {QStringLiteral("miFoCenterAcross"), merge},
        {QStringLiteral("toolSpreadColRow"), rowsColumns},
    };
    const auto it = table.constFind(name);
    // A name not in the table gives a null icon.
    return it == table.constEnd() ? QIcon() : it.value()();
}

// Drawn once per name (the same tool stands on several bands); let go with
// the application, not after it.
QHash<QString, QIcon> &cache()
{
    // The same hash serves forTool and application.
    static QHash<QString, QIcon> icons;
    // The lambda runs only once, when this static is first initialised, so the clean-up routine is
    // registered a single time.
    static const bool cleanup = [] {
        qAddPostRoutine([] { icons.clear(); });
        return true;
    }();
    // The flag exists only to run the registration once.
    Q_UNUSED(cleanup);
    return icons;
}

QIcon drawApplication()
{
    return drawn([](QPainter &p) {
        // A red seal with the character 函.
        p.setPen(QPen(QColor(150, 20, 20), 1.5));
        p.setBrush(QColor(200, 35, 35));
        p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
        p.setPen(QPen(QColor(255, 235, 225), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(4.5, 4.5, 23, 23), 3, 3);
        p.setPen(QColor(255, 240, 230));
        p.setFont(glyphFont(18));
        p.drawText(QRectF(0, 0, 32, 31), Qt::AlignCenter, QStringLiteral("函"));
    });
}

} // namespace

// The icon for a tool name, built on the first request and then served from the cache. Null icons
// for unknown names are cached as well, so the table is not searched again.
QIcon forTool(const QString &toolName)
{
    auto it = cache().find(toolName);
    if (it == cache().end())
        it = cache().insert(toolName, make(toolName));
    return it.value();
}

QIcon application()
{
    // The program icon is kept in the same cache under a key of its own, apart from the tool
    // names.
    const QString key = QStringLiteral("\\application");
    auto it = cache().find(key);
    if (it == cache().end())
        it = cache().insert(key, drawApplication());
    return it.value();
}

} // namespace BarIcons
