#pragma once

#include "base/BarBand.h"
#include "base/BarTool.h"

#include <QList>
#include <QString>

class BarLayer;

// The complete layout of the main window's bar as data: every band with its
// name, caption and kind, every tool with its name, caption, hints and the
// band it opens. Names are fixed: the dispatcher, RefreshUI and the child
// windows find bands and tools by them.
namespace BarLayout {

struct Tool {
    QString name{};
    QString caption{};
    QString tooltip{};      // short hint, shown as tool tip
    QString description{};  // longer hint, shown in the status bar
    QString subBand{};      // band opened by this tool
    BarTool::Kind kind = BarTool::Kind::Button;
    QString text{};         // initial text of a combo box
    int widthTwips = 0;   // width of a combo box
    bool visible = true;
    QKeySequence shortcut{}; // the key that clicks it; on one entry per command only
};

struct Band {
    QString name{};
    QString caption{};
    BarBand::Kind kind;
    QList<Tool> tools{};
    QString group{};        // the group of a panel
    bool visible = true;
    bool newRow = false;  // a tool bar that starts a new row
    Qt::ToolButtonStyle buttonStyle = Qt::ToolButtonIconOnly;
};

// The bands in layout order.
const QList<Band> &bands();

// Creates every band and tool of the layout on the bar.
void build(BarLayer &bar);

} // namespace BarLayout
