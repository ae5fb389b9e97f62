// A cell still being typed in when its window goes away, by every way a user
// closes it: its close box, 文件 > 关闭, 全部关闭, 退出, the main window's
// close box, a recent file and another account set opened from the dialog. The typing counts as a change:
// the closing question is asked, Yes writes it into the account set, No
// leaves the file as it was, Cancel keeps the window with the typing.

#include "base/AppPaths.h"
#include "base/BarBand.h"
#include "base/BarLayer.h"
#include "base/BarTool.h"
#include "data/frmBankLoadInput.h"
#include "data/frmRSEdit.h"
#include "data/frmWLInput.h"
#include "data/RecordGridBankWindow.h"
#include "RecordGridFixture.h"
#include "replies/ControlSheetLayout.h"
#include "replies/frmWLBack.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>

namespace {

// The text typed into the cell. The Yes rows expect it in the file, and the Cancel rows expect it
// still in the cell.
const QString Typed = QStringLiteral("Acme Ltd");
// Only 全部关闭 and 退出 show this question, before the editor's own. The script answers it with Ok.
const QString CloseAllQuestion = QStringLiteral("是否确认关闭所有窗口和帐套？");
// This is the counterparty editor's closing question. For the other five ways it is the only
// dialog shown.
const QString EditorQuestion = QStringLiteral("往来户信息:已经改变,保存修改吗?");

// The first field of the first row of a query on an account-set file, read
// with SQLite itself, apart from the program's connection.
QString readFile(const QString &path, const QString &sql)
{
    // A separate read-only connection shows what the file holds on disk, not what the program's
    // connection might still be holding.
    sqlite3 *db = nullptr;
    // This text is kept only when the file cannot be opened. If a query gives no row or fails, the
    // "<error: …>" text replaces it, so a failed comparison still prints something readable.
    QString out = QStringLiteral("<no row>");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        else
            out = QStringLiteral("<error: %1>").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        // SQLite allows finalizing a null statement, so this runs whether or not prepare
        // succeeded.
        sqlite3_finalize(st);
    }
    // Runs even when opening failed, because sqlite3_open_v2 can hand back a handle together with
    // an error.
    sqlite3_close(db);
    return out;
}

// Opens the editor of a cell with F2 and types into it, without Enter: the
// editor stays open with the text.
bool startTyping(GridView *grid, int col, int row, const QString &text)
{
    // Each later step acts on this cell, so a cell that cannot be made active ends the attempt at
    // once.
    if (!grid->setActiveCell(col, row))
        return false;
    grid->setFocus();
    // The key goes to whatever widget has focus, which is the grid after setFocus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    // If F2 did not put the grid into edit mode, there is no editor to type into.
    if (!grid->editMode())
        return false;
    // Ctrl+A selects the cell's existing text, so the typed text replaces it instead of being
    // appended. The final check needs the editor to hold exactly the text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // True only if three things hold: the grid is still editing, the focus widget is a QLineEdit,
    // and its text matches. No Enter is sent, so the grid itself has not received the value.
    return grid->editMode() && editor && editor->text() == text;
}

// Returns null when no frmRSEdit with that TableFriendName is open. The closing test uses that to
// see that the window has gone.
frmRSEdit *counterpartyEditor(frmMain *main)
{
    return main->findChildWindow<frmRSEdit>(
        [](frmRSEdit *w) { return w->TableFriendName == frmRSEdit::CounterpartyTitle; });
}

} // namespace

// init and cleanup give every test function, and every data row, new temporary program and data
// folders, cleared settings and a new application.
class TestCloseEdits : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> programDir;
    std::unique_ptr<QTemporaryDir> dataDir;
    // Owned here. gApplication points at it from init until cleanup.
    std::unique_ptr<EntryApplication> app;
    QString first;  // the account set being worked in
    QString second; // the one opened next, from the recent files or the dialog

    frmMain *main() const { return app->mainWindow(); }

    // Returns the tool in the PopMRU band whose name starts with MRU and whose tag is the path.
    // Returns null when the path is not among the recent files.
    BarTool *recentTool(const QString &path) const
    {
        for (BarTool *t : main()->AB()->band(QStringLiteral("PopMRU"))->tools())
            if (t->name().startsWith(QStringLiteral("MRU")) && t->tag() == path)
                return t;
        return nullptr;
    }

    // Opens the account sets as the program does, the second one first, so
    // that it is among the recent files while the first one is worked in.
    bool openAccountSets(const QStringList &fixtures)
    {
        // The names are fixed, but dataDir is new for each test, so no earlier file is in the way.
        first = dataDir->filePath(QStringLiteral("甲.cfz"));
        second = dataDir->filePath(QStringLiteral("乙.cfz"));
        // Both files are built from the same fixtures, so the second holds the same rows as the
        // first.
        if (!AccountSetFixture::build(first, fixtures) || !AccountSetFixture::build(second, fixtures))
            return false;
        // The guard scripts every dialog. Any dialog shown while opening makes this return false.
        ScriptedDialogsGuard guard;
        app->DoOpenDB(second);
        app->DoOpenDB(first);
        main()->RefreshUI();
        // Success means the first set is the current database and nothing asked a question.
        return gDatabase && gDatabase->name() == first && guard.dialogs.shown.isEmpty();
    }

private slots:
    void init()
    {
        programDir = std::make_unique<QTemporaryDir>();
        dataDir = std::make_unique<QTemporaryDir>();
        TestSupport::makeProgramFolder(*programDir);
        {
            // The settings object lives in its own scope, so it is cleared and gone before the
            // application is built. Recent files and other settings from an earlier run cannot
            // reach the new application.
            QSettings settings;
            settings.clear();
        }
        app = std::make_unique<EntryApplication>();
        gApplication = app.get();
        main()->resize(1200, 850);
        main()->show();
        // Waiting for the window to be exposed lets focus, key clicks and close events act on a
        // window that is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(main()));
    }

    void cleanup()
    {
        // Leaves edit mode and clears Modified in every grid window still open, for example after
        // Cancel. Destroying the application then meets no unsaved change and no unscripted
        // question.
        if (app) {
            for (QWidget *w : main()->childWindows())
                if (auto *g = dynamic_cast<RecordGridWindow *>(w)) {
                    g->spdData->setEditMode(false);
                    g->Modified = false;
                }
        }
        // The application goes before the database and the folders, because it may still use files
        // inside them.
        app.reset();
        gApplication = nullptr;
        gDatabase.reset();
        AppPaths::setProgramFolderForTesting(QString());
        dataDir.reset();
        programDir.reset();
    }

    // Seven ways times three answers gives 21 rows, each named "way, answer", for example "退出,
    // No".
    void closingWhileTyping_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        const std::pair<const char *, int> answers[] = {
            {"Yes", QMessageBox::Yes}, {"No", QMessageBox::No}, {"Cancel", QMessageBox::Cancel}};
        for (const char *way :
             {"close box", "文件 > 关闭", "全部关闭", "退出", "main window's close box", "recent file", "打开帐套"})
            for (const auto &[name, answer] : answers)
                QTest::addRow("%s, %s", way, name) << QString::fromUtf8(way) << answer;
    }
    void closingWhileTyping()
    {
        QFETCH(QString, way);
        QFETCH(int, answer);
        QVERIFY(openAccountSets({QStringLiteral("engagement")}));
        frmRSEdit *w = counterpartyEditor(main());
        QVERIFY(w);
        main()->activateChild(w);
        QPointer<QWidget> window = w;
        Sheet &sheet = w->spdData->sheet();
        // The row whose column 2 holds 甲公司. Column 1 of that row is the Client key used in the
        // query below.
        const int row = GridUser::rowOf(sheet, 2, QStringLiteral("甲公司"));
        QVERIFY(row > 0);
        const QString key = sheet.cellText(1, row);
        const QString query = QStringLiteral("select ClientName from Client where ClientID = ") + key;

        QVERIFY(startTyping(w->spdData, 2, row, Typed));
        // The typed text lives only in the editor. Each closing path must therefore end the edit
        // itself before it asks.
        QVERIFY(!w->Modified); // nothing has reached the grid yet

        ScriptedDialogsGuard guard;
        // Answers are used in order. For these two ways Ok answers the close-all question first,
        // and the row's answer then goes to the editor's question.
        const bool asksToCloseAll = way == QLatin1String("全部关闭") || way == QLatin1String("退出");
        if (asksToCloseAll)
            guard.dialogs.answers << QMessageBox::Ok;
        guard.dialogs.answers << QMessageBox::StandardButton(answer);
        if (way == QLatin1String("close box")) {
            // Closing the parent widget, the window's frame, is what its close box does.
            w->parentWidget()->close();
        } else if (way == QLatin1String("文件 > 关闭")) {
            main()->AB()->tool(QStringLiteral("mi关闭表"))->action()->trigger();
        } else if (way == QLatin1String("全部关闭")) {
            main()->AB()->tool(QStringLiteral("toolCloseAll"))->action()->trigger();
        } else if (way == QLatin1String("退出")) {
            main()->AB()->tool(QStringLiteral("toolExit"))->action()->trigger();
        } else if (way == QLatin1String("main window's close box")) {
            main()->close();
        } else if (way == QLatin1String("recent file")) {
            BarTool *recent = recentTool(second);
            QVERIFY(recent);
            recent->action()->trigger();
        } else {
            // The open dialog is scripted to return the second file, so opening it replaces the
            // first set.
            guard.dialogs.openAnswers << second;
            main()->AB()->tool(QStringLiteral("mi打开帐套(O)"))->action()->trigger();
        }

        // The texts of all dialogs shown, in the order they appeared.
        QStringList asked;
        for (const ScriptedDialogs::Shown &s : guard.dialogs.shown)
            asked << s.text;
        QCOMPARE(asked, asksToCloseAll ? QStringList({CloseAllQuestion, EditorQuestion}) : QStringList{EditorQuestion});
        // The editor's question, the last one shown, must offer exactly Yes, No and Cancel.
        QCOMPARE(guard.dialogs.shown.constLast().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

        const bool stays = answer == QMessageBox::Cancel;
        // Only Yes writes the typing into the file. No and Cancel both leave the original 甲公司.
        QCOMPARE(readFile(first, query), answer == QMessageBox::Yes ? Typed : QStringLiteral("甲公司"));
        if (stays) {
            // Lets any deferred close or deletion run. The QPointer turns null if the window was
            // destroyed.
            QCoreApplication::processEvents();
            QVERIFY(window);
            QVERIFY(main()->childWindows().contains(w));
            QVERIFY(main()->isVisible());
            // After Cancel the typing has moved from the editor into the cell, and the window
            // counts as changed.
            QCOMPARE(sheet.cellText(2, row), Typed);
            QVERIFY(w->Modified);
            QVERIFY(gDatabase && gDatabase->name() == first);
            // Saved later, the typing reaches the file after all.
            guard.dialogs.shown.clear();
            // Saving later writes the kept typing without asking anything.
            main()->dispatchTool(QStringLiteral("toolSave"));
            QVERIFY(guard.dialogs.shown.isEmpty());
            QCOMPARE(readFile(first, query), Typed);
        } else {
            // A counterparty editor may be open again, for instance in the newly opened set. It
            // must not be this window, though; the pointer is null once the window is deleted.
            QVERIFY(!counterpartyEditor(main()) || counterpartyEditor(main()) != window.data());
            if (way == QLatin1String("退出") || way == QLatin1String("main window's close box"))
                QVERIFY(!main()->isVisible());
            if (way == QLatin1String("全部关闭"))
                QVERIFY(!gDatabase);
            if (way == QLatin1String("recent file") || way == QLatin1String("打开帐套"))
                QVERIFY(gDatabase && gDatabase->name() == second);
        }
    }

    // Every input window ends the typing before its question, the same way.
    void everyWindowKeepsTheTyping_data()
    {
        // window names the input window to open. col is the column typed into. stored is the text
        // the file returns after Yes. question is that window's closing question.
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("query"); // the stored value of the typed row; %1 its key
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("question");
        QTest::newRow("balances") << "frmWLInput" << int(frmWLInput::ColMoney1) << "1234.5"
                                  << "select Money1 from ARAP where ARAPID = %1" << "1234.5"
                                  << "往来函证输入:已经改变,保存修改吗?";
        // The Money column reads back as "800.0" because SQLite gives a stored real 800 as text
        // with ".0".
        QTest::newRow("loans") << "frmBankLoadInput" << 6 << "800" << "select Money from BankLoan where LoanID = %1"
                               << "800.0" << "银行借款表:已经改变,保存修改吗?";
        // "2025-3-1" is stored in the padded form "2025-03-01".
        QTest::newRow("loan date") << "frmBankLoadInput" << 7 << "2025-3-1"
                                   << "select StartDate from BankLoan where LoanID = %1" << "2025-03-01"
                                   << "银行借款表:已经改变,保存修改吗?";
        QTest::newRow("replies") << "frmWLBack" << int(ControlSheetLayout::ColTrackingNo) << "SF-77"
                                 << "select TrackingNo from Reply where ReplyID = %1" << "SF-77"
                                 << "往来函证回函情况表:已经改变,保存修改吗?";
    }
    // Each row opens its window in a set built from the "replies" fixture, types into the first
    // row that has a key, closes the window and answers Yes.
    void everyWindowKeepsTheTyping()
    {
        QFETCH(QString, window);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, query);
        QFETCH(QString, stored);
        QFETCH(QString, question);
        QVERIFY(openAccountSets({QStringLiteral("replies")}));
        RecordGridWindow *w = nullptr;
        if (window == QLatin1String("frmWLInput")) {
            app->SetCustomerData();
            w = main()->findChildWindow<frmWLInput>();
        } else if (window == QLatin1String("frmBankLoadInput")) {
            app->SetBankInputLoan();
            w = main()->findChildWindow<frmBankLoadInput>();
        } else {
            main()->dispatchTool(QStringLiteral("toolWLHBack"));
            w = main()->findChildWindow<frmWLBack>();
        }
        QVERIFY(w);
        main()->activateChild(w);
        // The first row that has a key (a reply or a record).
        const Sheet &sheet = w->spdData->sheet();
        // Skips rows whose column 1 is empty. They hold no key to look the stored value up by.
        int row = 1;
        while (row <= sheet.rowCount() && sheet.cellText(1, row).isEmpty())
            ++row;
        QVERIFY(row <= sheet.rowCount());
        const QString key = sheet.cellText(1, row);

        QVERIFY(startTyping(w->spdData, col, row, typed));
        ScriptedDialogsGuard guard;
        guard.dialogs.answers << QMessageBox::Yes;
        // close() must accept, and the single Yes must be the only dialog shown.
        QVERIFY(w->parentWidget()->close());
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.shown.first().text, question);
        // The key is put into the row's query in place of %1.
        QCOMPARE(readFile(first, query.arg(key)), stored);
    }
};

TAVO_TEST_MAIN(TestCloseEdits)
#include "tst_closeedits.moc"
