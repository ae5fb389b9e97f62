/*
 * Catches std::exception types thrown while an event is delivered, drops that event, and reports
 * the failure later in one message per burst.
 */
#include "shell/GuardedApplication.h"

#include "base/Dialogs.h"

#include <QTimer>

#include <exception>
#include <new>

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

QString GuardedApplication::outOfMemoryText()
{
    return QStringLiteral("内存不足，刚才的操作没有完成。请先保存已做的修改，再关闭一些窗口后重试。");
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        // Out of memory gets its own fixed text, without building a message from the exception.
        reportLater(outOfMemoryText());
    } catch (const std::exception &e) {
        reportLater(QStringLiteral("刚才的操作没有完成：%1").arg(QString::fromLocal8Bit(e.what())));
    }
    // Reached only after a catch; the dropped event counts as not handled.
    return false;
}

void GuardedApplication::reportLater(const QString &text)
{
    // Shown once the failed event has unwound, and once for a burst of them.
    if (m_reportPending)
        return;
    // Set before the timer is scheduled, so further failures before it fires add no second
    // message.
    m_reportPending = true;
    // A zero delay runs the message once control is back in the event loop, after the failed event
    // has unwound.
    QTimer::singleShot(0, this, [this, text] {
        m_reportPending = false;
        Dialogs::show(activeWindow(), text, Dialogs::Icon::Error);
    });
}
