#pragma once

#include "base/BarBand.h"
#include "base/BarTool.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QMainWindow;

// The main window's bar: every band (menu bar, tool bars, pop-up menus, quick
// panel, status bar) and every tool by its fixed name, on Qt's menus, tool
// bars, a dock and the status bar of one QMainWindow. It reports clicks, combo
// changes, the pointer entering and leaving tools and pop-ups about to open;
// any number of listeners may connect (the main window's dispatcher, the
// formatting controller of a letter window).
class BarLayer : public QObject
{
    Q_OBJECT
public:
    struct WindowEntry {
        QString title;
        bool active = false;
    };

    explicit BarLayer(QMainWindow *host);
    ~BarLayer() override;

    QMainWindow *host() const { return m_host; }

    // Creates a band and puts its widget into the main window: the menu bar,
    // the status bar, a tool bar at the top, the panel docked on the left.
    BarBand *addBand(const QString &name, const QString &caption, BarBand::Kind kind);
    BarBand *band(const QString &name) const;
    QList<BarBand *> bands() const { return m_bands; }

    // The first tool of that name, in band order (the bar's global tool list).
    BarTool *tool(const QString &name) const;
    // Every tool of that name on every band.
    QList<BarTool *> tools(const QString &name) const;
    // Shows or hides the tool on every band that carries it.
    void setToolVisible(const QString &name, bool visible);

    // Lays the bands out again after tools were added, removed, shown or hidden.
    void recalcLayout();

    // The child windows a window-list tool offers, and what choosing one does.
    void setWindowListProvider(std::function<QList<WindowEntry>()> list,
                               std::function<void(int)> activate);
    QList<WindowEntry> windowEntries() const;
    void activateWindowEntry(int index);

signals:
    void toolClicked(BarTool *tool);
    void comboChanged(BarTool *tool);
    void toolHovered(BarTool *tool);
    void toolLeft(BarTool *tool);
    void bandOpening(BarBand *band);

private:
    QMainWindow *m_host;
    QList<BarBand *> m_bands;
    std::function<QList<WindowEntry>()> m_windowList;
    std::function<void(int)> m_activateWindow;
};
