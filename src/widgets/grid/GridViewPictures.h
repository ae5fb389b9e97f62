#pragma once

#include <QPixmap>
#include <QString>

// The pictures the grids and their windows draw, built into the program:
// the check box states "NO", "YES", "NOPRESS", "YESPRESS" and the banner
// pictures "BANNER" (the input and letter windows) and "BANNER2" (the master
// editor). The same files lie in the program folder's pictures/ folder.
namespace GridViewPictures {

// The picture of that name; a null pixmap for an unknown name.
QPixmap picture(const QString &name);
// The check box picture for a state (pressed while the mouse holds it down).
QPixmap checkBox(bool checked, bool pressed);

} // namespace GridViewPictures
