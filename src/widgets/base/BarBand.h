#pragma once

#include "base/BarTool.h"

#include <QAction>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

class BarLayer;
class QVBoxLayout;

// One band of the main window's bar: the menu bar, a tool bar, a pop-up menu,
// the quick panel (a dock with one group of large buttons) or the status bar.
// It owns its tools in order and the Qt widget that shows them.
class BarBand : public QObject
{
    Q_OBJECT
public:
    enum class Kind { MenuBar, ToolBar, Popup, Panel, StatusBar };
    Q_ENUM(Kind)

    BarBand(BarLayer *bar, const QString &name, const QString &caption, Kind kind, QWidget *host);
    ~BarBand() override;

    BarLayer *bar() const { return m_bar; }
    QString name() const { return objectName(); }
    QString caption() const { return m_caption; }
    Kind kind() const { return m_kind; }

    // The group of a panel band ("函证系统" for the quick panel).
    QString group() const { return m_group; }
    void setGroup(const QString &caption);

    // Whether the band is meant to be shown (independent of whether the main
    // window itself is on screen yet). Pop-ups show only when opened.
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    QList<BarTool *> tools() const { return m_tools; }
    BarTool *tool(const QString &name) const;

    // Appends a tool. subBand names the pop-up band the tool opens (it must exist).
    BarTool *addTool(int id, const QString &name, BarTool::Kind kind = BarTool::Kind::Button,
                     const QString &subBand = QString());
    void removeTool(BarTool *tool);
    void removeAllTools();

    // Redraws the band at once (not at the next turn of the event loop).
    void refresh();

    // Opens a pop-up band at a point of the screen, e.g. as a context menu.
    void popup(const QPoint &globalPos);

    QWidget *widget() const;
    QMenu *menu() const { return m_menu; }
    QMenuBar *menuBar() const { return m_menuBar; }
    QToolBar *toolBar() const { return m_toolBar; }
    QDockWidget *dock() const { return m_dock; }
    QStatusBar *statusBar() const { return m_statusBar; }

signals:
    void toolClicked(BarTool *tool);
    void comboChanged(BarTool *tool);
    void toolHovered(BarTool *tool);
    void toolLeft(BarTool *tool);
    void opening(BarBand *band);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenuBarTool(BarTool *tool, BarBand *sub);
    void buildPopupTool(BarTool *tool, BarBand *sub);
    void buildToolBarTool(BarTool *tool, BarBand *sub);
    void buildPanelTool(BarTool *tool);
    void buildStatusPanel(BarTool *tool);
    void watch(QWidget *widget, BarTool *tool);
    BarTool *toolForAction(QAction *action) const;
    void fillWindowList(BarTool *tool, QMenu *menu, QAction *before);
    void menuAboutToShow();

    BarLayer *m_bar;
    QString m_caption;
    QString m_group;
    Kind m_kind;
    bool m_visible = true;
    QList<BarTool *> m_tools;
    QHash<QObject *, BarTool *> m_watched;
    QPointer<BarTool> m_hovered;
    QList<QPointer<QAction>> m_windowEntries; // window-list entries, rebuilt on opening

    QPointer<QMenu> m_menu;
    QPointer<QMenuBar> m_menuBar;
    QPointer<QToolBar> m_toolBar;
    QPointer<QDockWidget> m_dock;
    QPointer<QStatusBar> m_statusBar;
    QPointer<QLabel> m_groupLabel;
    QVBoxLayout *m_panelLayout = nullptr;
};
