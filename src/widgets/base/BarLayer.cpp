/*
 * Gathers the bands of one QMainWindow, finds tools by name across all of them, and re-emits each
 * band's signals as its own so that listeners connect to one object. It also holds the two
 * callbacks behind the window-list tool. Bands are searched in the order addBand appended them.
 */
#include "base/BarLayer.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

BarLayer::BarLayer(QMainWindow *host) : QObject(host), m_host(host)
{
}

BarLayer::~BarLayer() = default;

BarBand *BarLayer::addBand(const QString &name, const QString &caption, BarBand::Kind kind)
{
    // Only after the band is built does it have a widget to hand to the host. A pop-up band gets
    // no place in the main window and is shown only when it is opened.
    auto *band = new BarBand(this, name, caption, kind, m_host);
    m_bands.append(band);
    switch (kind) {
    case BarBand::Kind::MenuBar: m_host->setMenuBar(band->menuBar()); break;
    case BarBand::Kind::StatusBar: m_host->setStatusBar(band->statusBar()); break;
    case BarBand::Kind::ToolBar: m_host->addToolBar(Qt::TopToolBarArea, band->toolBar()); break;
    case BarBand::Kind::Panel: m_host->addDockWidget(Qt::LeftDockWidgetArea, band->dock()); break;
    case BarBand::Kind::Popup: break;
    }
    // These are signal-to-signal connections: a band's signal fires the layer's matching signal
    // with the same tool or band argument.
    connect(band, &BarBand::toolClicked, this, &BarLayer::toolClicked);
    connect(band, &BarBand::comboChanged, this, &BarLayer::comboChanged);
    connect(band, &BarBand::toolHovered, this, &BarLayer::toolHovered);
    connect(band, &BarBand::toolLeft, this, &BarLayer::toolLeft);
    connect(band, &BarBand::opening, this, &BarLayer::bandOpening);
    return band;
}

BarBand *BarLayer::band(const QString &name) const
{
    for (BarBand *b : m_bands)
        if (b->name() == name)
            return b;
    return nullptr;
}

// The search goes band by band, then through the tools of each band, so an earlier band wins over
// a later one. It returns null when no band carries the name.
BarTool *BarLayer::tool(const QString &name) const
{
    for (BarBand *b : m_bands)
        if (BarTool *t = b->tool(name))
            return t;
    return nullptr;
}

QList<BarTool *> BarLayer::tools(const QString &name) const
{
    QList<BarTool *> found;
    for (BarBand *b : m_bands)
        for (BarTool *t : b->tools())
            if (t->name() == name)
                found.append(t);
    return found;
}

void BarLayer::setToolVisible(const QString &name, bool visible)
{
    for (BarTool *t : tools(name))
        t->setVisible(visible);
}

// Bands whose widget() is null are skipped. updateGeometry only asks the layouts to recompute at
// their next pass.
void BarLayer::recalcLayout()
{
    for (BarBand *b : m_bands)
        if (QWidget *w = b->widget())
            w->updateGeometry();
}

void BarLayer::setWindowListProvider(std::function<QList<WindowEntry>()> list,
                                     std::function<void(int)> activate)
{
    m_windowList = std::move(list);
    m_activateWindow = std::move(activate);
}

QList<BarLayer::WindowEntry> BarLayer::windowEntries() const
{
    // With no provider set, callers get an empty list rather than a call through an empty
    // std::function.
    return m_windowList ? m_windowList() : QList<WindowEntry>();
}

void BarLayer::activateWindowEntry(int index)
{
    // The index is not checked here; it goes to the callback as given. Without a provider this
    // does nothing.
    if (m_activateWindow)
        m_activateWindow(index);
}
