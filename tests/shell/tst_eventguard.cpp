// An exception out of an event handler (running out of memory) costs that one
// event and a message, never the program or what was typed before it.
#include "ScriptedDialogs.h"
#include "shell/GuardedApplication.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QPointer>

#include <memory>
#include <new>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TAVO_LEAK_CHECK 1
#endif

namespace {

// Qt's own frames between the application object and the handler are built
// without exception support: unwinding through them skips their destructors,
// so a guarded pointer Qt holds to the widget while it delivers a key is never
// released, and the widget's guarded-pointer count (16 bytes of Qt's) outlives
// it. While this lives, the leak checker leaves out what is allocated; the
// test makes that count here, before any key, and nothing else of Qt's.
class QtLeaksOfAThrowingEvent
{
public:
#ifdef TAVO_LEAK_CHECK
    QtLeaksOfAThrowingEvent() { __lsan_disable(); }
    ~QtLeaksOfAThrowingEvent() { __lsan_enable(); }
#endif
    QtLeaksOfAThrowingEvent(const QtLeaksOfAThrowingEvent &) = delete;
    QtLeaksOfAThrowingEvent &operator=(const QtLeaksOfAThrowingEvent &) = delete;
#ifndef TAVO_LEAK_CHECK
    QtLeaksOfAThrowingEvent() = default;
#endif
};

// A line edit that runs out of memory on F5, and throws something else on F6.
class FragileEdit : public QLineEdit
{
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_F5)
            throw std::bad_alloc();
        if (event->key() == Qt::Key_F6)
            throw std::runtime_error("disk gone");
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

class TestEventGuard : public QObject
{
    Q_OBJECT
private slots:
    void exceptionInAHandlerCostsOnlyThatEvent_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("out of memory") << int(Qt::Key_F5) << GuardedApplication::outOfMemoryText();
        QTest::newRow("other failure") << int(Qt::Key_F6) << QStringLiteral("刚才的操作没有完成：disk gone");
    }

    void exceptionInAHandlerCostsOnlyThatEvent()
    {
        QFETCH(int, key);
        QFETCH(QString, message);
        ScriptedDialogsGuard guard;
        std::unique_ptr<FragileEdit> owner;
        {
            QtLeaksOfAThrowingEvent qtLeaks;
            owner = std::make_unique<FragileEdit>();
            const QPointer<QLineEdit> guarded(owner.get());
        }
        FragileEdit &edit = *owner;
        edit.show();
        edit.activateWindow();
        edit.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        QWidget *focused = QApplication::focusWidget();
        QCOMPARE(focused, &edit);

        QTest::keyClicks(focused, QStringLiteral("Jia"));
        QTest::keyClick(focused, Qt::Key(key));
        QTest::keyClick(focused, Qt::Key(key)); // a second failure before the message: one message
        QTest::keyClicks(focused, QStringLiteral("Fang"));
        QCOMPARE(edit.text(), QStringLiteral("JiaFang"));
        QTRY_COMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.lastText(), message);
        QCOMPARE(guard.dialogs.shown.constLast().icon, Dialogs::Icon::Error);
    }
};

int main(int argc, char **argv)
{
    TestSupport::prepareEnvironment();
    GuardedApplication app(argc, argv);
    TestSupport::afterApplication();
    TestEventGuard tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_eventguard.moc"
