#pragma once

// Driving a modal dialog as the user does: the test presses the key or
// button that opens it, and the steps run once it is shown, inside its own
// event loop.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace ModalSteps {

// Runs steps on the modal dialog of type T once it is shown (a button opens
// it a moment after its key or click): looks every 10 ms, for five seconds,
// makes it the active window and hands it to steps; ran, when given, is set
// then. A dialog the steps leave open (a check that failed returns early)
// is closed afterwards, or the test would wait for it for ever; steps that
// end on a button's key wait for the dialog to go themselves.
template<class T>
void onModal(std::function<void(T *)> steps, bool *ran = nullptr, int tries = 500)
{
    QTimer::singleShot(10, [steps = std::move(steps), ran, tries]() mutable {
        auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!d) {
            if (tries > 0)
                onModal<T>(std::move(steps), ran, tries - 1);
            else
                qWarning("no %s is shown", T::staticMetaObject.className());
            return;
        }
        QApplication::setActiveWindow(d);
        if (!QTest::qWaitForWindowActive(d))
            qWarning("%s is not active", T::staticMetaObject.className());
        if (ran)
            *ran = true;
        steps(d);
        if (d->isVisible())
            d->close();
    });
}

// Presses a key on the focused widget of the window, as a user does.
inline void key(QWidget *window, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, k, m);
}

} // namespace ModalSteps
