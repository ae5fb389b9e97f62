#include "shell/Application.h"

#include "base/ChildWindow.h"
#include "base/Dialogs.h"
#include "data/AccountSetLock.h"
#include "shell/frmMain.h"
#include "shell/frmWaitWindow.h"
#include "shell/mdlGlobalHZ.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSettings>

namespace {
QList<QPointer<QWidget>> guarded(const QList<QWidget *> &windows)
{
    QList<QPointer<QWidget>> out;
    out.reserve(windows.size());
    for (QWidget *w : windows)
        out.append(w);
    return out;
}
} // namespace

Application::Application(QObject *parent) : QObject(parent)
{
    // Document windows find the program's host through gApplication, so a
    // window opened while no Application is the current one does without.
    WindowHost::setLookup([]() -> WindowHost * { return gApplication; });
}

Application::~Application()
{
    // The main window goes first: its children may still call the Application.
    m_main.reset();
    if (gApplication == this)
        gApplication = nullptr;
}

frmMain *Application::mainWindow()
{
    if (!m_main)
        m_main = std::make_unique<frmMain>(this);
    return m_main.get();
}

QWidget *Application::mainFrame()
{
    return m_main.get();
}

BarLayer *Application::menuBar()
{
    return m_main ? m_main->AB() : nullptr;
}

QMdiArea *Application::windowArea()
{
    return m_main ? m_main->mdiArea() : nullptr;
}

QWidget *Application::activeDocument()
{
    return m_main ? m_main->activeChild() : nullptr;
}

void Application::popupBand(const QString &bandName, const QPoint &globalPos)
{
    if (m_main)
        m_main->popupBand(bandName, globalPos);
}

void Application::showFormatBar(bool on)
{
    if (m_main)
        m_main->ShowFormatBar(on);
}

bool Application::unloadWindow(QWidget *frame)
{
    return m_main ? m_main->unloadWindow(frame) : false;
}

void Application::StartUp()
{
    frmMain *main = mainWindow();
    main->RefreshUI();
    main->show();
    // Every setting read falls back to its default when the file cannot be
    // read; the user is told once, not left wondering where the recent files
    // and the window's place went.
    const QSettings settings;
    if (settings.status() != QSettings::NoError)
        Dialogs::show(main,
                      QStringLiteral("无法读取设置文件“%1”，本次使用默认设置。").arg(settings.fileName()),
                      Dialogs::Icon::Warning);
}

QVariant Application::ExecuteCmd(const QString &sCmd)
{
    if (!m_main)
        return QVariant();
    auto *child = dynamic_cast<ChildWindow *>(m_main->activeChild());
    if (!child)
        return QVariant();
    child->Execute(sCmd);
    return QVariant();
}

QVariant Application::SaveDocument()
{
    return ExecuteCmd(QStringLiteral("Save"));
}

QVariant Application::DeleteDocument()
{
    return ExecuteCmd(QStringLiteral("Delete"));
}

void Application::CloseDocument()
{
    if (!m_main)
        return;
    if (QMdiSubWindow *sub = m_main->mdiArea()->currentSubWindow())
        m_main->unloadWindow(sub);
}

QVariant Application::Quit()
{
    if (m_main)
        m_main->close();
    return QVariant();
}

bool Application::CloseWindows()
{
    if (!m_main)
        return true;
    bool result = true;
    const QList<QPointer<QWidget>> windows = guarded(m_main->loadedWindows());
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (*it && !m_main->unloadWindow(*it))
            result = false;
    return result;
}

bool Application::CloseAllWindows(bool Force)
{
    if (!m_main)
        return true;
    const QList<QPointer<QWidget>> windows = guarded(m_main->loadedWindows());
    if (!windows.isEmpty()) {
        // What the user cannot see goes without a question.
        for (auto it = windows.crbegin(); it != windows.crend(); ++it)
            if (*it && (*it)->isHidden())
                m_main->unloadWindow(*it);
        if (!Force && !m_main->loadedWindows().isEmpty()) {
            const auto answer = Dialogs::show(m_main.get(), QStringLiteral("是否确认关闭所有窗口和帐套？"),
                                              Dialogs::Icon::Question, QMessageBox::Ok | QMessageBox::Cancel);
            if (answer != QMessageBox::Ok)
                return false;
        }
        const QList<QPointer<QWidget>> rest = guarded(m_main->loadedWindows());
        for (auto it = rest.crbegin(); it != rest.crend(); ++it)
            if (*it)
                m_main->unloadWindow(*it);
    }
    return m_main->loadedWindows().isEmpty();
}

frmWaitWindow *Application::waitWindow() const
{
    return m_wait && m_main && m_main->loadedWindows().contains(m_wait) ? m_wait.data() : nullptr;
}

frmWaitWindow *Application::loadWaitWindow()
{
    frmMain *main = mainWindow();
    // Closing all windows unloads it; it is deleted a moment later.
    if (!m_wait || !main->loadedWindows().contains(m_wait)) {
        m_wait = new frmWaitWindow(main);
        main->trackWindow(m_wait);
    }
    return m_wait;
}

void Application::WaitWindow(const QString &MessageStr, qint32 PauseTime)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();

    frmWaitWindow *wait = loadWaitWindow();
    wait->setMessage(MessageStr);
    if (PauseTime > 0) {
        // The pause counts from this call, also when the window already shows.
        wait->startPause(qMax(PauseTime, frmWaitWindow::MinimumPause));
        if (!wait->isVisible())
            wait->show();
        wait->repaint();
    } else if (PauseTime == 0) {
        wait->stopPause();
        if (!wait->isVisible())
            wait->show();
        wait->repaint();
    } else {
        wait->HideMe();
    }

    // The user goes on typing where he was.
    if (active && QApplication::activeWindow() != active)
        active->activateWindow();
    if (focus && QApplication::focusWidget() != focus)
        focus->setFocus();
}
