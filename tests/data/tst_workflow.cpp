// The auditor's two ways through the data, end to end from an account set
// opened as the program opens it: the counterparty editor, its next step to
// the balances (ticked, numbered, saved) and on to the letters; the bank
// editor, its next step to the deposits and on to the loans, the other
// items of the bank letter and the bank letters. Every step is taken with the window's own buttons and keys, the
// questions answered by script, and what reached the file is read back.

#include "base/AppPaths.h"
#include "data/frmBankLoadInput.h"
#include "data/frmBankOtherInput.h"
#include "data/frmBankSavingInput.h"
#include "data/frmRSEdit.h"
#include "data/frmWLInput.h"
#include "data/RecordGridBankWindow.h"
#include "RecordGridFixture.h"
#include "ScriptedDialogs.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QTabBar>
#include <QPushButton>

using namespace GridUser;
using TestSupport::keepPicture;

namespace {

// The opened account set's counterparty or bank editor.
frmRSEdit *editor(frmMain *main, const QString &title)
{
    // Finds the child window whose TableFriendName equals the title, or returns null; the tests
    // use a null result to confirm that an editor has closed.
    return main->findChildWindow<frmRSEdit>([&](frmRSEdit *w) { return w->TableFriendName == title; });
}

} // namespace

// Each test starts from a new program folder, a new data folder and cleared settings, with the
// application opening the engagement fixture as 甲审计.cfz; cleanup tears all of it down again.
class TestWorkflow : public QObject
{
    Q_OBJECT

private:
    // The folders and the application are held by pointer so that init can create new ones for
    // each test and cleanup can free them in a set order.
    std::unique_ptr<QTemporaryDir> programDir;
    std::unique_ptr<QTemporaryDir> dataDir;
    std::unique_ptr<EntryApplication> app;

    // Valid only between init and cleanup, while app is set.
    frmMain *main() const { return app->mainWindow(); }

    // Reads through gDatabase, the same connection the windows save through, so it shows what
    // actually reached the file.
    static QStringList rows(const QString &sql) { return AccountSetFixture::rows(*gDatabase, sql); }

private slots:
    // Settings are cleared before the application is created, so no value stored by an earlier run
    // reaches it. gApplication is set before DoOpenDB and cleared again in cleanup.
    void init()
    {
        programDir = std::make_unique<QTemporaryDir>();
        dataDir = std::make_unique<QTemporaryDir>();
        TestSupport::makeProgramFolder(*programDir);
        {
            QSettings settings;
            settings.clear();
        }
        const QString path = dataDir->filePath(QStringLiteral("甲审计.cfz"));
        QVERIFY(AccountSetFixture::build(path, {QStringLiteral("engagement")}));

        app = std::make_unique<EntryApplication>();
        gApplication = app.get();
        // The guard scripts no answers, and opening must show no dialog at all.
        ScriptedDialogsGuard guard;
        app->DoOpenDB(path);
        QVERIFY(gDatabase);
        QVERIFY(guard.dialogs.shown.isEmpty());
        // The window is sized, shown and exposed before any test clicks in it, so item rectangles
        // and column widths have real values.
        main()->resize(1200, 850);
        main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(main()));
    }

    // Modified is cleared on every grid window so that destroying the application asks no
    // unanswered save question. The application goes before gDatabase, and the program-folder
    // override is cleared before the temporary folders are removed.
    void cleanup()
    {
        if (app) {
            for (QWidget *w : main()->childWindows())
                if (auto *g = dynamic_cast<RecordGridWindow *>(w))
                    g->Modified = false;
        }
        app.reset();
        gApplication = nullptr;
        gDatabase.reset();
        AppPaths::setProgramFolderForTesting(QString());
        dataDir.reset();
        programDir.reset();
    }

    void counterpartiesToLetters()
    {
        // The open account set shows both editors, the counterparties first.
        frmRSEdit *counterparties = editor(main(), frmRSEdit::CounterpartyTitle);
        QVERIFY(counterparties);
        QVERIFY(editor(main(), frmRSEdit::BankTitle));

        // A new counterparty typed into the entry row.
        Sheet &master = counterparties->spdData->sheet();
        // The sheet's last row is the entry row: typing a name (column 2) and an address (column
        // 3) into it makes a record, and a new entry row appears below.
        const int entry = master.rowCount();
        QVERIFY(type(counterparties->spdData, 2, entry, QStringLiteral("丁公司")));
        QVERIFY(type(counterparties->spdData, 3, entry, QStringLiteral("丁地址")));
        QCOMPARE(master.rowCount(), entry + 1); // a fresh entry row below it
        QVERIFY(counterparties->Modified);

        // Next step: Yes saves, the editor closes, the balances open.
        {
            ScriptedDialogsGuard guard;
            // One Yes is scripted for the single save question, and its text is compared exactly.
            guard.dialogs.answers = {QMessageBox::Yes};
            counterparties->cmdNext->click();
            QCOMPARE(guard.dialogs.shown.size(), 1);
            QCOMPARE(guard.dialogs.shown.at(0).text, QStringLiteral("往来户信息:已经改变,保存修改吗?"));
        }
        QVERIFY(!editor(main(), frmRSEdit::CounterpartyTitle));
        // calls records the application steps taken; the counterparty editor's next step is
        // SetCustomerData.
        QCOMPARE(app->calls, QStringList{"SetCustomerData"});
        QCOMPARE(rows("select ClientName, Address, Type from Client where ClientName = '丁公司'"),
                 QStringList{"丁公司|丁地址|0"});

        // The balances hold every counterparty, the new one included, in name order.
        auto *balances = main()->findChildWindow<frmWLInput>();
        QVERIFY(balances);
        Sheet &s = balances->spdData->sheet();
        // Four rows: the fixture's three counterparties and 丁公司; the banks get no balance.
        QCOMPARE(s.rowCount(), 4);
        const int ding = rowOf(s, frmWLInput::ColClientName, QStringLiteral("丁公司"));
        const int jia = rowOf(s, frmWLInput::ColClientName, QStringLiteral("甲公司"));
        const int bing = rowOf(s, frmWLInput::ColClientName, QStringLiteral("丙公司"));
        // rowOf gives a positive row when the name is found, since sheet rows count from 1.
        QVERIFY(ding > 0 && jia > 0 && bing > 0);

        // Amounts typed, two rows ticked, numbered in grid order.
        QVERIFY(type(balances->spdData, frmWLInput::ColMoney1, ding, QStringLiteral("12,000.50")));
        QVERIFY(type(balances->spdData, frmWLInput::ColMoney2, jia, QStringLiteral("300")));
        QVERIFY(balances->spdData->toggleCheckBox(frmWLInput::ColSelected, jia));
        QVERIFY(balances->spdData->toggleCheckBox(frmWLInput::ColSelected, ding));
        // Numbering runs down the grid over ticked rows only, from 0001, so the upper of 甲公司 and
        // 丁公司 gets 0001 and 丙公司, unticked, gets none.
        balances->cmdNumber_Click();
        const int first = qMin(jia, ding);
        const int second = qMax(jia, ding);
        QCOMPARE(s.cellText(frmWLInput::ColNo, first), QStringLiteral("0001"));
        QCOMPARE(s.cellText(frmWLInput::ColNo, second), QStringLiteral("0002"));
        QCOMPARE(s.cellText(frmWLInput::ColNo, bing), QString());

        // Saved with the tool bar's button, then read back from the file.
        {
            ScriptedDialogsGuard guard;
            main()->dispatchTool(QStringLiteral("toolSave"));
            QVERIFY(guard.dialogs.shown.isEmpty());
        }
        QVERIFY(!balances->Modified);
        // Which row gets 0001 depends on the grid's order, so the expected rows are built from
        // 丁公司's number; ordered by name, the query returns 丁公司, then 丙公司 with nothing set, then
        // 甲公司 with the other number.
        const QString numberOfDing = s.cellText(frmWLInput::ColNo, rowOf(s, frmWLInput::ColClientName, QStringLiteral("丁公司")));
        QCOMPARE(rows("select selected, [No], Money1, Moeny2 from ARAP where ClientName in ('甲公司', '丁公司', '丙公司') "
                      "order by ClientName"),
                 (QStringList{QStringLiteral("1|%1|12000.5|").arg(numberOfDing),
                              QStringLiteral("0|||"),
                              QStringLiteral("1|%1||300").arg(numberOfDing == "0001" ? "0002" : "0001")}));

        // Nothing pending: the next step goes straight to the letters.
        {
            // The balances were just saved, so the next step asks nothing.
            ScriptedDialogsGuard guard;
            balances->cmdNext->click();
            QVERIFY(guard.dialogs.shown.isEmpty());
        }
        QVERIFY(!main()->findChildWindow<frmWLInput>());
        QCOMPARE(app->calls.last(), QStringLiteral("WLPrintLetter"));
    }

    void banksToLoans()
    {
        frmRSEdit *banks = editor(main(), frmRSEdit::BankTitle);
        QVERIFY(banks);
        // The bank editor is made the active child before the entry row is typed into.
        main()->activateChild(banks);
        const int entry = banks->spdData->sheet().rowCount();
        QVERIFY(type(banks->spdData, 2, entry, QStringLiteral("银行C")));
        {
            ScriptedDialogsGuard guard;
            guard.dialogs.answers = {QMessageBox::Yes};
            banks->cmdNext->click();
            QCOMPARE(guard.dialogs.shown.size(), 1);
        }
        // The bank editor saves its new client with Type 1.
        QCOMPARE(rows("select Type from Client where ClientName = '银行C'"), QStringList{"1"});
        QCOMPARE(app->calls, QStringList{"SetBankData"});

        // Every bank has its placeholder deposit line, the new one too, with
        // the bank's name over its lines.
        auto *deposits = main()->findChildWindow<frmBankSavingInput>();
        QVERIFY(deposits);
        Sheet &d = deposits->spdData->sheet();
        // Three deposit rows: the placeholders of the fixture's two banks and one for 银行C, all
        // made when the deposits open.
        QCOMPARE(d.rowCount(), 3);
        const int bankC = rowOf(d, RecordGridBankWindow::ColBankName, QStringLiteral("银行C"));
        QVERIFY(bankC > 0);
        // ColFirstValue is the holder, the next column the account, and the one three along the
        // amount, as the read-back below confirms.
        QVERIFY(type(deposits->spdData, RecordGridBankWindow::ColFirstValue, bankC, QStringLiteral("测试被审计公司")));
        QVERIFY(type(deposits->spdData, RecordGridBankWindow::ColFirstValue + 1, bankC, QStringLiteral("6222-01")));
        QVERIFY(type(deposits->spdData, RecordGridBankWindow::ColFirstValue + 3, bankC, QStringLiteral("5000")));

        // A second account of the same bank: the new line takes the active
        // row's place, the typed one moves down.
        deposits->spdData->setActiveCell(RecordGridBankWindow::ColFirstValue, bankC);
        // The added line takes the active row's place, so it sits at bankC and the typed line
        // moves down to bankC + 1.
        deposits->cmdAdd->click();
        QCOMPARE(d.rowCount(), 4);
        const int added = bankC;
        QCOMPARE(d.cellText(RecordGridBankWindow::ColBankName, added), QStringLiteral("银行C"));
        QCOMPARE(d.cellText(RecordGridBankWindow::ColFirstValue + 1, added + 1), QStringLiteral("6222-01"));
        QVERIFY(type(deposits->spdData, RecordGridBankWindow::ColFirstValue + 1, added, QStringLiteral("6222-02")));

        // Next step: Yes saves both lines, the loans open.
        {
            ScriptedDialogsGuard guard;
            guard.dialogs.answers = {QMessageBox::Yes};
            deposits->cmdNext->click();
            QCOMPARE(guard.dialogs.shown.size(), 1);
        }
        // The added line was given only an account, so its holder and amount read back empty;
        // sorted by account, it comes second.
        QCOMPARE(rows("select BankName, AccountName, BankAccount, Money from BankSaving where BankName = '银行C' "
                      "order by BankAccount"),
                 (QStringList{"银行C|测试被审计公司|6222-01|5000", "银行C||6222-02|"}));
        QVERIFY(!main()->findChildWindow<frmBankSavingInput>());
        QCOMPARE(app->calls.last(), QStringLiteral("SetBankInputLoan"));

        auto *loans = main()->findChildWindow<frmBankLoadInput>();
        QVERIFY(loans);
        Sheet &l = loans->spdData->sheet();
        const int loanC = rowOf(l, RecordGridBankWindow::ColBankName, QStringLiteral("银行C"));
        QVERIFY(loanC > 0);
        QVERIFY(type(loans->spdData, RecordGridBankWindow::ColFirstValue, loanC, QStringLiteral("JK-1")));
        // Columns 6 and 7 take the amount and the start date, which the read-back below finds as
        // Money and StartDate.
        QVERIFY(type(loans->spdData, 6, loanC, QStringLiteral("1000000")));
        QVERIFY(type(loans->spdData, 7, loanC, QStringLiteral("2025-03-01")));
        {
            ScriptedDialogsGuard guard;
            guard.dialogs.answers = {QMessageBox::Yes};
            // Yes is scripted for the save question; only the saved row and the next call are
            // checked.
            loans->cmdNext->click();
        }
        QCOMPARE(rows("select BankAccount, Money, StartDate from BankLoan where BankName = '银行C'"),
                 QStringList{"JK-1|1000000|2025-03-01"});
        QCOMPARE(app->calls.last(), QStringLiteral("SetBankInputOther"));

        // The other items: 银行C closed an account in the year.
        auto *other = main()->findChildWindow<frmBankOtherInput>();
        QVERIFY(other);
        QVERIFY(other->hasTables()); // the account set gained the tables when opened
        QListWidget *list = other->lstBank;
        const QList<QListWidgetItem *> found = list->findItems(QStringLiteral("银行C"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // Clicking the centre of the item's rectangle selects 银行C; the current tab must then read
        // "3 注销帐户".
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found.first()).center());
        QCOMPARE(list->currentItem(), found.first());
        QCOMPARE(other->tabItem->tabText(other->tabItem->currentIndex()), QStringLiteral("3 注销帐户"));
        // lblNone shows while the bank has no line on this tab, and adding a line hides it.
        QVERIFY(other->lblNone->isVisible());
        other->cmdAdd->click();
        QVERIFY(!other->lblNone->isVisible());
        const int line = other->spdData->activeRow();
        // One column past ColFirstValue is the account and three past it the close date; both are
        // read back from BankClosed.
        QVERIFY(type(other->spdData, frmBankOtherInput::ColFirstValue + 1, line, QStringLiteral("6222-09")));
        QVERIFY(type(other->spdData, frmBankOtherInput::ColFirstValue + 3, line, QStringLiteral("2024-11-30")));
        {
            ScriptedDialogsGuard guard;
            guard.dialogs.answers = {QMessageBox::Yes};
            other->cmdNext->click();
            QCOMPARE(guard.dialogs.shown.size(), 1);
        }
        QCOMPARE(rows("select BankName, BankAccount, CloseDate from BankClosed where BankID = "
                      "(select ClientID from Client where ClientName = '银行C')"),
                 QStringList{"银行C|6222-09|2024-11-30"});
        QVERIFY(!main()->findChildWindow<frmBankOtherInput>());
        QCOMPARE(app->calls.last(), QStringLiteral("toolBankPrintLetter"));
    }

    // The four windows on the demo engagement as a user first sees them:
    // captions in Chinese over every visible column, nothing asked on the
    // way. Pictures of them are kept when TAVO_SHOT_DIR is set.
    void demoEngagementWindows()
    {
        {
            // The engagement set is closed first, with Ok scripted for the question this may
            // raise.
            ScriptedDialogsGuard closing;
            closing.dialogs.answers = {QMessageBox::Ok};
            QVERIFY(app->CloseDatabase());
        }
        const QString demo = dataDir->filePath(QStringLiteral("demo.cfz"));
        // The demo file is copied from the program folder and made writable, so the windows do not
        // work on the original.
        QVERIFY(QFile::copy(programDir->filePath(QStringLiteral("demo.cfz")), demo));
        QFile::setPermissions(demo, QFile::ReadOwner | QFile::WriteOwner);
        ScriptedDialogsGuard guard;
        app->DoOpenDB(demo);
        QVERIFY(gDatabase);

        // Every visible column's caption must be non-empty and start with a code point of 0x2E80
        // or above, so a Latin field name left as a caption fails. Columns count from 1.
        const auto captionsAreChinese = [](const Sheet &sheet) {
            for (int c = 1; c <= sheet.columnCount(); ++c) {
                if (sheet.isColumnHidden(c))
                    continue;
                const QString caption = sheet.columnHeaderText(c);
                if (caption.isEmpty() || caption.at(0).unicode() < 0x2E80) {
                    qWarning("column %d: '%s'", c, qPrintable(caption));
                    return false;
                }
            }
            return true;
        };

        frmRSEdit *counterparties = editor(main(), frmRSEdit::CounterpartyTitle);
        QVERIFY(counterparties);
        // More than one row means the demo set has at least one record above the entry row.
        QVERIFY(counterparties->spdData->sheet().rowCount() > 1);
        QVERIFY(captionsAreChinese(counterparties->spdData->sheet()));
        keepPicture(main(), QStringLiteral("demo-frmRSEdit"));

        // The windows are opened through the application's own steps rather than the next buttons,
        // so no save question can come up in between.
        app->SetCustomerData();
        auto *balances = main()->findChildWindow<frmWLInput>();
        QVERIFY(balances);
        QVERIFY(captionsAreChinese(balances->spdData->sheet()));
        keepPicture(main(), QStringLiteral("demo-frmWLInput"));

        // Amounts and dates are never shown cut.
        const auto numbersFit = [](GridView *grid) {
            const Sheet &sheet = grid->sheet();
            for (int c = 1; c <= sheet.columnCount(); ++c) {
                if (sheet.isColumnHidden(c) || sheet.rowCount() < 1)
                    continue;
                const CellType type = sheet.cellType(c, 1);
                if (type != CellType::Number && type != CellType::Date)
                    continue;
                const QFontMetrics metrics(sheet.cellStyle(c, 1).font());
                const int width = grid->tableView()->columnWidth(c - 1);
                for (int r = 1; r <= sheet.rowCount(); ++r) {
                    if (metrics.horizontalAdvance(sheet.displayText(c, r)) > width) {
                        qWarning("column %d row %d: '%s' is cut", c, r, qPrintable(sheet.displayText(c, r)));
                        return false;
                    }
                }
            }
            return true;
        };

        // Every caption reads whole, the added fields' too.
        const auto captionsFit = [](GridView *grid) {
            const Sheet &sheet = grid->sheet();
            for (int c = 1; c <= sheet.columnCount(); ++c) {
                if (sheet.isColumnHidden(c))
                    continue;
                const QString caption = sheet.columnHeaderText(c);
                if (QFontMetrics(sheet.cellStyle(c, 0).font()).horizontalAdvance(caption)
                    > grid->tableView()->columnWidth(c - 1)) {
                    qWarning("column %d: '%s' is cut", c, qPrintable(caption));
                    return false;
                }
            }
            return true;
        };

        app->SetBankInputSaving();
        auto *deposits = main()->findChildWindow<frmBankSavingInput>();
        QVERIFY(deposits);
        // The last column's caption is that of the last field added to the deposit grid.
        QCOMPARE(deposits->spdData->sheet().columnHeaderText(deposits->spdData->sheet().columnCount()),
                 QStringLiteral("使用限制"));
        QVERIFY(captionsAreChinese(deposits->spdData->sheet()));
        QVERIFY(captionsFit(deposits->spdData));
        QVERIFY(numbersFit(deposits->spdData));
        keepPicture(main(), QStringLiteral("demo-frmBankSavingInput"));

        app->SetBankInputLoan();
        auto *loans = main()->findChildWindow<frmBankLoadInput>();
        QVERIFY(loans);
        QCOMPARE(loans->spdData->sheet().columnHeaderText(loans->spdData->sheet().columnCount()),
                 QStringLiteral("抵（质）押品/担保人"));
        QVERIFY(captionsAreChinese(loans->spdData->sheet()));
        QVERIFY(captionsFit(loans->spdData));
        QVERIFY(numbersFit(loans->spdData));
        keepPicture(main(), QStringLiteral("demo-frmBankLoadInput"));

        app->SetBankInputOther();
        auto *other = main()->findChildWindow<frmBankOtherInput>();
        QVERIFY(other);
        // Every tab is checked in turn, since the grid's columns change with the tab.
        for (int tab = 0; tab < other->tabItem->count(); ++tab) {
            other->tabItem->setCurrentIndex(tab);
            QVERIFY2(captionsAreChinese(other->spdData->sheet()), qPrintable(other->tabItem->tabText(tab)));
            QVERIFY2(captionsFit(other->spdData), qPrintable(other->tabItem->tabText(tab)));
        }
        keepPicture(main(), QStringLiteral("demo-frmBankOtherInput"));

        // This guard covers the whole walk through the demo windows, so none of them asked
        // anything.
        QVERIFY(guard.dialogs.shown.isEmpty());
    }
};

TAVO_TEST_MAIN(TestWorkflow)
#include "tst_workflow.moc"
