/*
 * Reads and writes the main window's placement in the settings group "Windows", each value as
 * text. load leaves missing or bad values absent and falls back to Normal for the state. save
 * writes only the rectangle values present, so an absent one keeps what the settings already hold.
 */
#include "shell/WindowPlacement.h"

#include <QSettings>
#include <QString>

#include <cmath>

namespace {
const QString Section = QStringLiteral("Windows");

// Positions and sizes beyond this (10,000 inches) are no screen's: a damaged
// or hand-edited value, read as absent, so that turning it into pixels never
// overflows.
constexpr double MaxTwips = 1440.0 * 10'000;

// Going through toString reads both text and number values; "-2e7" lies beyond the 14,400,000-twip
// limit and counts as absent.
std::optional<double> number(const QSettings &settings, const QString &key)
{
    bool ok = false;
    const double value = settings.value(key).toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > MaxTwips)
        return std::nullopt;
    return value;
}

// Twips as a single-precision number, written the short way ("14400", "2880.5").
QString text(double twips)
{
    // Narrowing through float limits precision, and 'g' with 7 digits drops trailing zeros:
    // 14400.0 gives "14400".
    return QString::number(double(float(twips)), 'g', 7);
}
} // namespace

WindowPlacement WindowPlacement::load(QSettings &settings)
{
    settings.beginGroup(Section);
    WindowPlacement p;
    bool ok = false;
    const int state = settings.value(QStringLiteral("State")).toString().trimmed().toInt(&ok);
    // A State that is no integer, e.g. "2.0", becomes Normal; any integer is kept as read.
    p.state = ok ? state : Normal;
    p.left = number(settings, QStringLiteral("Left"));
    p.top = number(settings, QStringLiteral("Top"));
    p.width = number(settings, QStringLiteral("Width"));
    p.height = number(settings, QStringLiteral("Height"));
    settings.endGroup();
    return p;
}

WindowPlacement WindowPlacement::load()
{
    QSettings settings;
    return load(settings);
}

void WindowPlacement::save(QSettings &settings) const
{
    settings.beginGroup(Section);
    if (left)
        settings.setValue(QStringLiteral("Left"), text(*left));
    if (top)
        settings.setValue(QStringLiteral("Top"), text(*top));
    if (height)
        settings.setValue(QStringLiteral("Height"), text(*height));
    if (width)
        settings.setValue(QStringLiteral("Width"), text(*width));
    settings.setValue(QStringLiteral("State"), QString::number(state));
    settings.endGroup();
}

void WindowPlacement::save() const
{
    QSettings settings;
    save(settings);
}
