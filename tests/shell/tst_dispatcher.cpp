/*
 * Tests that every tool id given to the main window's dispatchTool reaches the right Application
 * operation. RecordingApplication logs each operation in its calls list as "Name" or
 * "Name:argument", and TestChild logs the commands it receives. Routing is checked first by direct
 * dispatch and then by triggering the real tools of the bar layout through BarLayer, whose
 * toolClicked signal carries the BarTool. The remaining tests cover commands sent to the active
 * window, closing a document, exiting, the close box, window arrangements and the window list.
 * init clears the calls made during start-up, so each test sees only its own.
 */
#include "base/BarLayer.h"
#include "ScriptedDialogs.h"
#include "shell/BarLayout.h"
#include "ShellFixtures.h"
#include "StartedApplication.h"
#include "TestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

// Every click of the bar goes through the main window's dispatcher to an
// Application operation, an arrangement of the document windows, or a command
// for the active document window.
class TestDispatcher : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingApplication> app;
    // Set by init and cleared by cleanup; valid only while app lives.
    frmMain *main = nullptr;

    // The new child becomes the active one, as executeCmdGoesToTheActiveWindow checks.
    TestChild *openChild(const QString &title)
    {
        auto *child = new TestChild(title);
        main->addChild(child);
        return child;
    }

private slots:
    void init()
    {
        QVERIFY(startRecordingApplication(app, main));
        // Start-up operations are dropped so each test compares only the calls it caused.
        app->calls.clear();
    }
    void cleanup()
    {
        app.reset();
        main = nullptr;
    }

    // Each row gives a tool id, the tag it carries, the expected application calls and the
    // commands the active child should receive.
    void routes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("childCommands");
        // Rows from this helper carry an empty tag; the command list defaults to empty, meaning
        // the child receives nothing.
        auto route = [](const char *id, QStringList calls, QStringList commands = {}) {
            QTest::newRow(id) << QString::fromUtf8(id) << QString() << calls << commands;
        };
        // For tools whose whole effect is one command to the active window: "toolCopy" expects the
        // call "ExecuteCmd:Copy" and the child command "Copy".
        auto command = [&](const char *id, const QString &cmd) {
            route(id, {"ExecuteCmd:" + cmd}, {cmd});
        };
        route("toolTavoHelp", {"ShowHelp"});
        route("toolAboutTAVO", {"ShowAbout"});
        route("mi新建帐套(N)", {"NewAccount"});
        route("mi结转下年帐套(J)", {"CarryForwardAccount"});
        // Saving runs SaveDocument first and then sends Save to the active window, so both appear
        // in that order.
        route("mi保存表(S)", {"SaveDocument", "ExecuteCmd:Save"}, {"Save"});
        route("toolSave", {"SaveDocument", "ExecuteCmd:Save"}, {"Save"});
        command("toolSaveAs", "SaveAs");
        route("mi打开帐套(O)", {"DoOpenDBDlg"});
        route("toolCloseAll", {"CloseDatabase"});
        command("toolPrint", "Print");
        command("toolPrintPreview", "PrintPreview");
        command("toolExportPdf", "ExportPdf");
        command("toolUndo", "Undo");
        command("toolCut", "Cut");
        command("toolCopy", "Copy");
        command("toolPaste", "Paste");
        command("toolClear", "Clear");
        command("toolSelectAll", "SelectAll");
        route("toolDelete", {"DeleteDocument", "ExecuteCmd:Delete"}, {"Delete"});
        command("toolSelectCheck", "SelectAllCheck");
        // The name does not match the command it sends: the unselect tool sends
        // SelectCheckReverse.
        command("toolUnselectCheck", "SelectCheckReverse");
        route("toolBaseinf", {"SetBaseInfHZ"});
        route("toolWLH", {"SetCustomer"});
        route("toolBank", {"SetBank"});
        route("toolWLInput", {"SetCustomerData"});
        route("toolBankInputSaving", {"SetBankData"});
        route("toolWLHBack", {"WLBack"});
        route("toolWLPrintLetter", {"WLPrintLetter"});
        route("toolBankBack", {"BankBack"});
        route("toolBankInputLoan", {"SetBankInputLoan"});
        route("toolBankInputOther", {"SetBankInputOther"});
        route("toolBankPrintLetter", {"BankPrintLetter"});
        // The import tool carries a fixed ledger argument, "receivable".
        route("toolImport", {"ImportLedger:receivable"});

        // Recent files: the path travels in the tool's tag, unchanged.
        QTest::newRow("MRU1") << "MRU1" << "/data/甲公司.cfz" << QStringList{"DoOpenDB:/data/甲公司.cfz"} << QStringList();
        // Quotes and backslashes in the tag reach DoOpenDB untouched.
        QTest::newRow("MRU8 quoted") << "MRU8" << "\"C:\\a b\\x.cfz\"" << QStringList{"DoOpenDB:\"C:\\a b\\x.cfz\""}
                                     << QStringList();
        // A bare "MRU" with an empty tag still calls DoOpenDB, with an empty path.
        QTest::newRow("MRU alone") << "MRU" << "" << QStringList{"DoOpenDB:"} << QStringList();
        // Any id beginning with "MRU" routes its tag, while the ignored rows show the match is
        // case-sensitive ("mru1") and anchored at the start ("xMRU1").
        QTest::newRow("MRU prefix") << "MRUx" << "/y.cfz" << QStringList{"DoOpenDB:/y.cfz"} << QStringList();

        // Not the dispatcher's: formatting and row/column tools, openers, labels,
        // ids in another letter case or with blanks, unknown ids.
        for (const char *id : {"miFoFontName", "miFoFontSize", "miFoBold", "miFoItalic", "miFoUnderline",
                               "miFoLeft", "miFoCenter", "miFoRight", "miFoTop", "miFoMiddle", "miFoBottom",
                               "边框(B)", "miBorderNone", "miBorderOutside", "miBorderAll", "miFoCenterAcross",
                               "toolSpreadColRow", "toolInsertRow", "toolDeleteRow", "toolInsertCol",
                               "toolDeleteCol", "Tool195", "Tool194", "toolFile", "toolFileNoOpen", "toolEdit",
                               "mi窗口(W)", "toolHome", "toolLabelWindow", "toolWinList", "toolsave", "TOOLSAVE",
                               " toolSave", "toolSave ", "mru1", "Mru1", "xMRU1", "Seperator", "", "unknown"}) {
            // Every ignored row carries "/z.cfz" as its tag, so a wrong match on the recent-file
            // prefix would show up as a DoOpenDB call. The "ignored " prefix also gives the empty
            // id a row name.
            QTest::newRow(qPrintable("ignored " + QString::fromUtf8(id))) << QString::fromUtf8(id) << "/z.cfz"
                                                                       << QStringList() << QStringList();
        }
    }
    void routes()
    {
        QFETCH(QString, id);
        QFETCH(QString, tag);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, childCommands);
        ScriptedDialogsGuard dialogs;
        // An open child makes commands to the active window visible; calls are cleared again after
        // opening it.
        TestChild *child = openChild("甲");
        app->calls.clear();

        main->dispatchTool(id, tag);

        QCOMPARE(app->calls, calls);
        QCOMPARE(child->commands, childCommands);
        // No row shows a dialog, not even the exit-like or closing tools in the list.
        QVERIFY(dialogs.dialogs.shown.isEmpty());
    }

    // The real tools of the layout reach the dispatcher when clicked.
    void clickingToolsOfTheLayout_data()
    {
        // Band and tool names come from the real bar layout, not from test doubles.
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("standard save") << "barStandard" << "toolSave" << QStringList{"SaveDocument", "ExecuteCmd:Save"};
        QTest::newRow("standard new") << "barStandard" << "mi新建帐套(N)" << QStringList{"NewAccount"};
        QTest::newRow("file menu open") << "PopFile" << "mi打开帐套(O)" << QStringList{"DoOpenDBDlg"};
        // The same tool name in two bands, such as both file menus, routes the same way.
        QTest::newRow("short file menu new") << "PopFileNoOpen" << "mi新建帐套(N)" << QStringList{"NewAccount"};
        QTest::newRow("file menu carry forward") << "PopFile" << "mi结转下年帐套(J)"
                                                 << QStringList{"CarryForwardAccount"};
        QTest::newRow("short file menu carry forward") << "PopFileNoOpen" << "mi结转下年帐套(J)"
                                                       << QStringList{"CarryForwardAccount"};
        QTest::newRow("edit menu paste") << "PopEdit" << "toolPaste" << QStringList{"ExecuteCmd:Paste"};
        QTest::newRow("quick panel bank letters") << "QuickPanel" << "toolBankPrintLetter"
                                                  << QStringList{"BankPrintLetter"};
        QTest::newRow("audit menu loans") << "popAudit" << "toolBankInputLoan" << QStringList{"SetBankInputLoan"};
        QTest::newRow("audit menu other items") << "popAudit" << "toolBankInputOther"
                                                << QStringList{"SetBankInputOther"};
        QTest::newRow("quick panel other items") << "QuickPanel" << "toolBankInputOther"
                                                 << QStringList{"SetBankInputOther"};
        QTest::newRow("selection pop-up") << "PopSelectCheck" << "toolUnselectCheck"
                                          << QStringList{"ExecuteCmd:SelectCheckReverse"};
        QTest::newRow("help") << "PopHelp" << "toolAboutTAVO" << QStringList{"ShowAbout"};
        // Format and border tools still emit the click, but the dispatcher makes no application
        // call for them.
        QTest::newRow("bold is not ours") << "barFormat" << "miFoBold" << QStringList();
        QTest::newRow("border is not ours") << "Borders" << "miBorderAll" << QStringList();
    }
    void clickingToolsOfTheLayout()
    {
        QFETCH(QString, band);
        QFETCH(QString, tool);
        QFETCH(QStringList, calls);
        QSignalSpy clicked(main->AB(), &BarLayer::toolClicked);
        BarTool *t = main->AB()->band(band)->tool(tool);
        QVERIFY(t);
        QVERIFY(t->action());
        // Triggering the action stands in for a user click.
        t->action()->trigger();
        QCOMPARE(clicked.count(), 1);
        // The signal carries the BarTool itself, whose name must be the one clicked.
        QCOMPARE(clicked.at(0).at(0).value<BarTool *>()->name(), tool);
        QCOMPARE(app->calls, calls);
    }

    // Every tool of every band that can be clicked reports its own name.
    void everyClickableToolReportsItsName()
    {
        app->realCloseAllWindows = false; // "toolExit" must not end the test
        QSignalSpy clicked(main->AB(), &BarLayer::toolClicked);
        int count = 0;
        for (BarBand *band : main->AB()->bands()) {
            for (BarTool *tool : band->tools()) {
                // Tools without an action and the separator, combo, label and window-list kinds
                // are skipped, as are disabled actions.
                if (!tool->action() || tool->kind() == BarTool::Kind::Separator
                    || tool->kind() == BarTool::Kind::Combo || tool->kind() == BarTool::Kind::Label
                    || tool->kind() == BarTool::Kind::WindowList || !tool->action()->isEnabled())
                    continue; // not clickable (a greyed entry such as an empty 最近使用)
                // Cleared for each tool so the count shows exactly one signal per trigger.
                clicked.clear();
                tool->action()->trigger();
                QCOMPARE(clicked.count(), 1);
                QCOMPARE(clicked.at(0).at(0).value<BarTool *>(), tool);
                ++count;
            }
        }
        // The lower bound catches a layout that loads nothing or a filter that skips every tool.
        QVERIFY(count > 60);
        // "toolExit" was triggered too, but with realCloseAllWindows off the main window stays
        // shown.
        QVERIFY(main->isVisible());
    }

    // The format tools are for the formatting controller: it sees the clicks
    // and the combo changes, and checked tools keep the state the program sets.
    void formatToolsAreObservable()
    {
        BarLayer *bar = main->AB();
        QSignalSpy clicked(bar, &BarLayer::toolClicked);
        QSignalSpy changed(bar, &BarLayer::comboChanged);

        BarTool *bold = bar->band("barFormat")->tool("miFoBold");
        QVERIFY(!bold->isChecked());
        // A click is reported but does not toggle the tool; only setChecked changes its state.
        bold->action()->trigger();
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!bold->isChecked());
        QVERIFY(!bold->action()->isChecked());
        bold->setChecked(true);
        // setChecked carries the state through to the tool's action.
        QVERIFY(bold->action()->isChecked());

        BarTool *size = bar->band("barFormat")->tool("miFoFontSize");
        QVERIFY(size && size->comboBox());
        // The font size combo starts at "12".
        QCOMPARE(size->text(), QString("12"));
        size->addItem("14");
        // Calls the signal directly with index 0, as a user choice would; comboChanged must fire
        // once with the size tool.
        size->comboBox()->activated(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<BarTool *>(), size);
        // Neither the format click nor the combo change reaches the application.
        QCOMPARE(app->calls, QStringList());
    }

    void routedCommandWithoutChildDoesNothing()
    {
        ScriptedDialogsGuard dialogs;
        main->dispatchTool("toolSave");
        main->dispatchTool("mi关闭表");
        // With no child open, the save tool still makes both calls and closing the document still
        // calls CloseDocument, without any dialog.
        QCOMPARE(app->calls, (QStringList{"SaveDocument", "ExecuteCmd:Save", "CloseDocument"}));
        QVERIFY(dialogs.dialogs.shown.isEmpty());
        QVERIFY(main->isVisible());
    }

    // The command goes to the active window only; failures are swallowed.
    void executeCmdGoesToTheActiveWindow()
    {
        TestChild *first = openChild("甲");
        TestChild *second = openChild("乙");
        // The newest window is active, so Copy goes to the second child.
        QCOMPARE(main->activeChild(), second);
        main->dispatchTool("toolCopy");
        main->activateChild(first);
        QCOMPARE(main->activeChild(), first);
        main->dispatchTool("toolPaste");
        QCOMPARE(first->commands, QStringList{"Paste"});
        QCOMPARE(second->commands, QStringList{"Copy"});

        // A window's failure is not swallowed here: it reaches the event loop,
        // where the program's application object reports it (tst_eventguard).
        first->throwOnExecute = true;
        // The command is recorded before the child throws, and ExecuteCmd lets the exception out.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, app->ExecuteCmd("Print"));
        QCOMPARE(first->commands, (QStringList{"Paste", "Print"}));

        // A window without the protocol is passed over.
        auto *plain = new QWidget;
        main->addChild(plain);
        // Adding the plain widget makes it the active window.
        QCOMPARE(main->activeChild(), plain);
        // A window that is not a TestChild gets no command, and the result is a null value.
        QVERIFY(app->ExecuteCmd("Save").isNull());
    }

    void closeDocumentClosesTheActiveWindow()
    {
        TestChild *first = openChild("甲");
        QPointer<TestChild> second = openChild("乙");
        // Closes only the active window, which is the newest.
        main->dispatchTool("mi关闭表");
        QCOMPARE(main->childWindows(), QList<QWidget *>{first});
        QCOMPARE(main->loadedWindows().size(), 1);
        // The closed window is deleted later, hence the retrying check.
        QTRY_VERIFY(second.isNull());

        first->refuseClose = true;
        main->dispatchTool("mi关闭表");
        // A refusing active window stays open.
        QCOMPARE(main->childWindows(), QList<QWidget *>{first});
    }

    // "退出(&X)": asks when windows are open; Cancel keeps everything.
    void exitAsksAndEnds_data()
    {
        // Rows give the number of children opened, the scripted answer, and whether the question
        // is shown and the program ends.
        QTest::addColumn<int>("children");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("ended");
        QTest::newRow("no windows") << 0 << int(QMessageBox::Ok) << false << true;
        QTest::newRow("windows, OK") << 2 << int(QMessageBox::Ok) << true << true;
        QTest::newRow("windows, Cancel") << 2 << int(QMessageBox::Cancel) << true << false;
    }
    void exitAsksAndEnds()
    {
        QFETCH(int, children);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, ended);
        ScriptedDialogsGuard dialogs;
        dialogs.dialogs.answers << QMessageBox::StandardButton(answer);
        for (int i = 0; i < children; ++i)
            openChild(QString("窗口%1").arg(i));
        app->calls.clear();

        main->dispatchTool("toolExit");

        QCOMPARE(dialogs.dialogs.shown.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(dialogs.dialogs.lastText(), QString("是否确认关闭所有窗口和帐套？"));
            QCOMPARE(dialogs.dialogs.shown.at(0).icon, Dialogs::Icon::Question);
            QCOMPARE(dialogs.dialogs.shown.at(0).buttons, QMessageBox::Ok | QMessageBox::Cancel);
            QCOMPARE(dialogs.dialogs.shown.at(0).title, QString("Tavo函证系统"));
        }
        // An ended program leaves the main window hidden.
        QCOMPARE(main->isVisible(), !ended);
        QCOMPARE(main->childWindows().size(), ended ? 0 : children);
        // Exit always starts with the unforced CloseAllWindows.
        QCOMPARE(app->calls.first(), QString("CloseAllWindows:false"));
        if (ended) // the unload of the main window closes what is left, without asking
            QCOMPARE(app->calls, (QStringList{"CloseAllWindows:false", "CloseAllWindows:true"}));
        else
            QCOMPARE(app->calls, QStringList{"CloseAllWindows:false"});
    }

    // The close box: a window that refuses keeps the program running, without a question.
    void closeBoxLetsWindowsRefuse()
    {
        ScriptedDialogsGuard dialogs;
        TestChild *stubborn = openChild("甲");
        openChild("乙");
        stubborn->refuseClose = true;
        // close() returns false while a child refuses, but the other child "乙" is already closed
        // by then.
        QVERIFY(!main->close());
        QVERIFY(main->isVisible());
        QCOMPARE(main->childWindows(), QList<QWidget *>{stubborn});
        stubborn->refuseClose = false;
        QVERIFY(main->close());
        QVERIFY(!main->isVisible());
        // Unlike toolExit, the close box never asks, even with windows open.
        QVERIFY(dialogs.dialogs.shown.isEmpty());
    }

    void arrangements_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("tile horizontally") << "mi横向平铺(H)";
        QTest::newRow("tile vertically") << "mi纵向平铺(V)";
        QTest::newRow("cascade") << "mi层叠(C)";
    }
    void arrangements()
    {
        QFETCH(QString, id);
        QList<TestChild *> children;
        for (const char *title : {"甲", "乙", "丙"})
            children << openChild(QString::fromUtf8(title));
        // The viewport rectangle is the reference for where the sub-windows must lie.
        const QRect area = main->mdiArea()->viewport()->rect();
        QList<QRect> rects;
        main->dispatchTool(id);
        for (TestChild *c : children)
            rects << c->parentWidget()->geometry();
        if (id == "mi横向平铺(H)") {
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(rects[i].width(), area.width());
                QCOMPARE(rects[i].x(), 0);
                // A two-pixel tolerance covers rounding: a 600-pixel-high area gives about 200
                // pixels per window.
                QVERIFY(qAbs(rects[i].height() - area.height() / 3) <= 2);
            }
            QVERIFY(rects[0].y() < rects[1].y() && rects[1].y() < rects[2].y());
            // The last tile must reach the area's bottom edge exactly.
            QCOMPARE(rects[2].bottom(), area.bottom());
        } else if (id == "mi纵向平铺(V)") {
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(rects[i].height(), area.height());
                QCOMPARE(rects[i].y(), 0);
                QVERIFY(qAbs(rects[i].width() - area.width() / 3) <= 2);
            }
            QVERIFY(rects[0].x() < rects[1].x() && rects[1].x() < rects[2].x());
            QCOMPARE(rects[2].right(), area.right());
        } else {
            // Each one further right and down than the one before.
            QVERIFY(rects[0].topLeft() != rects[1].topLeft());
            QSet<int> xs, ys;
            for (const QRect &r : rects) {
                xs << r.x();
                ys << r.y();
            }
            // Three distinct x and three distinct y values mean each window is offset from the
            // others.
            QCOMPARE(xs.size(), 3);
            QCOMPARE(ys.size(), 3);
        }
    }

    void arrangeIconsLinesUpMinimisedWindows()
    {
        QList<QMdiSubWindow *> subs;
        for (const char *title : {"甲", "乙", "丙"})
            subs << main->addChild(new TestChild(QString::fromUtf8(title)));
        // Only the first and third are minimised; the middle one must stay as it is.
        subs[0]->showMinimized();
        subs[2]->showMinimized();
        // Moving them apart first shows that arranging replaces these positions.
        subs[0]->move(200, 10);
        subs[2]->move(5, 90);
        main->dispatchTool("mi排列图标(A)");
        const QRect area = main->mdiArea()->viewport()->rect();
        QCOMPARE(subs[0]->geometry().bottom(), area.bottom());
        QCOMPARE(subs[0]->x(), 0);
        QCOMPARE(subs[2]->y(), subs[0]->y());
        // The first minimised window lies at x 0, although it was moved further right than the
        // third (200 against 5), and the third sits right after it on the same row.
        QCOMPARE(subs[2]->x(), subs[0]->width());
        QVERIFY(!subs[1]->isMinimized());
    }

    // The window list offers the open windows and activates the chosen one.
    void windowList()
    {
        TestChild *first = openChild("往来户设置");
        openChild("银行设置");
        // Entries come in opening order, and only the newest, active window is flagged.
        const QList<BarLayer::WindowEntry> entries = main->AB()->windowEntries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].title, QString("往来户设置"));
        QVERIFY(!entries[0].active);
        QCOMPARE(entries[1].title, QString("银行设置"));
        QVERIFY(entries[1].active);
        main->AB()->activateWindowEntry(0);
        QCOMPARE(main->activeChild(), first);
        // The user bar's window list button shows the title of the window just activated.
        BarTool *userList = main->AB()->band("Userbar1")->tool("toolWinList");
        QVERIFY(userList->button());
        QCOMPARE(userList->button()->text(), QString("往来户设置"));

        // Opening the window menu lists them after the arrangement entries.
        QMenu *menu = main->AB()->band("mi窗口(W)")->menu();
        // Emitting aboutToShow fills the menu as if it were opened.
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isVisible())
                texts << a->text();
        // The four arrangement entries come first, then one numbered entry per window.
        QCOMPARE(texts, (QStringList{"层叠(&C)", "横向平铺(&H)", "纵向平铺(&V)", "排列图标(&A)", "&1 往来户设置",
                                     "&2 银行设置"}));
        emit menu->aboutToShow(); // opening again does not repeat the entries
        int entriesShown = 0;
        for (QAction *a : menu->actions())
            entriesShown += a->text().startsWith('&') && a->text().at(1).isDigit();
        QCOMPARE(entriesShown, 2);
    }
};

TAVO_TEST_MAIN(TestDispatcher)
#include "tst_dispatcher.moc"
