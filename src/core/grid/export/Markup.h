#pragma once

#include <QColor>
#include <QString>

// Small helpers of the HTML and XML exports.
namespace Markup {

// text escaped for element content and for attribute values in double
// quotes: & < > " and the carriage return (kept as &#13; so that readers do
// not fold it into the line feed). The text must already be free of the
// characters XML forbids (ExportArea::printable).
QString escaped(const QString &text);

// #rrggbb
inline QString cssColor(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

// A length in twips as points, the unit of the exported layouts ("15pt").
QString points(int twips);

} // namespace Markup
