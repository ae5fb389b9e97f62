/*
 * Computes the wait window's width, the label's offset inside the frame and the window's screen
 * position from fixed twip constants; position takes the width that layout produced.
 */
#include "shell/WaitWindowLayout.h"

#include <cmath>

namespace WaitWindowLayout {

double textAreaStart()
{
    return std::round(IconLeft + IconSize);
}

Geometry layout(double labelWidth, double labelHeight, double border)
{
    const double start = textAreaStart();
    Geometry g{DefaultWidth, 0, 0};
    const double innerWidth = g.windowWidth - 2 * border;
    // With border 15, inner width is 3970 and room is 3385: a 3000-twip label gets left
    // (3970−3000−585)/2+585−90 = 687.5, while a 3500-twip label widens the window to 4115 with
    // left 585.
    if (labelWidth > innerWidth - start) {
        // The frame is added on top, so the last character is not under it.
        g.windowWidth = labelWidth + start + 2 * border;
        g.labelLeft = start;
    } else {
        g.labelLeft = (innerWidth - labelWidth - start) / 2 + start - LabelShift;
    }
    const double innerHeight = Height - 2 * border;
    g.labelTop = (innerHeight - labelHeight) / 2;
    return g;
}

QPointF position(double windowWidth, double windowHeight, double screenRight, double ownerTop,
                 double ownerHeight)
{
    return QPointF(screenRight - windowWidth - ScreenMargin,
                   ownerTop + ownerHeight - windowHeight - OwnerBottomMargin);
}

} // namespace WaitWindowLayout
