#include "base/Units.h"
#include "ScriptedDialogs.h"
#include "shell/frmWaitWindow.h"
#include "shell/WaitWindowLayout.h"
#include "ShellFixtures.h"
#include "StartedApplication.h"
#include "TestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QToolTip>

#include <memory>

class TestWaitWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingApplication> app;
    frmMain *main = nullptr;

    static int px(double twips) { return qRound(Units::twipsToPixels(twips, 96)); }

private slots:
    void init()
    {
        QVERIFY(startRecordingApplication(app, main));
        QCOMPARE(main->logicalDpiX(), 96);
    }
    void cleanup()
    {
        app.reset();
        main = nullptr;
    }

    // The arithmetic in twips, independent of fonts.
    void layoutArithmetic_data()
    {
        QTest::addColumn<double>("labelWidth");
        QTest::addColumn<double>("labelHeight");
        QTest::addColumn<double>("border");
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("labelLeft");
        QTest::addColumn<double>("labelTop");
        // inner width 3970 with a 15-twip frame; the text area starts at 585
        QTest::newRow("short text, centred and shifted left") << 1000.0 << 240.0 << 15.0 << 4000.0 << 1687.5 << 165.0;
        QTest::newRow("fits exactly") << 3385.0 << 240.0 << 15.0 << 4000.0 << 495.0 << 165.0;
        QTest::newRow("one twip too wide") << 3386.0 << 240.0 << 15.0 << 4001.0 << 585.0 << 165.0;
        QTest::newRow("much wider") << 6000.0 << 300.0 << 15.0 << 6615.0 << 585.0 << 135.0;
        QTest::newRow("no frame, fits") << 3415.0 << 200.0 << 0.0 << 4000.0 << 495.0 << 200.0;
        QTest::newRow("no frame, too wide") << 3416.0 << 200.0 << 0.0 << 4001.0 << 585.0 << 200.0;
        QTest::newRow("empty text") << 0.0 << 0.0 << 15.0 << 4000.0 << 2187.5 << 285.0;
    }
    void layoutArithmetic()
    {
        QFETCH(double, labelWidth);
        QFETCH(double, labelHeight);
        QFETCH(double, border);
        QFETCH(double, windowWidth);
        QFETCH(double, labelLeft);
        QFETCH(double, labelTop);
        QCOMPARE(WaitWindowLayout::textAreaStart(), 585.0);
        const WaitWindowLayout::Geometry g = WaitWindowLayout::layout(labelWidth, labelHeight, border);
        QCOMPARE(g.windowWidth, windowWidth);
        QCOMPARE(g.labelLeft, labelLeft);
        QCOMPARE(g.labelTop, labelTop);
    }

    void positionArithmetic_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("screenRight");
        QTest::addColumn<double>("ownerTop");
        QTest::addColumn<double>("ownerHeight");
        QTest::addColumn<QPointF>("position");
        QTest::newRow("default width") << 4000.0 << 21600.0 << 0.0 << 12000.0 << QPointF(17540, 10900);
        QTest::newRow("widened") << 9000.0 << 21600.0 << 1500.0 << 9000.0 << QPointF(12540, 9400);
        QTest::newRow("owner low on the screen") << 4000.0 << 12000.0 << 6000.0 << 6000.0 << QPointF(7940, 10900);
    }
    void positionArithmetic()
    {
        QFETCH(double, width);
        QFETCH(double, screenRight);
        QFETCH(double, ownerTop);
        QFETCH(double, ownerHeight);
        QFETCH(QPointF, position);
        QCOMPARE(WaitWindowLayout::position(width, 600, screenRight, ownerTop, ownerHeight), position);
    }

    // Pause, timer and visibility after one call.
    void pauses_data()
    {
        QTest::addColumn<int>("pause");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<int>("interval");
        QTest::newRow("200 ms lasts 500") << 200 << true << true << 500;
        QTest::newRow("1 ms lasts 500") << 1 << true << true << 500;
        QTest::newRow("499") << 499 << true << true << 500;
        QTest::newRow("500") << 500 << true << true << 500;
        QTest::newRow("501") << 501 << true << true << 501;
        QTest::newRow("2000") << 2000 << true << true << 2000;
        QTest::newRow("until hidden") << 0 << true << false << 500;
        QTest::newRow("hide") << -1 << false << false << 500;
    }
    void pauses()
    {
        QFETCH(int, pause);
        QFETCH(bool, visible);
        QFETCH(bool, timed);
        QFETCH(int, interval);
        QVERIFY(!app->waitWindow());
        app->WaitWindow("基本信息已经修改!", pause);
        frmWaitWindow *w = app->waitWindow();
        QVERIFY(w);
        QCOMPARE(w->Message(), QString("基本信息已经修改!"));
        QCOMPARE(w->lblMessage()->text(), QString("基本信息已经修改!"));
        QCOMPARE(w->isVisible(), visible);
        QCOMPARE(w->isPauseRunning(), timed);
        QCOMPARE(w->pauseInterval(), interval);
        QCOMPARE(w->parentWidget(), main);
    }

    void secondCallReplacesTextAndPause()
    {
        app->WaitWindow("模版修改已经保存", 3000);
        frmWaitWindow *w = app->waitWindow();
        app->WaitWindow("如果必要，你可以先修改信件模版和信封模版，以符合您的要求", 6000);
        QCOMPARE(app->waitWindow(), w);
        QCOMPARE(w->Message(), QString("如果必要，你可以先修改信件模版和信封模版，以符合您的要求"));
        QCOMPARE(w->pauseInterval(), 6000);
        QVERIFY(w->isPauseRunning());
        app->WaitWindow("短", 0);
        QVERIFY(!w->isPauseRunning());
        QVERIFY(w->isVisible());
        QCOMPARE(w->width(), px(4000));
    }

    // The real window: width, label place, and the window's place on the screen.
    void geometry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("widened");
        QTest::newRow("short") << "基本信息已经修改!" << false;
        QTest::newRow("long") << "成功保存文件到/home/审计/二零零三年度/甲公司/往来函证/信件与信封汇总表.xlsx" << true;
    }
    void geometry()
    {
        QFETCH(QString, text);
        QFETCH(bool, widened);
        app->WaitWindow(text, 1000);
        frmWaitWindow *w = app->waitWindow();
        QLabel *label = w->lblMessage();
        const int frame = w->frameWidth();
        QCOMPARE(frame, 1);
        QCOMPARE(w->height(), px(600));
        if (widened) {
            QVERIFY(w->width() > px(4000));
            QVERIFY(qAbs(w->width() - (label->width() + px(585) + 2 * frame)) <= 1);
            QCOMPARE(label->x(), frame + px(585));
        } else {
            QCOMPARE(w->width(), px(4000));
            const double inner = Units::pixelsToTwips(w->width() - 2 * frame, 96);
            const double left = (inner - Units::pixelsToTwips(label->width(), 96) - 585) / 2 + 585 - 90;
            QVERIFY(qAbs(label->x() - (frame + px(left))) <= 1);
        }
        // The whole text shows inside the frame.
        QVERIFY(label->geometry().right() < w->width() - frame);
        QVERIFY(qAbs(label->y() + label->height() / 2 - w->height() / 2) <= 1);
        // Right edge 60 twips from the screen's, bottom 500 twips above the main window's.
        const QRect screen = main->screen()->geometry();
        QVERIFY(qAbs((screen.right() + 1) - (w->x() + w->width()) - px(60)) <= 1);
        const QRect owner = main->frameGeometry();
        QVERIFY(qAbs((owner.y() + owner.height()) - (w->y() + w->height()) - px(500)) <= 1);
        QCOMPARE(w->imgIcon()->geometry(), QRect(frame + px(105), frame + px(75), px(480), px(480)));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(128, 64, 0));
        keepPicture(w, widened ? "wait-long" : "wait-short");
        QCOMPARE(w->palette().color(QPalette::Window),
                 QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase));
    }

    void hidesOnTickClickAndKey_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("tick") << "tick";
        QTest::newRow("click") << "click";
        QTest::newRow("key") << "key";
    }
    void hidesOnTickClickAndKey()
    {
        QFETCH(QString, how);
        app->WaitWindow("模版修改已经保存", 3000);
        frmWaitWindow *w = app->waitWindow();
        QVERIFY(w->isVisible());
        if (how == "tick")
            w->tmrWait_Timer();
        else if (how == "click")
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 10));
        else
            QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->isPauseRunning());
        QCOMPARE(w->pauseInterval(), 500);
        QCOMPARE(app->waitWindow(), w); // hidden, still loaded
    }

    // The user keeps typing where he was.
    void neverTakesTheFocus()
    {
        auto *child = new TestChild("往来明细");
        main->addChild(child);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->activateChild(child); // the focus goes into the window
        QCOMPARE(QApplication::focusWidget(), child->editor);

        app->WaitWindow("基本信息已经修改!", 2000);
        frmWaitWindow *w = app->waitWindow();
        QVERIFY(w->isVisible());
        QVERIFY(w->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QCOMPARE(QApplication::activeWindow(), main);
        QCOMPARE(QApplication::focusWidget(), child->editor);
        QCOMPARE(main->activeChild(), child);
    }

    // Closing all windows unloads the hidden wait window; the next call loads a new one.
    void unloadedWithTheOtherWindows()
    {
        ScriptedDialogsGuard dialogs;
        app->WaitWindow("模版修改已经保存", 3000);
        QPointer<frmWaitWindow> first = app->waitWindow();
        first->HideMe();
        QVERIFY(app->CloseAllWindows(false));
        QVERIFY(dialogs.dialogs.shown.isEmpty()); // hidden windows go without a question
        QVERIFY(!app->waitWindow());
        app->WaitWindow("再次显示", 1000);
        QVERIFY(app->waitWindow());
        QVERIFY(app->waitWindow() != first.data());
        QVERIFY(app->waitWindow()->isVisible());
        QTRY_VERIFY(first.isNull());
        QVERIFY(app->CloseWindows());
        QVERIFY(!app->waitWindow());
    }
};

TAVO_TEST_MAIN(TestWaitWindow)
#include "tst_waitwindow.moc"
