/*
 * Tests how the application closes every document window of the main window, asked or forced,
 * while the main window itself stays shown. Each test starts a fresh RecordingApplication in init
 * and opens TestChild windows through open(), where markers in each name make a window refuse to
 * close or start hidden. Every TestChild holds a pointer to the shared closed list, and each test
 * compares that list with the expected closing order. cleanup clears every remaining child's
 * refusal before the application is reset.
 */
#include "ScriptedDialogs.h"
#include "ShellFixtures.h"
#include "TestSupport.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

// Closing every window but the main window, with and without the question.
class TestCloseWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingApplication> app;
    // Points into the application started by init; it is only valid between init and cleanup.
    frmMain *main = nullptr;
    // Passed by pointer to every TestChild from open(); cleared in init so each data row starts
    // empty.
    QStringList closed;

    // "a", "b!" (refuses), "c-" (hidden): one window per letter, in this order.
    QList<TestChild *> open(const QStringList &names)
    {
        QList<TestChild *> out;
        for (const QString &s : names) {
            // The title is only the first letter, so "b!" becomes "b" while the markers are still
            // read from the full string.
            auto *child = new TestChild(s.left(1), &closed);
            child->refuseClose = s.contains('!');
            QMdiSubWindow *sub = main->addChild(child);
            // Only the sub-window is hidden; the child still counts as loaded and is still closed,
            // as the "only hidden windows" row expects.
            if (s.contains('-'))
                sub->hide();
            // Returned in opening order, so index 0 is the oldest window.
            out << child;
        }
        return out;
    }
    // Titles of the windows still open, in the order childWindows gives them, for comparison with
    // the expected survivors.
    QStringList remaining() const
    {
        QStringList out;
        for (QWidget *w : main->childWindows())
            out << w->windowTitle();
        return out;
    }

private slots:
    void init()
    {
        clearSettings();
        closed.clear();
        app = std::make_unique<RecordingApplication>();
        // Set before StartUp so that code reaching the application through gApplication finds this
        // instance.
        gApplication = app.get();
        app->StartUp();
        main = app->mainWindow();
        // Waits until the main window is exposed, so the visibility checks at the end of each test
        // mean something.
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }
    void cleanup()
    {
        // Cleared so no child refuses while app.reset() tears the application down.
        for (QWidget *w : main->childWindows())
            static_cast<TestChild *>(w)->refuseClose = false;
        app.reset();
    }

    // Rows give the window specs, the force flag, the scripted answer, and the expected result,
    // question, closing order and survivors. The closing order is newest first: "a","b","c" closes
    // c, b, a.
    void closeAllWindows_data()
    {
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("closedOrder");
        QTest::addColumn<QStringList>("left");
        // Answers are stored as plain ints in the column and turned back into buttons when queued.
        const int ok = QMessageBox::Ok;
        const int cancel = QMessageBox::Cancel;
        QTest::newRow("nothing open") << QStringList() << false << ok << true << false << QStringList() << QStringList();
        QTest::newRow("only hidden windows") << QStringList{"a-", "b-"} << false << ok << true << false
                                             << QStringList{"b", "a"} << QStringList();
        QTest::newRow("visible, OK") << QStringList{"a", "b", "c"} << false << ok << true << true
                                     << QStringList{"c", "b", "a"} << QStringList();
        // Hidden "b" closes without being asked about, then the question comes; Cancel returns
        // false and keeps the visible "a" and "c".
        QTest::newRow("visible, Cancel") << QStringList{"a", "b-", "c"} << false << cancel << false << true
                                         << QStringList{"b"} << QStringList{"a", "c"};
        // Forcing skips the question, so the queued Cancel is never used and all three close.
        QTest::newRow("forced") << QStringList{"a", "b", "c-"} << true << cancel << true << false
                                << QStringList{"c", "b", "a"} << QStringList();
        // The refusing "b" stays and makes the result false, but "a" after it is still closed.
        QTest::newRow("one refuses") << QStringList{"a", "b!", "c"} << false << ok << false << true
                                     << QStringList{"c", "a"} << QStringList{"b"};
        QTest::newRow("forced, one refuses") << QStringList{"a!", "b"} << true << ok << false << false
                                             << QStringList{"b"} << QStringList{"a"};
    }
    void closeAllWindows()
    {
        QFETCH(QStringList, windows);
        QFETCH(bool, force);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(bool, asked);
        QFETCH(QStringList, closedOrder);
        QFETCH(QStringList, left);
        // The single queued answer is consumed only if the question is shown.
        ScriptedDialogsGuard dialogs;
        dialogs.dialogs.answers << QMessageBox::StandardButton(answer);
        open(windows);

        QCOMPARE(app->CloseAllWindows(force), result);

        QCOMPARE(dialogs.dialogs.shown.size(), asked ? 1 : 0);
        if (asked) {
            const ScriptedDialogs::Shown &q = dialogs.dialogs.shown.first();
            QCOMPARE(q.text, QString("是否确认关闭所有窗口和帐套？"));
            QCOMPARE(q.icon, Dialogs::Icon::Question);
            QCOMPARE(q.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        }
        QCOMPARE(closed, closedOrder);
        QCOMPARE(remaining(), left);
        // The loaded-window count must shrink along with the visible child list.
        QCOMPARE(main->loadedWindows().size(), left.size());
        QVERIFY(main->isVisible());
    }

    // CloseWindows never asks: hidden windows are closed with the rest, newest first, and a
    // refusal only makes the result false.
    void closeWindows_data()
    {
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("closedOrder");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("nothing open") << QStringList() << true << QStringList() << QStringList();
        QTest::newRow("newest first") << QStringList{"a", "b-", "c"} << true << QStringList{"c", "b", "a"}
                                      << QStringList();
        QTest::newRow("a refusal does not stop the rest") << QStringList{"a", "b!", "c"} << false
                                                          << QStringList{"c", "a"} << QStringList{"b"};
    }
    void closeWindows()
    {
        QFETCH(QStringList, windows);
        QFETCH(bool, result);
        QFETCH(QStringList, closedOrder);
        QFETCH(QStringList, left);
        ScriptedDialogsGuard dialogs;
        open(windows);
        QCOMPARE(app->CloseWindows(), result);
        // No dialog is shown even though visible windows are open.
        QVERIFY(dialogs.dialogs.shown.isEmpty());
        QCOMPARE(closed, closedOrder);
        QCOMPARE(remaining(), left);
    }

    // Windows are found by type and condition, and unloaded ones are gone.
    void findingChildWindows()
    {
        const QList<TestChild *> children = open({"a", "b"});
        auto *plain = new QWidget;
        plain->setObjectName("plain");
        main->addChild(plain);
        // A plain QWidget added to the main window counts as a child window too.
        QCOMPARE(main->childWindows().size(), 3);
        QCOMPARE(main->findChildWindow<QWidget>([](QWidget *w) { return w->objectName() == "plain"; }), plain);
        QCOMPARE(main->findChildWindow<QWidget>([](QWidget *w) { return w->windowTitle() == "b"; }),
                 children.at(1));
        QVERIFY(!main->findChildWindow<QWidget>([](QWidget *w) { return w->windowTitle() == "z"; }));
        // Without a condition the first window of the type is found, which is the oldest child.
        QCOMPARE(main->findChildWindow<ChildWindow>(), static_cast<ChildWindow *>(children.at(0)));
        QCOMPARE(main->findChildWindow<TestChild>([](TestChild *c) { return c->windowTitle() == "b"; }),
                 children.at(1));

        // Adding a window that is already there brings it to the front.
        QMdiSubWindow *sub = main->addChild(children.at(0));
        // Adding a window that is already open returns its existing sub-window and adds nothing.
        QCOMPARE(sub->widget(), children.at(0));
        QCOMPARE(main->childWindows().size(), 3);
        QCOMPARE(main->activeChild(), children.at(0));

        QPointer<QWidget> gone = plain;
        // unloadWindow takes the sub-window, which is the widget's parent.
        QVERIFY(main->unloadWindow(plain->parentWidget()));
        QCOMPARE(main->childWindows().size(), 2);
        // The widget may only go away once events have been processed, hence the retrying check.
        QTRY_VERIFY(gone.isNull());
    }
};

TAVO_TEST_MAIN(TestCloseWindows)
#include "tst_closewindows.moc"
