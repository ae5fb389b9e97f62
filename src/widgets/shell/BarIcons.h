#pragma once

#include <QIcon>
#include <QString>

// Pictures of the bar's tools, drawn by the program (no image files): the
// style's standard icons where one fits, simple drawings elsewhere.
namespace BarIcons {

// The picture of a tool by its name; a null icon when the tool has none.
QIcon forTool(const QString &toolName);

// The program's own icon (main window, wait window, about box).
QIcon application();

} // namespace BarIcons
