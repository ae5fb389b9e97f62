#pragma once

#include <QPointF>

// The arithmetic of the wait window, in twips: a 600-twip high window, 4000
// twips wide unless the text needs more, an icon at the left, the text
// centred in the area right of the icon, the window at the right edge of the
// screen with its bottom 500 twips above the main window's bottom.
namespace WaitWindowLayout {

inline constexpr double DefaultWidth = 4000;
inline constexpr double Height = 600;
inline constexpr double IconLeft = 105;
inline constexpr double IconTop = 75;
inline constexpr double IconSize = 480;
inline constexpr double ScreenMargin = 60;       // right edge of the screen to the window
inline constexpr double OwnerBottomMargin = 500; // window bottom above the main window's bottom
inline constexpr double LabelShift = 90;         // the centred text sits this much left of centre

struct Geometry {
    double windowWidth;
    double labelLeft; // inside the border
    double labelTop;  // inside the border
};

// Where the text starts: the right edge of the icon, 585 twips.
double textAreaStart();

// The window's width and the label's place for a label of the given size.
// border is the thickness of the window's frame on one side. A label too
// wide for the default width widens the window so that all of it shows.
Geometry layout(double labelWidth, double labelHeight, double border);

// The window's top-left corner on the screen.
QPointF position(double windowWidth, double windowHeight, double screenRight, double ownerTop,
                 double ownerHeight);

} // namespace WaitWindowLayout
