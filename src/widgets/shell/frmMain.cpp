#include "shell/frmMain.h"

#include "base/AppIdentity.h"
#include "base/BarLayer.h"
#include "base/Dialogs.h"
#include "base/Units.h"
#include "shell/Application.h"
#include "shell/BarIcons.h"
#include "shell/BarLayout.h"
#include "shell/cMRUFileList.h"
#include "shell/mdlGlobalHZ.h"
#include "shell/WindowPlacement.h"

#include <QCloseEvent>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <utility>

namespace {

// The tool-click dispatcher: a tool's name, compared exactly, and what it
// does. The first match acts; names starting with "MRU" are the recent files.
using Route = void (*)(frmMain &, Application &);
const std::pair<const char *, Route> Routes[] = {
    {"toolTavoHelp", [](frmMain &, Application &a) { a.ShowHelp(); }},
    {"toolAboutTAVO", [](frmMain &, Application &a) { a.ShowAbout(); }},
    {"mi新建帐套(N)", [](frmMain &, Application &a) { a.NewAccount(); }},
    {"mi结转下年帐套(J)", [](frmMain &, Application &a) { a.CarryForwardAccount(); }},
    {"mi保存表(S)", [](frmMain &, Application &a) { a.SaveDocument(); }},
    {"toolSave", [](frmMain &, Application &a) { a.SaveDocument(); }},
    {"toolSaveAs", [](frmMain &, Application &a) { a.ExecuteCmd(QStringLiteral("SaveAs")); }},
    {"mi关闭表", [](frmMain &, Application &a) { a.CloseDocument(); }},
    {"mi打开帐套(O)", [](frmMain &, Application &a) { a.DoOpenDBDlg(); }},
    {"toolCloseAll", [](frmMain &, Application &a) { a.CloseDatabase(); }},
    {"toolExit", [](frmMain &m, Application &a) {
         if (a.CloseAllWindows(false))
             m.close();
     }},
    {"toolPrint", [](frmMain &, Application &a) { a.ExecuteCmd(QStringLiteral("Print")); }},
    {"toolPrintPreview", [](frmMain &, Application &a) { a.ExecuteCmd(QStringLiteral("PrintPreview")); }},
    {"toolExportPdf", [](frmMain &, Application &a) { a.ExecuteCmd(QStringLiteral("ExportPdf")); }},
    {"mi层叠(C)", [](frmMain &m, Application &) { m.cascade(); }},
    {"mi横向平铺(H)", [](frmMain &m, Application &) { m.tileHorizontally(); }},
    {"mi纵向平铺(V)", [](frmMain &m, Application &) { m.tileVertically(); }},
    {"mi排列图标(A)", [](frmMain &m, Application &) { m.arrangeIcons(); }},
    {"toolUndo", [](frmMain &, Application &a) { a.ExecuteCmd(QStringLiteral("Undo")); }},
    {"toolCut", [](frmMain &, Application &a) { a.ExecuteCmd(QStringLiteral("Cut")); }},
    {"toolCopy", [](frmMain &, Application &a) { a.ExecuteCmd(QStringLiteral("Copy")); }},
    {"toolPaste", [](frmMain &, Application &a) { a.ExecuteCmd(QStringLiteral("Paste")); }},
    {"toolClear", [](frmMain &, Application &a) { a.ExecuteCmd(QStringLiteral("Clear")); }},
    {"toolSelectAll", [](frmMain &, Application &a) { a.ExecuteCmd(QStringLiteral("SelectAll")); }},
    {"toolDelete", [](frmMain &, Application &a) { a.DeleteDocument(); }},
    {"toolSelectCheck", [](frmMain &, Application &a) { a.ExecuteCmd(QStringLiteral("SelectAllCheck")); }},
    {"toolUnselectCheck", [](frmMain &, Application &a) { a.ExecuteCmd(QStringLiteral("SelectCheckReverse")); }},
    {"toolBaseinf", [](frmMain &, Application &a) { a.SetBaseInfHZ(); }},
    {"toolWLH", [](frmMain &, Application &a) { a.SetCustomer(); }},
    {"toolBank", [](frmMain &, Application &a) { a.SetBank(); }},
    {"toolWLInput", [](frmMain &, Application &a) { a.SetCustomerData(); }},
    {"toolBankInputSaving", [](frmMain &, Application &a) { a.SetBankData(); }},
    {"toolWLHBack", [](frmMain &, Application &a) { a.WLBack(); }},
    {"toolWLPrintLetter", [](frmMain &, Application &a) { a.WLPrintLetter(); }},
    {"toolBankBack", [](frmMain &, Application &a) { a.BankBack(); }},
    {"toolBankInputLoan", [](frmMain &, Application &a) { a.SetBankInputLoan(); }},
    {"toolBankInputOther", [](frmMain &, Application &a) { a.SetBankInputOther(); }},
    {"toolBankPrintLetter", [](frmMain &, Application &a) { a.BankPrintLetter(); }},
    {"toolImport", [](frmMain &, Application &a) { a.ImportLedger(QStringLiteral("receivable")); }},
};

QString windowTitleOf(const QMdiSubWindow *sub)
{
    QString title = sub->windowTitle();
    title.replace(QStringLiteral("[*]"), sub->isWindowModified() ? QStringLiteral("*") : QString());
    return title;
}

// Visible, not minimised sub-windows, in the order they were opened.
QList<QMdiSubWindow *> tileable(QMdiArea *mdi)
{
    QList<QMdiSubWindow *> out;
    for (QMdiSubWindow *sub : mdi->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden() && !sub->isMinimized())
            out.append(sub);
    return out;
}

} // namespace

frmMain::frmMain(Application *application, QWidget *parent)
    : QMainWindow(parent), m_app(application)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(AppIdentity::programName());
    setWindowIcon(BarIcons::application());

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    m_bar = new BarLayer(this);
    BarLayout::build(*m_bar);
    connect(m_bar, &BarLayer::toolClicked, this, &frmMain::AB_ToolClick);
    connect(m_bar, &BarLayer::bandOpening, this, &frmMain::AB_BandOpen);
    connect(m_bar, &BarLayer::toolHovered, this, &frmMain::AB_MouseEnter);
    connect(m_bar, &BarLayer::toolLeft, this, &frmMain::AB_MouseExit);
    m_bar->setWindowListProvider(
        [this] {
            QList<BarLayer::WindowEntry> entries;
            QMdiSubWindow *current = m_mdi->currentSubWindow();
            for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
                entries.append({windowTitleOf(sub), sub == current});
            return entries;
        },
        [this](int index) {
            const QList<QMdiSubWindow *> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
            if (index >= 0 && index < subs.size())
                activateChild(subs.at(index)->widget());
        });
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &frmMain::updateWindowListTools);
    updateWindowListTools();

    // Where the system would put a new window, until the settings say otherwise.
    if (const QScreen *scr = screen()) {
        const QRect avail = scr->availableGeometry();
        const QSize size(avail.width() * 3 / 4, avail.height() * 3 / 4);
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, avail));
    }
    restorePlacement();
}

frmMain::~frmMain()
{
    // Sub-windows and tracked windows go with the main window; make sure the
    // bar does not report anything while its widgets are being torn down.
    disconnect(m_bar, nullptr, this, nullptr);
    // Nor the MDI area, which activates the next sub-window as each one goes.
    disconnect(m_mdi, nullptr, this, nullptr);
}

// ---------------------------------------------------------------------------
// RefreshUI and SetMessage

bool frmMain::isAccountSetOpen() const
{
    return gDatabase != nullptr;
}

void frmMain::RefreshUI()
{
    const bool open = isAccountSetOpen();
    m_bar->setToolVisible(QStringLiteral("toolFileNoOpen"), !open);
    for (const char *name : {"toolFile", "toolEdit", "toolBaseInf", "toolAudit"})
        m_bar->setToolVisible(QString::fromUtf8(name), open);
    if (BarBand *panel = m_bar->band(QStringLiteral("QuickPanel")))
        panel->setVisible(open);

    BarBand *status = m_bar->band(QStringLiteral("barStatus"));
    status->tool(QStringLiteral("Date"))
        ->setCaption(open ? QString::number(gBusinessYear) + QStringLiteral("年度") : QStringLiteral("会计年度"));
    status->tool(QStringLiteral("CurrentDB"))->setCaption(open ? gClientName : QStringLiteral("未打开帐套"));
    SetMessage(open ? QString() : QStringLiteral("您尚未登录系统."));

    BarBand *mru = m_bar->band(QStringLiteral("PopMRU"));
    mru->removeAllTools();
    fillRecentFiles(mru);
    // An empty sub-menu, once hovered, would keep the entry from opening again
    // until the program restarts: the entry is greyed while the list is empty.
    const bool anyRecent = !mru->tools().isEmpty();
    for (const char *name : {"Tool195", "Tool194"})
        for (BarTool *opener : m_bar->tools(QString::fromLatin1(name)))
            opener->setEnabled(anyRecent);

    m_bar->recalcLayout();
}

// The recent-file entries: tool 10000 + i named "MRU" + i, captioned with
// the list's menu caption of entry i and tagged with its path, for each entry
// of the recent-file list (at most 8). The dispatcher opens the tag.
void frmMain::fillRecentFiles(BarBand *popMRU)
{
    cMRUFileList mru;
    mru.setMaxFileCount(8);
    mru.Load();
    for (int i = 1; i <= mru.FileCount(); ++i) {
        BarTool *tool = popMRU->addTool(10000 + i, QStringLiteral("MRU") + QString::number(i));
        tool->setCaption(mru.MenuCaption(i));
        tool->setTag(mru.file(i));
    }
}

void frmMain::SetMessage(const QString &sMessage)
{
    BarBand *status = m_bar->band(QStringLiteral("barStatus"));
    BarTool *msg = status->tool(QStringLiteral("Msg"));
    if (!sMessage.isEmpty()) {
        msg->setCaption(sMessage);
        // Drawn now, so that it shows during the long operation that follows.
        status->refresh();
    } else {
        msg->setCaption(QStringLiteral("就绪"));
    }
}

// ---------------------------------------------------------------------------
// Bar notifications

void frmMain::AB_ToolClick(BarTool *tool)
{
    if (tool)
        dispatchTool(tool->name(), tool->tag());
}

void frmMain::dispatchTool(const QString &toolName, const QString &tag)
{
    for (const auto &[name, route] : Routes) {
        if (toolName == QString::fromUtf8(name)) {
            route(*this, *m_app);
            return;
        }
    }
    if (toolName.startsWith(QStringLiteral("MRU")))
        m_app->DoOpenDB(tag);
    // Anything else (formatting, rows and columns, sub-menu openers) is not ours.
}

void frmMain::AB_BandOpen(BarBand *band)
{
    // The bar's own customisation menu offers entries the program does not want.
    if (band && band->name() == QStringLiteral("SysCustomize")) {
        for (const char *key : {"-2147467260", "-2147483648"})
            band->removeTool(band->tool(QString::fromLatin1(key)));
    }
}

void frmMain::AB_MouseEnter(BarTool *tool)
{
    if (tool)
        SetMessage(tool->hoverText());
}

void frmMain::AB_MouseExit(BarTool *)
{
    SetMessage(QString());
}

bool frmMain::event(QEvent *event)
{
    // The status bar's panels are ours; Qt's own status tips would hide them.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

QMenu *frmMain::createPopupMenu()
{
    // No built-in menu for switching bands on and off: which bands show
    // follows the account set and the active window.
    return nullptr;
}

void frmMain::popupBand(const QString &bandName, const QPoint &globalPos)
{
    if (BarBand *band = m_bar->band(bandName))
        band->popup(globalPos);
}

void frmMain::ShowFormatBar(bool on)
{
    if (BarBand *band = m_bar->band(QStringLiteral("barFormat")))
        band->setVisible(on);
    m_bar->setToolVisible(QStringLiteral("toolSpreadColRow"), on);
    m_bar->recalcLayout();
}

void frmMain::updateWindowListTools()
{
    QMdiSubWindow *current = m_mdi->currentSubWindow();
    const QString title = current ? windowTitleOf(current) : QString();
    for (BarTool *tool : m_bar->tools(QStringLiteral("toolWinList")))
        if (QToolButton *button = tool->button())
            button->setText(title);
}

// ---------------------------------------------------------------------------
// Document windows and loaded windows

QMdiSubWindow *frmMain::addChild(QWidget *child)
{
    if (auto *existing = qobject_cast<QMdiSubWindow *>(child->parentWidget());
        existing && existing->mdiArea() == m_mdi) {
        activateChild(child);
        return existing;
    }
    QMdiSubWindow *sub = m_mdi->addSubWindow(child);
    m_loaded.append(sub);
    connect(sub, &QWidget::windowTitleChanged, this, &frmMain::updateWindowListTools);
    sub->show();
    activateChild(child);
    return sub;
}

QWidget *frmMain::activeChild() const
{
    QMdiSubWindow *sub = m_mdi->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

void frmMain::activateChild(QWidget *child)
{
    auto *sub = child ? qobject_cast<QMdiSubWindow *>(child->parentWidget()) : nullptr;
    if (!sub || sub->mdiArea() != m_mdi)
        return;
    if (sub->isMinimized())
        sub->showNormal();
    if (sub->isHidden())
        sub->show();
    m_mdi->setActiveSubWindow(sub);
    // The sub-window hands the focus on to the control last used in it.
    if (!sub->isAncestorOf(QApplication::focusWidget()))
        sub->setFocus(Qt::OtherFocusReason);
    updateWindowListTools();
}

QList<QWidget *> frmMain::childWindows() const
{
    QList<QWidget *> out;
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget())
            out.append(sub->widget());
    return out;
}

QList<QWidget *> frmMain::loadedWindows() const
{
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : m_loaded) {
        if (!w)
            continue;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w.data()); sub && !subs.contains(sub))
            continue; // closed, waiting to be deleted
        out.append(w);
    }
    // Sub-windows put into the workspace without addChild count as well.
    for (QMdiSubWindow *sub : subs)
        if (!out.contains(sub))
            out.append(sub);
    return out;
}

void frmMain::trackWindow(QWidget *window)
{
    if (!window || m_loaded.contains(window))
        return;
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_loaded.append(window);
}

bool frmMain::unloadWindow(QWidget *window)
{
    if (!window)
        return true;
    if (!window->close())
        return false;
    m_loaded.removeAll(window);
    return true;
}

// ---------------------------------------------------------------------------
// Arrangement

void frmMain::cascade()
{
    m_mdi->cascadeSubWindows();
}

void frmMain::tileHorizontally()
{
    const QList<QMdiSubWindow *> subs = tileable(m_mdi);
    if (subs.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(subs.size());
    const int h = area.height() / n;
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = subs.at(i);
        if (sub->isMaximized())
            sub->showNormal();
        const int height = i == n - 1 ? area.height() - i * h : h;
        sub->setGeometry(0, i * h, area.width(), height);
    }
}

void frmMain::tileVertically()
{
    const QList<QMdiSubWindow *> subs = tileable(m_mdi);
    if (subs.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(subs.size());
    const int w = area.width() / n;
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = subs.at(i);
        if (sub->isMaximized())
            sub->showNormal();
        const int width = i == n - 1 ? area.width() - i * w : w;
        sub->setGeometry(i * w, 0, width, area.height());
    }
}

void frmMain::arrangeIcons()
{
    const QRect area = m_mdi->viewport()->rect();
    int x = 0;
    int y = area.height();
    int rowHeight = 0;
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isHidden() || !sub->isMinimized())
            continue;
        const QSize size = sub->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        if (rowHeight == 0)
            rowHeight = size.height();
        sub->move(x, y - rowHeight);
        x += size.width();
    }
}

// ---------------------------------------------------------------------------
// Placement and closing

void frmMain::restorePlacement()
{
    const WindowPlacement p = WindowPlacement::load();
    const double dpiX = logicalDpiX();
    const double dpiY = logicalDpiY();
    const QRect outer = frameGeometry();
    auto pxX = [&](const std::optional<double> &v, int current) {
        return v ? qRound(Units::twipsToPixels(*v, dpiX)) : current;
    };
    auto pxY = [&](const std::optional<double> &v, int current) {
        return v ? qRound(Units::twipsToPixels(*v, dpiY)) : current;
    };
    const int left = pxX(p.left, outer.x());
    const int top = pxY(p.top, outer.y());
    const int height = pxY(p.height, outer.height());
    const int width = pxX(p.width, outer.width());
    const bool stored = p.left || p.top || p.width || p.height;

    if (p.state != WindowPlacement::Maximised) {
        move(left, top);
        resize(width, height);
        if (stored)
            m_pendingOuterSize = QSize(width, height);
    } else {
        // Maximised; the stored rectangle is where "restore" brings it back.
        if (stored) {
            move(left, top);
            resize(width, height);
        }
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void frmMain::savePlacement()
{
    const Qt::WindowStates state = windowState();
    WindowPlacement p;
    p.state = state & Qt::WindowMaximized   ? WindowPlacement::Maximised
              : state & Qt::WindowMinimized ? WindowPlacement::Minimised
                                            : WindowPlacement::Normal;
    QRect outer = frameGeometry();
    if (state & (Qt::WindowMaximized | Qt::WindowMinimized)) {
        // The normal rectangle, so that the next run can restore to it.
        const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        const QRect normal = normalGeometry();
        if (normal.isValid())
            outer = normal.marginsAdded(margins);
    }
    const double dpiX = logicalDpiX();
    const double dpiY = logicalDpiY();
    p.left = Units::pixelsToTwips(outer.x(), dpiX);
    p.top = Units::pixelsToTwips(outer.y(), dpiY);
    p.height = Units::pixelsToTwips(outer.height(), dpiY);
    p.width = Units::pixelsToTwips(outer.width(), dpiX);
    p.save();
}

void frmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_pendingOuterSize.isValid())
        return;
    m_restoredSize = size();
    m_frameTries = 0;
    takeFrameOffRestoredSize();
}

// The stored size is the outer one; once the window manager has framed the
// window, the frame comes off so that the window does not grow each run. The
// frame is known only after the window manager has taken the window, some
// time after it is shown: looked at again until it is, for two seconds at most.
void frmMain::takeFrameOffRestoredSize()
{
    constexpr int LookEveryMs = 50;
    constexpr int MaxTries = 40;
    if (!m_pendingOuterSize.isValid() || !windowHandle())
        return;
    if (windowState() != Qt::WindowNoState || size() != m_restoredSize) {
        m_pendingOuterSize = QSize(); // maximised or resized meanwhile: nothing to correct
        return;
    }
    const QMargins m = windowHandle()->frameMargins();
    if (m.isNull()) {
        if (++m_frameTries < MaxTries)
            QTimer::singleShot(LookEveryMs, this, &frmMain::takeFrameOffRestoredSize);
        else
            m_pendingOuterSize = QSize(); // no frame (no window manager): the size is right
        return;
    }
    const QSize outer = std::exchange(m_pendingOuterSize, QSize());
    resize(outer.width() - m.left() - m.right(), outer.height() - m.top() - m.bottom());
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The document windows may refuse, each after its own save question.
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it) {
        if (!unloadWindow(*it)) {
            event->ignore();
            return;
        }
    }
    savePlacement();
    m_app->CloseAllWindows(true);
    event->accept();
}
