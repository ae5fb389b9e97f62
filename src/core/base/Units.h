#pragma once

#include <QColor>
#include <QtGlobal>

// The one place where the system's units meet Qt's: twips (1440 per inch) for
// positions and sizes, 0xBBGGRR colour values (red in the low byte).
namespace Units {

inline constexpr int TwipsPerInch = 1440;
inline constexpr int TwipsPerPoint = 20;

inline double twipsToPixels(double twips, double dpi) { return twips * dpi / TwipsPerInch; }
inline double pixelsToTwips(double pixels, double dpi) { return pixels * TwipsPerInch / dpi; }
inline double twipsToPoints(double twips) { return twips / TwipsPerPoint; }
inline double pointsToTwips(double points) { return points * TwipsPerPoint; }

// 0xBBGGRR -> QColor
inline QColor colorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
// QColor -> 0xBBGGRR
inline quint32 bgrFromColor(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

} // namespace Units
