// Draws the program's icon (the red seal with 函 the main window shows) at the
// freedesktop sizes and as SVG, for the installed program's menu entry.
// Run once by make-icons.sh; its output is kept beside it.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

QFont glyphFont()
{
    QFont f(QStringLiteral("WenQuanYi Zen Hei"));
    f.setPixelSize(18);
    f.setBold(true);
    return f;
}

// The seal on a 32 × 32 canvas, as the main window draws it.
void drawSeal(QPainter &p)
{
    p.setPen(QPen(QColor(150, 20, 20), 1.5));
    p.setBrush(QColor(200, 35, 35));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
    p.setPen(QPen(QColor(255, 235, 225), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4.5, 4.5, 23, 23), 3, 3);
    p.setPen(QColor(255, 240, 230));
    p.setFont(glyphFont());
    p.drawText(QRectF(0, 0, 32, 31), Qt::AlignCenter, QStringLiteral("函"));
}

QString svgPath(const QPainterPath &path)
{
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString xy = QStringLiteral("%1 %2").arg(e.x, 0, 'f', 3).arg(e.y, 0, 'f', 3);
        if (e.isMoveTo())
            d += QStringLiteral("M") + xy;
        else if (e.isLineTo())
            d += QStringLiteral("L") + xy;
        else if (e.type == QPainterPath::CurveToElement)
            d += QStringLiteral("C") + xy;
        else
            d += QStringLiteral(" ") + xy;
    }
    return d + QStringLiteral("Z");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(size / 32.0, size / 32.0);
        drawSeal(p);
        p.end();
        if (!image.save(QStringLiteral("%1/tavohz-%2.png").arg(out).arg(size)))
            return 1;
    }

    // The glyph as an outline, centred like drawText centres it, so the SVG
    // needs no font where it is shown.
    QPainterPath glyph;
    glyph.addText(0, 0, glyphFont(), QStringLiteral("函"));
    const QRectF box = glyph.boundingRect();
    glyph.translate(QPointF(16, 15.5) - box.center());
    QFile svg(QStringLiteral("%1/tavohz.svg").arg(out));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream s(&svg);
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n"
         "  <rect x=\"2\" y=\"2\" width=\"28\" height=\"28\" rx=\"5\" ry=\"5\" fill=\"#c82323\""
         " stroke=\"#961414\" stroke-width=\"1.5\"/>\n"
         "  <rect x=\"4.5\" y=\"4.5\" width=\"23\" height=\"23\" rx=\"3\" ry=\"3\" fill=\"none\""
         " stroke=\"#ffebe1\" stroke-width=\"1.2\"/>\n"
         "  <path fill=\"#fff0e6\" d=\""
      << svgPath(glyph) << "\"/>\n</svg>\n";
    return 0;
}
