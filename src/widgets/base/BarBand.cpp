/*
 * Wraps one Qt bar widget, chosen by Kind when the band is made: a menu bar, a popup menu, a
 * toolbar, a dock panel or a status bar. It also holds the BarTools added to it. addTool creates a
 * tool, builds the action or widget that fits the band's kind, and forwards the tool's click and
 * combo signals. Hovering is reported as toolHovered and toolLeft, from menu signals and from an
 * event filter on the widgets registered with watch. Window-list tools get numbered entries,
 * rebuilt from the BarLayer's window list each time their menu opens.
 */
#include "base/BarBand.h"

#include "base/BarLayer.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The band is a child of the BarLayer, while its widget is a child of host. Only the widget
// pointer that matches kind is set.
BarBand::BarBand(BarLayer *bar, const QString &name, const QString &caption, Kind kind, QWidget *host)
    : QObject(bar), m_bar(bar), m_caption(caption), m_kind(kind)
{
    setObjectName(name);
    switch (kind) {
    case Kind::MenuBar:
        m_menuBar = new QMenuBar(host);
        m_menuBar->setObjectName(name);
        m_menuBar->installEventFilter(this);
        // The tool is remembered so that the menu bar's Leave event can report leaving it.
        connect(m_menuBar, &QMenuBar::hovered, this, [this](QAction *a) {
            if (BarTool *t = toolForAction(a)) {
                m_hovered = t;
                emit toolHovered(t);
            }
        });
        break;
    case Kind::Popup:
        m_menu = new QMenu(caption, host);
        m_menu->setObjectName(name);
        connect(m_menu, &QMenu::aboutToShow, this, &BarBand::menuAboutToShow);
        connect(m_menu, &QMenu::hovered, this, [this](QAction *a) {
            if (BarTool *t = toolForAction(a)) {
                m_hovered = t;
                emit toolHovered(t);
            }
        });
        // When the menu closes, leaving is reported for the last tool hovered, because no Leave
        // event arrives for it.
        connect(m_menu, &QMenu::aboutToHide, this, [this] {
            if (m_hovered)
                emit toolLeft(m_hovered);
            m_hovered = nullptr;
        });
        break;
    case Kind::ToolBar:
        m_toolBar = new QToolBar(caption, host);
        m_toolBar->setObjectName(name);
        break;
    case Kind::Panel: {
        m_dock = new QDockWidget(caption, host);
        m_dock->setObjectName(name);
        // The closable flag is left out, so the panel can be moved or floated but not closed.
        m_dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        auto *content = new QWidget(m_dock);
        m_panelLayout = new QVBoxLayout(content);
        m_panelLayout->setContentsMargins(2, 2, 2, 2);
        m_panelLayout->setSpacing(2);
        m_groupLabel = new QLabel(content);
        m_groupLabel->setObjectName(name + QStringLiteral("Group"));
        m_groupLabel->setAlignment(Qt::AlignCenter);
        m_groupLabel->setFrameShape(QFrame::StyledPanel);
        m_groupLabel->setFrameShadow(QFrame::Raised);
        m_groupLabel->setMargin(3);
        m_groupLabel->setAutoFillBackground(true);
        m_groupLabel->setBackgroundRole(QPalette::Button);
        // Stays hidden until setGroup gives it non-empty text.
        m_groupLabel->hide();
        m_panelLayout->addWidget(m_groupLabel);
        // The stretch keeps the buttons at the top. buildPanelTool inserts each new button just
        // before it.
        m_panelLayout->addStretch(1);
        m_dock->setWidget(content);
        break;
    }
    case Kind::StatusBar:
        m_statusBar = new QStatusBar(host);
        m_statusBar->setObjectName(name);
        break;
    }
}

BarBand::~BarBand() = default;

void BarBand::setGroup(const QString &caption)
{
    m_group = caption;
    if (m_groupLabel) {
        m_groupLabel->setText(caption);
        m_groupLabel->setVisible(!caption.isEmpty());
    }
}

void BarBand::setVisible(bool visible)
{
    m_visible = visible;
    // A popup only records the flag here. It is shown through popup().
    if (m_kind != Kind::Popup)
        if (QWidget *w = widget())
            w->setVisible(visible);
}

BarTool *BarBand::tool(const QString &name) const
{
    // A linear search. If several tools share a name, the first one added is returned.
    for (BarTool *t : m_tools)
        if (t->name() == name)
            return t;
    return nullptr;
}

BarTool *BarBand::addTool(int id, const QString &name, BarTool::Kind kind, const QString &subBand)
{
    auto *tool = new BarTool(this, id, name, kind);
    tool->setSubBand(subBand);
    m_tools.append(tool);
    // The sub-band's menu is looked up only once, when the tool is added.
    BarBand *sub = subBand.isEmpty() ? nullptr : m_bar->band(subBand);
    switch (m_kind) {
    case Kind::MenuBar: buildMenuBarTool(tool, sub); break;
    case Kind::Popup: buildPopupTool(tool, sub); break;
    case Kind::ToolBar: buildToolBarTool(tool, sub); break;
    case Kind::Panel: buildPanelTool(tool); break;
    case Kind::StatusBar: buildStatusPanel(tool); break;
    }
    connect(tool, &BarTool::clicked, this, &BarBand::toolClicked);
    connect(tool, &BarTool::comboChanged, this, &BarBand::comboChanged);
    return tool;
}

void BarBand::removeTool(BarTool *tool)
{
    if (!tool || !m_tools.removeOne(tool))
        return;
    // The tool's entries are dropped from m_watched before it is deleted, so eventFilter never
    // emits a deleted tool.
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        if (it.value() == tool)
            it = m_watched.erase(it);
        else
            ++it;
    }
    delete tool;
}

void BarBand::removeAllTools()
{
    // Iterates over a copy because removeTool takes each tool out of m_tools.
    const QList<BarTool *> all = m_tools;
    for (BarTool *t : all)
        removeTool(t);
}

void BarBand::refresh()
{
    if (QWidget *w = widget())
        w->repaint();
}

void BarBand::popup(const QPoint &globalPos)
{
    // Only popup bands have m_menu, so this does nothing for the other kinds.
    if (m_menu)
        m_menu->popup(globalPos);
}

QWidget *BarBand::widget() const
{
    switch (m_kind) {
    case Kind::MenuBar: return m_menuBar;
    case Kind::Popup: return m_menu;
    case Kind::ToolBar: return m_toolBar;
    case Kind::Panel: return m_dock;
    case Kind::StatusBar: return m_statusBar;
    }
    return nullptr;
}

void BarBand::buildMenuBarTool(BarTool *tool, BarBand *sub)
{
    if (tool->kind() == BarTool::Kind::Separator) {
        tool->attachWidgetAction(m_menuBar->addSeparator());
        return;
    }
    auto *action = new QAction(tool);
    // A sub-band that is a popup becomes this entry's submenu.
    if (sub && sub->menu())
        action->setMenu(sub->menu());
    m_menuBar->addAction(action);
    tool->attachAction(action);
}

void BarBand::buildPopupTool(BarTool *tool, BarBand *sub)
{
    if (tool->kind() == BarTool::Kind::Separator) {
        tool->attachWidgetAction(m_menu->addSeparator());
        return;
    }
    if (tool->kind() == BarTool::Kind::WindowList) {
        // The entries themselves are made each time the menu opens; the
        // tool's own action is the separator above them.
        QAction *anchor = m_menu->addSeparator();
        tool->attachWidgetAction(anchor);
        return;
    }
    auto *action = new QAction(tool);
    if (sub && sub->menu())
        action->setMenu(sub->menu());
    m_menu->addAction(action);
    tool->attachAction(action);
}

void BarBand::buildToolBarTool(BarTool *tool, BarBand *sub)
{
    switch (tool->kind()) {
    case BarTool::Kind::Separator:
        tool->attachWidgetAction(m_toolBar->addSeparator());
        return;
    case BarTool::Kind::Combo: {
        auto *combo = new QComboBox(m_toolBar);
        tool->attachCombo(combo);
        tool->attachWidgetAction(m_toolBar->addWidget(combo));
        watch(combo, tool);
        return;
    }
    case BarTool::Kind::Label: {
        auto *label = new QLabel(m_toolBar);
        label->setContentsMargins(4, 0, 2, 0);
        tool->attachLabel(label);
        tool->attachWidgetAction(m_toolBar->addWidget(label));
        return;
    }
    case BarTool::Kind::WindowList: {
        auto *button = new QToolButton(m_toolBar);
        auto *menu = new QMenu(button);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(120);
        // On a toolbar, before is nullptr, so the entries are added at the end of the button's own
        // menu each time it opens.
        connect(menu, &QMenu::aboutToShow, this, [this, tool, menu] { fillWindowList(tool, menu, nullptr); });
        tool->attachButton(button);
        tool->attachWidgetAction(m_toolBar->addWidget(button));
        watch(button, tool);
        return;
    }
    default:
        break;
    }
    auto *action = new QAction(tool);
    if (sub && sub->menu())
        action->setMenu(sub->menu());
    m_toolBar->addAction(action);
    tool->attachAction(action);
    // widgetForAction gives the button the toolbar made for the action. SplitButton tools with a
    // submenu get a separate arrow, and other tools open the menu on any click.
    if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(action))) {
        if (sub)
            button->setPopupMode(tool->kind() == BarTool::Kind::SplitButton ? QToolButton::MenuButtonPopup
                                                                            : QToolButton::InstantPopup);
        watch(button, tool);
    }
}

void BarBand::buildPanelTool(BarTool *tool)
{
    if (tool->kind() == BarTool::Kind::Separator)
        return;
    auto *action = new QAction(tool);
    auto *button = new QToolButton(m_panelLayout->parentWidget());
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setIconSize(QSize(32, 32));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // count() - 1 is the place of the trailing stretch, so the buttons keep the order in which
    // they were added.
    m_panelLayout->insertWidget(m_panelLayout->count() - 1, button);
    tool->attachAction(action);
    tool->attachButton(button);
    watch(button, tool);
}

void BarBand::buildStatusPanel(BarTool *tool)
{
    auto *label = new QLabel(m_statusBar);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    label->setMinimumWidth(80);
    // The first panel takes the room that is left, whatever its text; the
    // others keep to the right.
    if (m_tools.size() == 1) {
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_statusBar->addWidget(label, 1);
    } else
        m_statusBar->addPermanentWidget(label);
    tool->attachLabel(label);
}

void BarBand::watch(QWidget *widget, BarTool *tool)
{
    m_watched.insert(widget, tool);
    widget->installEventFilter(this);
    // An entry is removed when its widget is destroyed by Qt rather than through removeTool.
    connect(widget, &QObject::destroyed, this, [this](QObject *o) { m_watched.remove(o); });
}

BarTool *BarBand::toolForAction(QAction *action) const
{
    for (BarTool *t : m_tools)
        if (t->action() == action)
            return t;
    return nullptr;
}

bool BarBand::eventFilter(QObject *watched, QEvent *event)
{
    // For the menu bar, only Leave is handled here, since entering a tool comes from the hovered
    // signal. Events are never consumed.
    if (watched == m_menuBar) {
        if (event->type() == QEvent::Leave && m_hovered) {
            emit toolLeft(m_hovered);
            m_hovered = nullptr;
        }
        return false;
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        if (BarTool *t = m_watched.value(watched)) {
            if (event->type() == QEvent::Enter)
                emit toolHovered(t);
            else
                emit toolLeft(t);
        }
    }
    return false;
}

void BarBand::menuAboutToShow()
{
    emit opening(this);
    for (BarTool *t : m_tools) {
        if (t->kind() != BarTool::Kind::WindowList)
            continue;
        // New entries go just after the tool's anchor separator. For example, with the anchor at
        // index 3 of 6 actions, before is the action at index 4. With the anchor last, before is
        // nullptr and the entries are appended.
        const int at = m_menu->actions().indexOf(t->action());
        QAction *before = at >= 0 && at + 1 < m_menu->actions().size() ? m_menu->actions().at(at + 1) : nullptr;
        fillWindowList(t, m_menu, before);
    }
}

void BarBand::fillWindowList(BarTool *tool, QMenu *menu, QAction *before)
{
    // m_windowEntries holds the entries of every menu the band filled, so only those in this menu
    // are deleted.
    for (const QPointer<QAction> &a : std::as_const(m_windowEntries))
        if (a && a->parent() == menu)
            delete a.data();
    m_windowEntries.removeIf([](const QPointer<QAction> &a) { return a.isNull(); });
    // If before was one of the old entries just deleted, it is no longer in the menu, and the new
    // entries go to the end.
    if (before && !menu->actions().contains(before))
        before = nullptr;

    const QList<BarLayer::WindowEntry> entries = m_bar->windowEntries();
    // The popup's anchor separator is hidden when there are no windows to list.
    if (m_kind == Kind::Popup && tool->action())
        tool->action()->setVisible(tool->isVisible() && !entries.isEmpty());
    for (int i = 0; i < entries.size(); ++i) {
        // Only the first nine entries get a keyboard mnemonic: i = 0 gives "&1 ", while i = 9
        // gives a plain "10 ".
        const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1);
        auto *a = new QAction(number + entries.at(i).title, menu);
        a->setCheckable(true);
        a->setChecked(entries.at(i).active);
        // The entry's position is captured when the menu is filled. The BarLayer activates the
        // window by that index.
        connect(a, &QAction::triggered, m_bar, [bar = m_bar, i] { bar->activateWindowEntry(i); });
        menu->insertAction(before, a);
        m_windowEntries.append(a);
    }
}
