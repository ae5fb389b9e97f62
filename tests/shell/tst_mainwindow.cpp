/*
 * Exercises the main window, frmMain, through a RecordingApplication and checks the band layout it
 * builds, the status-bar hints, what changes when an account set is opened or closed, keyboard
 * shortcuts, services for child windows, and how window placement is saved to and restored from
 * QSettings. Each test builds a fresh application, with startMain or with a local
 * RecordingApplication. init clears the settings before each test, and cleanup drops the
 * application and the global database after it, so no band, stored value or database carries over
 * between tests. Bands and tools are all reached through main->AB(), and status panels are read
 * back through statusText.
 */
#include "base/BarLayer.h"
#include "base/Units.h"
#include "shell/BarLayout.h"
#include "shell/cMRUFileList.h"
#include "shell/WindowPlacement.h"
#include "ShellFixtures.h"
#include "TestSupport.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include <memory>

namespace {
// Reads a status panel's caption from the band model, not from the widget. The band and panel
// lookups are dereferenced without a check, so the panel name must exist in barStatus.
QString statusText(frmMain *main, const char *panel)
{
    return main->AB()->band("barStatus")->tool(panel)->caption();
}

// Keeps only visible menu-bar actions, so menus hidden in the current account-set state drop out
// of the comparison in refreshUI.
QStringList visibleMenuBarCaptions(frmMain *main)
{
    QStringList out;
    for (QAction *a : main->menuBar()->actions())
        if (a->isVisible())
            out << a->text();
    return out;
}

} // namespace

// Qt Test object whose private slots run as test functions. init and cleanup run around every one
// of them, and each data-driven test pairs a _data slot with a body of the same name.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingApplication> app;

    // Replaces any application held in app, points the gApplication global at the new one before
    // StartUp runs, and returns its window. The returned pointer is only usable while app keeps
    // that application alive.
    frmMain *startMain()
    {
        app = std::make_unique<RecordingApplication>();
        gApplication = app.get();
        app->StartUp();
        return app->mainWindow();
    }

private slots:
    // Settings are cleared first so that stored placement or recent files from an earlier test
    // cannot change geometry, menus or the recent-file list.
    void init() { clearSettings(); }
    void cleanup()
    {
        // Tests that build a local RecordingApplication destroy it at the end of its scope. This
        // drops the one held in app, then resets the global database.
        app.reset();
        gDatabase.reset();
    }

    // The layout: every band with its caption and kind, in layout order.
    void bandsOfTheLayout()
    {
        frmMain *main = startMain();
        // The exact order returned by bands(). A QCOMPARE on lists fails on any reordering,
        // addition or omission.
        const QStringList names{"barStandard", "barStatus", "mi窗口(W)", "mnuMenuBar", "PopBaseInf", "PopEdit",
                                "PopFile", "PopFileNoOpen", "PopHelp", "QuickPanel", "Userbar1", "popAudit",
                                "PopSelectCheck", "PopColRow", "barFormat", "PopEditRecord", "Borders", "PopMRU"};
        QStringList actual;
        for (BarBand *b : main->AB()->bands())
            actual << b->name();
        QCOMPARE(actual, names);
        // Each kind of band wraps a different Qt object: a tool bar found by object name, the
        // window's own menu bar and status bar, and a dock widget for the quick panel.
        QCOMPARE(main->AB()->band("barStandard")->toolBar(), main->findChild<QToolBar *>("barStandard"));
        QCOMPARE(main->AB()->band("mnuMenuBar")->menuBar(), main->menuBar());
        QCOMPARE(main->AB()->band("barStatus")->statusBar(), main->statusBar());
        QCOMPARE(main->AB()->band("QuickPanel")->dock()->windowTitle(), QString("快捷面板"));
        QCOMPARE(main->AB()->band("QuickPanel")->group(), QString("函证系统"));
        // The quick panel's group also appears in a label found by the object name
        // QuickPanelGroup, so the band and the label must agree.
        QCOMPARE(main->findChild<QLabel *>("QuickPanelGroup")->text(), QString("函证系统"));
        // Borders has no caption of its own in the layout beyond Band17, and the test fixes that
        // text.
        QCOMPARE(main->AB()->band("Borders")->caption(), QString("Band17"));
        QCOMPARE(main->AB()->band("PopMRU")->caption(), QString("最近使用的文件"));
        QCOMPARE(main->windowTitle(), QString("Tavo函证系统"));
    }

    // Each row lists one band's tools in order, encoded the same way the body encodes them:
    // name=caption for ordinary tools, '-' for separators and the bare name for status panels.
    void toolsOfTheLayout_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QStringList>("tools"); // name=caption, "-" for a separator
        QTest::newRow("barStandard") << "barStandard"
                                     << QStringList{"mi新建帐套(N)=新建", "mi打开帐套(O)=帐套..", "toolSave=保存(&S)", "-",
                                                    "toolPrint=打印(&P)...", "toolPrintPreview=打印预览(&V)", "-",
                                                    "toolExit=退出"};
        // Status panels are listed by name only, so their captions, which change with the
        // account-set state, stay out of this comparison.
        QTest::newRow("barStatus") << "barStatus" << QStringList{"Msg", "CurrentDB", "Date"};
        QTest::newRow("mi窗口(W)") << "mi窗口(W)"
                                   << QStringList{"mi层叠(C)=层叠(&C)", "mi横向平铺(H)=横向平铺(&H)",
                                                  "mi纵向平铺(V)=纵向平铺(&V)", "mi排列图标(A)=排列图标(&A)",
                                                  "toolWinList=WindowList"};
        // Both toolFileNoOpen and toolFile sit on the menu bar with the same caption. The menu
        // lists in refreshUI_data contain 文件(&F) once, so only one of the two may be visible at a
        // time.
        QTest::newRow("mnuMenuBar") << "mnuMenuBar"
                                    << QStringList{"toolFileNoOpen=文件(&F)", "toolFile=文件(&F)", "toolEdit=编辑(&E)",
                                                   "toolBaseInf=基本信息(&B)", "toolAudit=函证(&A)",
                                                   "mi窗口(W)=窗口(&W)", "toolHelp=帮助(&H)"};
        QTest::newRow("PopBaseInf") << "PopBaseInf"
                                    << QStringList{"toolBaseinf=项目基本信息(&B)", "toolWLH=往来户设置(&C)",
                                                   "toolBank=银行设置(&B)", "-", "toolImport=导入明细表(&I)..."};
        QTest::newRow("PopEdit") << "PopEdit"
                                 << QStringList{"toolUndo=撤消(&U)", "toolCut=剪切(&T)", "toolCopy=复制(&C)",
                                                "toolPaste=粘贴(&P)", "-", "toolClear=清除(&A)", "toolSelectAll=全选(&L)",
                                                "toolSpreadColRow=行列操作"};
        // Tool195 here and Tool194 in PopFileNoOpen are the two entries that open PopMRU.
        // recentFilesEntryFollowsTheList checks that both follow the stored list.
        QTest::newRow("PopFile") << "PopFile"
                                 << QStringList{"mi新建帐套(N)=新建帐套(&N)", "mi结转下年帐套(J)=结转下年帐套(&J)…",
                                                "mi打开帐套(O)=打开帐套(&O)..", "Tool195=最近使用", "-", "toolSave=保存(&S)", "toolSaveAs=另存为(&A)...",
                                                "-", "mi关闭表=关闭", "toolCloseAll=全部关闭(&E)", "-",
                                                "toolPrint=打印(&P)...", "toolPrintPreview=打印预览(&V)",
                                                "toolExportPdf=导出PDF(&D)...", "-", "toolExit=退出(&X)"};
        QTest::newRow("PopFileNoOpen") << "PopFileNoOpen"
                                       << QStringList{"mi新建帐套(N)=新建帐套(&N)", "mi结转下年帐套(J)=结转下年帐套(&J)…",
                                                      "mi打开帐套(O)=打开帐套(&O)..", "-",
                                                      "Tool194=最近使用", "toolExit=退出(&X)"};
        QTest::newRow("PopHelp") << "PopHelp"
                                 << QStringList{"toolTavoHelp=Tavo帮助(&H)", "-",
                                                "toolAboutTAVO=关于 Tavo审计函证系统(&A)"};
        // Tool names such as toolBaseinf and toolWLInput recur from PopBaseInf and popAudit with
        // shorter captions. Names are not unique across bands, so these checks look tools up
        // through their band.
        QTest::newRow("QuickPanel") << "QuickPanel"
                                    << QStringList{"toolBaseinf=基本信息", "toolWLH=往来户设置", "toolBank=银行设置",
                                                   "toolWLInput=往来明细", "toolBankInputSaving=银行存款明细",
                                                   "toolBankInputLoan=银行借款明细", "toolBankInputOther=银行其他事项",
                                                   "toolWLPrintLetter=往来函证打印",
                                                   "toolBankPrintLetter=银行函证打印"};
        QTest::newRow("Userbar1") << "Userbar1"
                                  << QStringList{"toolHome=首页", "-", "toolLabelWindow=窗口:", "toolWinList=WindowList"};
        QTest::newRow("popAudit") << "popAudit"
                                  << QStringList{"toolWLInput=往来明细表(&W)", "toolWLPrintLetter=往来函证打印(&L)", "-",
                                                 "toolBankInputSaving=银行存款明细表(&B)",
                                                 "toolBankInputLoan=银行借款明细表(&O)",
                                                 "toolBankInputOther=银行其他事项",
                                                 "toolBankPrintLetter=银行函证打印(&R)", "-",
                                                 "toolWLHBack=往来函证回函情况表", "toolBankBack=银行回函情况表"};
        QTest::newRow("PopSelectCheck") << "PopSelectCheck"
                                        << QStringList{"toolSelectCheck=全部选择(&A)", "toolUnselectCheck=反向选择(&D)"};
        QTest::newRow("PopColRow") << "PopColRow"
                                   << QStringList{"toolInsertRow=插入行", "toolDeleteRow=删除行", "-",
                                                  "toolInsertCol=插入列", "toolDeleteCol=删除列"};
        // Captions are compared verbatim, trailing spaces included, as in 斜体 and 中间对齐, and the
        // embedded shortcut text in 左对齐.
        QTest::newRow("barFormat") << "barFormat"
                                   << QStringList{"miFoFontName=字体名称", "miFoFontSize=字体大小", "miFoBold=粗体",
                                                  "miFoItalic=斜体 ", "miFoUnderline=下划线", "-",
                                                  "miFoLeft=左对齐  CTRL+L", "miFoCenter=中间对齐 ", "miFoRight=右对齐",
                                                  "miFoTop=顶端对齐", "miFoMiddle=居中对齐", "miFoBottom=底部对齐", "-",
                                                  "边框(B)=边框(&B)", "miFoCenterAcross=合并", "toolSpreadColRow=行列"};
        QTest::newRow("PopEditRecord") << "PopEditRecord" << QStringList{"toolInsertRow=插入行", "toolDeleteRow=删除行"};
        QTest::newRow("Borders") << "Borders"
                                 << QStringList{"miBorderNone=无边框", "miBorderOutside=外部边框", "miBorderAll=所有边框"};
    }
    // The encoding has to match toolsOfTheLayout_data exactly. Only the tool's kind decides which
    // form is appended.
    void toolsOfTheLayout()
    {
        QFETCH(QString, band);
        QFETCH(QStringList, tools);
        frmMain *main = startMain();
        QStringList actual;
        for (BarTool *t : main->AB()->band(band)->tools()) {
            if (t->kind() == BarTool::Kind::Separator)
                actual << "-";
            else if (t->kind() == BarTool::Kind::Panel)
                actual << t->name();
            else
                actual << t->name() + "=" + t->caption();
        }
        QCOMPARE(actual, tools);
    }

    // Each row names a tool within a band, the band its sub-menu opens (empty for none), and its
    // hover hint. The same tool name can carry different hints in different bands, as toolSave and
    // toolSpreadColRow show.
    void subMenusAndHints_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("subBand");
        QTest::addColumn<QString>("hover"); // what the status bar shows while the pointer rests on it
        QTest::newRow("new on tool bar") << "barStandard" << "mi新建帐套(N)" << "" << "新建帐套";
        QTest::newRow("save on tool bar") << "barStandard" << "toolSave" << "" << "保存当前工作修改过的内容";
        QTest::newRow("save in file menu") << "PopFile" << "toolSave" << "" << "保存(S)";
        QTest::newRow("carry forward in file menu") << "PopFile" << "mi结转下年帐套(J)" << "" << "用上年帐套建立下年帐套";
        QTest::newRow("exit on tool bar") << "barStandard" << "toolExit" << "" << "退出系统";
        QTest::newRow("close all") << "PopFile" << "toolCloseAll" << "" << "关闭所有打开的表格和帐套数据库";
        QTest::newRow("recent files") << "PopFile" << "Tool195" << "PopMRU" << "最近使用";
        QTest::newRow("recent files, short menu") << "PopFileNoOpen" << "Tool194" << "PopMRU" << "最近使用";
        QTest::newRow("undo") << "PopEdit" << "toolUndo" << "" << "撤消(U)";
        QTest::newRow("rows and columns in edit menu") << "PopEdit" << "toolSpreadColRow" << "PopColRow" << "行列操作";
        QTest::newRow("rows and columns on format bar") << "barFormat" << "toolSpreadColRow" << "PopColRow"
                                                        << "插入、删除行和列";
        QTest::newRow("font name") << "barFormat" << "miFoFontName" << "" << "设置字体名称";
        QTest::newRow("font size") << "barFormat" << "miFoFontSize" << "" << "为当前区域选择字体大小";
        QTest::newRow("centre") << "barFormat" << "miFoCenter" << "" << "让当前段中心对齐";
        QTest::newRow("borders") << "barFormat" << "边框(B)" << "Borders" << "给所选单元格或区域添加边框";
        QTest::newRow("top") << "barFormat" << "miFoTop" << "" << "顶端对齐";
        QTest::newRow("window menu") << "mnuMenuBar" << "mi窗口(W)" << "mi窗口(W)" << "窗口";
        QTest::newRow("file menu") << "mnuMenuBar" << "toolFile" << "PopFile" << "文件(F)";
        QTest::newRow("short file menu") << "mnuMenuBar" << "toolFileNoOpen" << "PopFileNoOpen" << "文件(F)";
        QTest::newRow("audit menu") << "mnuMenuBar" << "toolAudit" << "popAudit" << "函证(A)";
        QTest::newRow("about") << "PopHelp" << "toolAboutTAVO" << "" << "显示Tavo审计查证系统的版权版本信息";
        QTest::newRow("home") << "Userbar1" << "toolHome" << "" << "显示Tavo查证起始页";
        QTest::newRow("no border") << "Borders" << "miBorderNone" << "" << "无边框";
    }
    void subMenusAndHints()
    {
        QFETCH(QString, band);
        QFETCH(QString, tool);
        QFETCH(QString, subBand);
        QFETCH(QString, hover);
        frmMain *main = startMain();
        BarTool *t = main->AB()->band(band)->tool(tool);
        // A null tool would crash the lines below, so its presence is checked first.
        QVERIFY(t);
        // subBand is the name of the band the tool opens, and it is empty for a plain command.
        QCOMPARE(t->subBand(), subBand);
        if (!subBand.isEmpty()) // the Qt side opens the same menu as the band
            QCOMPARE(t->action()->menu(), main->AB()->band(subBand)->menu());
        QCOMPARE(t->hoverText(), hover);

        // The hover signals are emitted directly to test the wiring without a real pointer.
        // Hovering writes the hint to the Msg panel, and leaving restores 就绪.
        emit main->AB()->toolHovered(t);
        QCOMPARE(statusText(main, "Msg"), hover);
        emit main->AB()->toolLeft(t);
        QCOMPARE(statusText(main, "Msg"), QString("就绪"));
    }

    // The pointer on a tool-bar button or a menu entry writes its hint.
    void hoverThroughTheWidgets()
    {
        frmMain *main = startMain();
        BarBand *standard = main->AB()->band("barStandard");
        // widgetForAction returns the button the tool bar built for the action. It is null if the
        // action is not on that tool bar, hence the QVERIFY.
        QWidget *button = standard->toolBar()->widgetForAction(standard->tool("toolPrint")->action());
        QVERIFY(button);
        // Synthetic Enter and Leave events on the button stand in for the pointer. The hint shown,
        // 打印, differs from the tool's caption 打印(&P)....
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(button, &enter);
        QCOMPARE(statusText(main, "Msg"), QString("打印"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QCOMPARE(statusText(main, "Msg"), QString("就绪"));

        BarBand *help = main->AB()->band("PopHelp");
        // Menu entries report hover through QMenu::hovered instead of enter events. Closing the
        // menu, signalled by aboutToHide, is what restores the idle text.
        emit help->menu()->hovered(help->tool("toolTavoHelp")->action());
        QCOMPARE(statusText(main, "Msg"), QString("显示Tavo帮助"));
        emit help->menu()->aboutToHide();
        QCOMPARE(statusText(main, "Msg"), QString("就绪"));
    }

    // In every closed row the panels show fixed texts, even when the second closed row leaves a
    // year and client in the globals. In the open rows Date appends 年度 to the year, even for 0,
    // and CurrentDB shows the client name, even when it is empty.
    void refreshUI_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("currentDB");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("menuBar");
        QTest::addColumn<bool>("quickPanel");
        // Opening a set adds the edit, basic-information and audit menus between the file and
        // window menus.
        const QStringList closedMenus{"文件(&F)", "窗口(&W)", "帮助(&H)"};
        const QStringList openMenus{"文件(&F)", "编辑(&E)", "基本信息(&B)", "函证(&A)", "窗口(&W)", "帮助(&H)"};
        QTest::newRow("closed") << false << 0 << "" << "会计年度" << "未打开帐套" << "您尚未登录系统." << closedMenus
                                << false;
        QTest::newRow("closed, globals kept from before") << false << 2003 << "甲公司" << "会计年度" << "未打开帐套"
                                                          << "您尚未登录系统." << closedMenus << false;
        QTest::newRow("open 2003") << true << 2003 << "上海甲有限公司" << "2003年度" << "上海甲有限公司" << "就绪"
                                   << openMenus << true;
        QTest::newRow("open without year") << true << 0 << "乙公司" << "0年度" << "乙公司" << "就绪" << openMenus << true;
        QTest::newRow("open without name") << true << 2024 << "" << "2024年度" << "" << "就绪" << openMenus << true;
    }
    void refreshUI()
    {
        QFETCH(bool, open);
        QFETCH(int, year);
        QFETCH(QString, client);
        QFETCH(QString, date);
        QFETCH(QString, currentDB);
        QFETCH(QString, message);
        QFETCH(QStringList, menuBar);
        QFETCH(bool, quickPanel);
        frmMain *main = startMain();
        // The visibility checks below need a shown window, because isVisible is false for widgets
        // whose window is hidden.
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // Something to be removed from the recent-file menu.
        main->AB()->band("PopMRU")->addTool(10001, "MRU1")->setTag("/old.cfz");

        // The guard keeps the account set open until the test ends. In the closed case the globals
        // are set by hand to mimic values left over from before.
        std::unique_ptr<AccountSetOpenGuard> openSet;
        if (open)
            openSet = std::make_unique<AccountSetOpenGuard>(year, client);
        else {
            gBusinessYear = year;
            gClientName = client;
        }
        // A single refresh must apply every check below. Settings were cleared in init, so the
        // stored recent-file list is empty, and the entry added by hand must vanish from both the
        // band and its QMenu.
        main->RefreshUI();

        QCOMPARE(statusText(main, "Date"), date);
        QCOMPARE(statusText(main, "CurrentDB"), currentDB);
        QCOMPARE(statusText(main, "Msg"), message);
        // The Date panel's caption in the model and the QLabel actually drawn must carry the same
        // text.
        QCOMPARE(main->AB()->band("barStatus")->tool("Date")->label()->text(), date);
        QCOMPARE(visibleMenuBarCaptions(main), menuBar);
        QCOMPARE(main->AB()->band("QuickPanel")->isVisible(), quickPanel);
        // The band's own flag and the dock widget's visibility are checked separately, so they
        // cannot drift apart.
        QCOMPARE(main->AB()->band("QuickPanel")->dock()->isVisible(), quickPanel);
        QVERIFY(main->AB()->band("PopMRU")->tools().isEmpty());
        QVERIFY(main->AB()->band("PopMRU")->menu()->actions().isEmpty());
        // The standard tool bar does not change with the state.
        QVERIFY(main->AB()->band("barStandard")->toolBar()->isVisible());
        for (BarTool *t : main->AB()->band("barStandard")->tools())
            QVERIFY(t->isVisible());

        keepPicture(main, open ? "main-open" : "main-closed");
        // cleanup does not touch these globals, so they are reset here. A failing QCOMPARE returns
        // from the test early, so these lines run only when every check has passed.
        gBusinessYear = 0;
        gClientName.clear();
    }

    // The keys a user of any office program presses, sent to the widget that
    // has the focus: each does its work on the first press.
    void keysOfTheMainWindow_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<QString>("expected"); // the band whose menu pops up, or the operation noted
        QTest::newRow("Alt+F, closed") << false << QKeyCombination(Qt::AltModifier, Qt::Key_F) << "PopFileNoOpen";
        QTest::newRow("Alt+F, open") << true << QKeyCombination(Qt::AltModifier, Qt::Key_F) << "PopFile";
        QTest::newRow("Alt+E, open") << true << QKeyCombination(Qt::AltModifier, Qt::Key_E) << "PopEdit";
        QTest::newRow("Alt+H, closed") << false << QKeyCombination(Qt::AltModifier, Qt::Key_H) << "PopHelp";
        // A row whose expected value names no band is matched against the calls the recording
        // application logs, such as SaveDocument or ExecuteCmd:Print.
        QTest::newRow("Ctrl+S saves") << true << QKeyCombination(Qt::ControlModifier, Qt::Key_S) << "SaveDocument";
        QTest::newRow("Ctrl+P prints") << true << QKeyCombination(Qt::ControlModifier, Qt::Key_P)
                                       << "ExecuteCmd:Print";
        QTest::newRow("F1, closed") << false << QKeyCombination(Qt::Key_F1) << "ShowHelp";
        QTest::newRow("F1, open") << true << QKeyCombination(Qt::Key_F1) << "ShowHelp";
    }
    void keysOfTheMainWindow()
    {
        QFETCH(bool, open);
        QFETCH(QKeyCombination, keys);
        QFETCH(QString, expected);
        frmMain *main = startMain();
        std::unique_ptr<AccountSetOpenGuard> openSet;
        if (open)
            openSet = std::make_unique<AccountSetOpenGuard>(2024, QStringLiteral("甲公司"));
        main->RefreshUI();
        // The child is created in both cases. When the set is closed it is never added to the
        // window, so the test deletes it at the end; when open it is passed to addChild and not
        // deleted here.
        auto *child = new TestChild(QStringLiteral("子窗口"));
        if (open) {
            main->addChild(child);
            child->show();
        }
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        // Focusing the child's editor sends the key press from inside a child window, so the
        // shortcut must reach the main window from there.
        if (open)
            child->editor->setFocus();
        // Falls back to the main window when no widget has the focus.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : main;
        // Calls logged during start-up and refresh are dropped, so only what the key press caused
        // is counted.
        app->calls.clear();
        QTest::keyClick(focus, keys.key(), keys.keyboardModifiers());
        // band(expected) returns null for operation names, and that choice picks the branch. For a
        // band, its menu must become the active pop-up, and Escape then closes it.
        if (BarBand *band = main->AB()->band(expected)) {
            QTRY_COMPARE(QApplication::activePopupWidget(), band->menu());
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        } else {
            // filter counts log entries containing the text. Exactly one entry shows that a single
            // press did the work once, not twice and not zero times.
            QCOMPARE(app->calls.filter(expected).size(), 1);
        }
        if (!open)
            delete child;
    }

    // Alt+F opens the 文件 menu of the state the window is in, on the first
    // press, however often the state changes and the key is pressed.
    void altFOpensTheFileMenuAtOnce()
    {
        frmMain *main = startMain();
        main->RefreshUI();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        std::unique_ptr<AccountSetOpenGuard> openSet;
        // The sequence repeats each state and switches both ways, including a close after three
        // opens, so any menu left over from an earlier state would show up on a later press.
        for (const bool open : {false, false, true, true, true, false, true}) {
            // The guard is created only on a change from closed to open and reset on a change
            // back, so consecutive true entries keep one open set.
            if (open && !openSet)
                openSet = std::make_unique<AccountSetOpenGuard>(2024, QStringLiteral("甲公司"));
            else if (!open)
                openSet.reset();
            main->RefreshUI();
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : main;
            QTest::keyClick(focus, Qt::Key_F, Qt::AltModifier);
            QMenu *expected = main->AB()->band(open ? "PopFile" : "PopFileNoOpen")->menu();
            QTRY_COMPARE(QApplication::activePopupWidget(), expected);
            QTest::keyClick(expected, Qt::Key_Escape);
            // Waits until no pop-up remains, so that each press in the loop starts from a window
            // with no menu open.
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }
    }

    // 最近使用 opens whenever it has entries; while the list is empty it is
    // greyed (an empty sub-menu, once hovered, would never open again).
    void recentFilesEntryFollowsTheList()
    {
        frmMain *main = startMain();
        main->RefreshUI();
        // Gathers the actions of every tool named Tool195 or Tool194, across all bands. The count
        // of two below means one opener exists in each file menu.
        const auto openers = [main] {
            QList<QAction *> out;
            for (const char *name : {"Tool195", "Tool194"})
                for (BarTool *t : main->AB()->tools(QString::fromLatin1(name)))
                    out << t->action();
            return out;
        };
        QCOMPARE(openers().size(), 2);
        for (QAction *a : openers())
            QVERIFY(!a->isEnabled());

        // Settings were cleared, so Load starts from an empty list. One added and saved file is
        // enough for the next RefreshUI to enable both openers and build a single PopMRU entry.
        cMRUFileList mru;
        mru.setMaxFileCount(8);
        mru.Load();
        mru.AddFile(QStringLiteral("/账套/甲.cfz"));
        mru.Save();
        main->RefreshUI();
        for (QAction *a : openers())
            QVERIFY(a->isEnabled());
        QCOMPARE(main->AB()->band("PopMRU")->menu()->actions().size(), 1);
    }

    // The window menu lists the windows under a plain line, with no English
    // word as a heading.
    void windowMenuHasNoEnglishHeading()
    {
        frmMain *main = startMain();
        AccountSetOpenGuard openSet(2024, QStringLiteral("甲公司"));
        main->RefreshUI();
        main->addChild(new TestChild(QStringLiteral("往来明细")));
        QMenu *menu = main->AB()->band("mi窗口(W)")->menu();
        // Emitting aboutToShow runs the menu's fill-in step without opening a pop-up.
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction *a : menu->actions())
            if (a->isVisible())
                texts << a->text();
        // On failure, the message lists the joined captions that were found.
        QVERIFY2(!texts.join(u'|').contains(QStringLiteral("WindowList")), qPrintable(texts.join(u'|')));
        // The first child window is listed with the mnemonic &1 followed by a space and its title.
        QVERIFY(texts.contains(QStringLiteral("&1 往来明细")));
    }

    void startUpShowsTheClosedState()
    {
        // Only StartUp has run and the test never calls RefreshUI, yet the closed texts, the empty
        // recent-file menu, the hidden format bar and the shown standard bar must already be in
        // place.
        frmMain *main = startMain();
        QVERIFY(main->isVisible());
        QCOMPARE(statusText(main, "Msg"), QString("您尚未登录系统."));
        QCOMPARE(statusText(main, "CurrentDB"), QString("未打开帐套"));
        QCOMPARE(statusText(main, "Date"), QString("会计年度"));
        QVERIFY(main->AB()->band("PopMRU")->tools().isEmpty());
        QVERIFY(!main->AB()->band("barFormat")->isVisible());
        QVERIFY(!main->AB()->band("barFormat")->toolBar()->isVisible());
        QVERIFY(main->AB()->band("barStandard")->toolBar()->isVisible());
    }

    // An empty text falls back to 就绪, but a single space is shown as it is. The fallback therefore
    // tests for emptiness, not for blank text.
    void setMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << "正在压缩数据...." << "正在压缩数据....";
        QTest::newRow("empty") << "" << "就绪";
        QTest::newRow("blank") << " " << " ";
    }
    void setMessage()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        frmMain *main = startMain();
        main->SetMessage(text);
        QCOMPARE(statusText(main, "Msg"), shown);
        QCOMPARE(main->AB()->band("barStatus")->tool("Msg")->label()->text(), shown);
    }

    // A message is drawn at once, before a long operation that follows; the
    // return to "就绪" waits for the next turn of the event loop.
    void setMessageDrawsAtOnce()
    {
        frmMain *main = startMain();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // Lets the paints from showing the window finish first, so the counter sees only paints
        // caused by SetMessage.
        QCoreApplication::processEvents();
        QLabel *msg = main->AB()->band("barStatus")->tool("Msg")->label();
        // Counts paint events that reach the label without consuming them. Returning false lets
        // every paint proceed.
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } counter;
        msg->installEventFilter(&counter);
        main->SetMessage("正在压缩数据....");
        // At least one paint has happened by the time SetMessage returns, so a non-empty message
        // is drawn synchronously.
        QVERIFY(counter.paints > 0);
        counter.paints = 0;
        main->SetMessage("");
        // Right after the empty message nothing has been painted yet. QTRY_VERIFY then spins the
        // event loop until the deferred repaint of 就绪 arrives.
        QCOMPARE(counter.paints, 0);
        QTRY_VERIFY(counter.paints > 0);
        QCOMPARE(msg->text(), QString("就绪"));
    }

    // Before the bar's own customisation menu opens, two of its entries go.
    void customisationMenuLosesTwoEntries()
    {
        frmMain *main = startMain();
        // Each tool's caption equals its name. Only the band named SysCustomize loses the two
        // numeric-named entries when its menu is about to show, and the same name in the band
        // Other survives.
        BarBand *custom = main->AB()->addBand("SysCustomize", "", BarBand::Kind::Popup);
        for (const char *key : {"-2147467260", "keep", "-2147483648"})
            custom->addTool(0, key)->setCaption(key);
        BarBand *other = main->AB()->addBand("Other", "", BarBand::Kind::Popup);
        other->addTool(0, "-2147467260");
        emit custom->menu()->aboutToShow();
        emit other->menu()->aboutToShow();
        QCOMPARE(custom->tools().size(), 1);
        QCOMPARE(custom->tools().at(0)->name(), QString("keep"));
        // The removal reaches the QMenu as well as the band's tool list, so one action remains.
        QCOMPARE(custom->menu()->actions().size(), 1);
        QCOMPARE(other->tools().size(), 1);
    }

    // Child windows show pop-up bands as context menus and switch the format bar.
    void barServicesForChildWindows()
    {
        frmMain *main = startMain();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QMenu *edit = main->AB()->band("PopEdit")->menu();
        // popupBand takes a band name and a point in global coordinates, which is why the
        // window-relative points are mapped first.
        main->popupBand("PopEdit", main->mapToGlobal(QPoint(50, 80)));
        QTRY_VERIFY(edit->isVisible());
        keepPicture(edit, "popup-edit");
        edit->hide();
        main->popupBand("PopSelectCheck", main->mapToGlobal(QPoint(60, 90)));
        QTRY_VERIFY(main->AB()->band("PopSelectCheck")->menu()->isVisible());
        main->AB()->band("PopSelectCheck")->menu()->hide();
        main->popupBand("NoSuchBand", QPoint()); // nothing happens

        // True only if every toolSpreadColRow tool is visible both as a tool and as a Qt action.
        // It is also true when no such tool exists, which is why the count of two is checked
        // first.
        auto spreadColRowShown = [&] {
            for (BarTool *t : main->AB()->tools("toolSpreadColRow"))
                if (!t->isVisible() || !t->action()->isVisible())
                    return false;
            return true;
        };
        QCOMPARE(main->AB()->tools("toolSpreadColRow").size(), 2);
        QVERIFY(!spreadColRowShown());
        // Showing the format bar also shows both row-and-column tools, the one on barFormat and
        // the one in PopEdit.
        main->ShowFormatBar(true);
        QVERIFY(main->AB()->band("barFormat")->toolBar()->isVisible());
        QVERIFY(spreadColRowShown());
        keepPicture(main, "main-format-bar");
        main->popupBand("PopEdit", main->mapToGlobal(QPoint(50, 80)));
        QTRY_VERIFY(edit->isVisible());
        keepPicture(edit, "popup-edit-rows-columns");
        edit->hide();
        main->ShowFormatBar(false);
        QVERIFY(!main->AB()->band("barFormat")->toolBar()->isVisible());
        // After hiding, only tool visibility is checked, not the actions.
        for (BarTool *t : main->AB()->tools("toolSpreadColRow"))
            QVERIFY(!t->isVisible());
    }

    // Tools added at run time (the recent files) carry an id, a name and a tag.
    void addAndRemoveTools()
    {
        frmMain *main = startMain();
        BarBand *mru = main->AB()->band("PopMRU");
        // addTool takes an id and a name. The caption becomes the menu text, while the tag is kept
        // apart and read back through AB()->tool, which finds a tool by name across all bands.
        BarTool *first = mru->addTool(10001, "MRU1");
        first->setCaption("&1)  D:\\work\\a.cfz");
        first->setTag("D:\\work\\a.cfz");
        BarTool *second = mru->addTool(10002, "MRU2");
        second->setCaption("&2)  /home/x.cfz");
        QCOMPARE(mru->tools().size(), 2);
        QCOMPARE(mru->tool("MRU1")->id(), 10001);
        QCOMPARE(mru->menu()->actions().size(), 2);
        QCOMPARE(mru->menu()->actions().at(0)->text(), QString("&1)  D:\\work\\a.cfz"));
        QCOMPARE(main->AB()->tool("MRU1")->tag(), QString("D:\\work\\a.cfz"));

        // Triggering a recent-file entry opens its tag, not its caption: the log shows DoOpenDB
        // with the path passed to setTag, and holds nothing else.
        first->action()->trigger();
        QCOMPARE(app->calls, QStringList{"DoOpenDB:D:\\work\\a.cfz"});

        mru->removeTool(first);
        QCOMPARE(mru->tools().size(), 1);
        QCOMPARE(mru->menu()->actions().size(), 1);
        // removeAllTools empties the QMenu too and unregisters the names, so a global lookup of
        // MRU2 afterwards returns null.
        mru->removeAllTools();
        QVERIFY(mru->menu()->actions().isEmpty());
        QVERIFY(!main->AB()->tool("MRU2"));
    }

    // --- Placement ---------------------------------------------------------

    void restorePlacement_data()
    {
        QTest::addColumn<QStringList>("stored"); // key=value
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QRect>("geometry");      // pixels at 96 dpi; null = where a new window goes
        QTest::newRow("nothing stored") << QStringList() << false << QRect();
        // Values are in twips at 15 per pixel: Left 1500 / 15 = 100, Top 1800 / 15 = 120, Width
        // 9600 / 15 = 640 and Height 7200 / 15 = 480.
        QTest::newRow("normal") << QStringList{"State=0", "Left=1500", "Top=1800", "Width=9600", "Height=7200"} << false
                                << QRect(100, 120, 640, 480);
        QTest::newRow("no state") << QStringList{"Left=1500", "Top=1800", "Width=9600", "Height=7200"} << false
                                  << QRect(100, 120, 640, 480);
        // A fractional 1500.4 twips still lands on pixel 100, so decimals are accepted rather than
        // rejected as not a number.
        QTest::newRow("decimals") << QStringList{"State=0", "Left=1500.4", "Top=1800", "Width=9600", "Height=7200"}
                                  << false << QRect(100, 120, 640, 480);
        // State 1 gives a normal window, not a minimised one. Only State 2 maximises, and a State
        // that is not a number also leaves the window normal.
        QTest::newRow("ended minimised") << QStringList{"State=1", "Left=1500", "Top=1800", "Width=9600", "Height=7200"}
                                         << false << QRect(100, 120, 640, 480);
        QTest::newRow("maximised") << QStringList{"State=2", "Left=1500", "Top=1800", "Width=9600", "Height=7200"}
                                   << true << QRect(100, 120, 640, 480);
        QTest::newRow("state not a number") << QStringList{"State=max", "Left=1500", "Top=1800", "Width=9600",
                                                           "Height=7200"}
                                            << false << QRect(100, 120, 640, 480);
    }
    void restorePlacement()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, maximised);
        QFETCH(QRect, geometry);
        {
            // Scoped so that the QSettings object is destroyed and its values written before the
            // application reads them.
            QSettings settings;
            for (const QString &kv : stored)
                settings.setValue("Windows/" + kv.section('=', 0, 0), kv.section('=', 1));
        }
        // StartUp is never called here, so the stored placement must already be applied once the
        // application exists.
        app = std::make_unique<RecordingApplication>();
        frmMain *main = app->mainWindow();
        // The expected pixels assume 96 dpi, and this check makes the 15-twips-per-pixel
        // conversion hold.
        QCOMPARE(main->logicalDpiX(), 96);
        QCOMPARE(bool(main->windowState() & Qt::WindowMaximized), maximised);
        // A maximised window is compared by its normal geometry, the rectangle it returns to.
        const QRect normal = maximised ? main->normalGeometry() : main->geometry();
        if (geometry.isNull()) {
            // A new window: centred on the screen, three quarters of its size.
            const QRect avail = main->screen()->availableGeometry();
            // For example, an available area of 1920×1040 gives a window of 1440×780, centred on
            // that area.
            QCOMPARE(normal.size(), QSize(avail.width() * 3 / 4, avail.height() * 3 / 4));
            QCOMPARE(normal.center(), avail.center());
        } else {
            QCOMPARE(normal, geometry);
        }
    }

    // A value that is not a number counts as absent: that value stays as it was.
    void nonNumberKeepsCurrentValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Left") << "Left";
        QTest::newRow("Top") << "Top";
        QTest::newRow("Width") << "Width";
        QTest::newRow("Height") << "Height";
    }
    void nonNumberKeepsCurrentValue()
    {
        QFETCH(QString, key);
        // The geometry of a window built with no stored values, used as the expected fallback for
        // the one bad key.
        QRect fresh;
        {
            // This first application is destroyed at the end of its block, before the settings
            // below are written.
            RecordingApplication plain;
            fresh = plain.mainWindow()->geometry();
        }
        {
            QSettings settings;
            settings.beginGroup("Windows");
            settings.setValue("State", "0");
            settings.setValue("Left", "1500");
            settings.setValue("Top", "1800");
            settings.setValue("Width", "9600");
            settings.setValue("Height", "7200");
            // Overwrites one of the four rectangle keys. The other three still convert to 100,
            // 120, 640 and 480.
            settings.setValue(key, "不是数字");
        }
        app = std::make_unique<RecordingApplication>();
        const QRect g = app->mainWindow()->geometry();
        QCOMPARE(g.x(), key == "Left" ? fresh.x() : 100);
        QCOMPARE(g.y(), key == "Top" ? fresh.y() : 120);
        QCOMPARE(g.width(), key == "Width" ? fresh.width() : 640);
        QCOMPARE(g.height(), key == "Height" ? fresh.height() : 480);
    }

    void placementRoundTrip_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << QRect(30, 40, 700, 500) << false;
        QTest::newRow("another place") << QRect(12, 16, 500, 320) << false;
        QTest::newRow("maximised") << QRect(50, 60, 600, 400) << true;
    }
    void placementRoundTrip()
    {
        QFETCH(QRect, geometry);
        QFETCH(bool, maximised);
        QRect outer;
        {
            // First run: place the window, show it and close it, which must leave the placement in
            // the settings.
            RecordingApplication first;
            frmMain *main = first.mainWindow();
            main->setGeometry(geometry);
            if (maximised)
                main->setWindowState(Qt::WindowMaximized);
            main->show();
            QVERIFY(QTest::qWaitForWindowExposed(main));
            // Frame margins are known only once the window is exposed. outer is the frame
            // rectangle, taken from the normal geometry when the window is maximised.
            const QMargins frame = main->windowHandle()->frameMargins();
            outer = maximised ? main->normalGeometry().marginsAdded(frame) : main->frameGeometry();
            QCOMPARE(outer, geometry.marginsAdded(frame));
            // The window must accept being closed, and by the end of this block the placement must
            // be stored.
            QVERIFY(main->close());
        }
        {
            QSettings settings;
            settings.beginGroup("Windows");
            QCOMPARE(settings.value("State").toString(), QString(maximised ? "2" : "0"));
            // The outer rectangle in twips (15 per pixel at 96 dpi), the normal
            // one also when the window ended maximised.
            QCOMPARE(settings.value("Left").toString(), QString::number(outer.x() * 15));
            // For example, a geometry of 30,40 700×500 with a 30-pixel top frame and no other
            // margins gives an outer rectangle of 30,10 700×530, stored as 450, 150, 10500 and
            // 7950.
            QCOMPARE(settings.value("Top").toString(), QString::number(outer.y() * 15));
            QCOMPARE(settings.value("Width").toString(), QString::number(outer.width() * 15));
            QCOMPARE(settings.value("Height").toString(), QString::number(outer.height() * 15));
        }
        // Second run: a new application reads back what the first one stored.
        RecordingApplication second;
        frmMain *main = second.mainWindow();
        QCOMPARE(bool(main->windowState() & Qt::WindowMaximized), maximised);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        if (maximised) {
            // When maximised, only the top-left of the normal geometry is compared, against the
            // stored outer rectangle's top-left.
            QCOMPARE(main->normalGeometry().topLeft(), outer.topLeft());
        } else {
            // Same place and size as before, the frame not counted twice.
            QTRY_COMPARE(main->geometry(), geometry);
            QCOMPARE(main->frameGeometry(), outer);
        }
    }

    // Keys are written in the order Left, Top, Height, Width, State as text.
    void placementValuesAreText()
    {
        WindowPlacement p;
        p.state = WindowPlacement::Normal;
        p.left = 1500;
        p.top = -300;
        // A fractional width must be written as 12345.5, neither rounded nor truncated.
        p.width = 12345.5;
        p.height = 7200;
        p.save();
        QSettings settings;
        settings.beginGroup("Windows");
        QCOMPARE(settings.value("Left").toString(), QString("1500"));
        QCOMPARE(settings.value("Top").toString(), QString("-300"));
        QCOMPARE(settings.value("Width").toString(), QString("12345.5"));
        QCOMPARE(settings.value("State").toString(), QString("0"));
        // top and width are dereferenced, so load must return values for them after a save, and a
        // negative or fractional number must survive the trip through text.
        const WindowPlacement back = WindowPlacement::load();
        QCOMPARE(*back.top, -300.0);
        QCOMPARE(*back.width, 12345.5);
    }
};

// Expands to the test entry point for this class. The moc include supplies the meta-object code
// that Q_OBJECT needs for a class declared in a .cpp file.
TAVO_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
