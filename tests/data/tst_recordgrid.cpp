// The four input windows on real account sets, driven as the user drives
// them: typing, the Delete key, the buttons, the commands of the bar, the
// questions answered by script; results read from the grid and the table.
#include "base/BarBand.h"
#include "base/BarLayer.h"
#include "base/Units.h"
#include "data/frmBankLoadInput.h"
#include "data/frmBankSavingInput.h"
#include "data/frmRSEdit.h"
#include "data/frmWLInput.h"
#include "data/RecordGridBankWindow.h"
#include "data/RecordMarks.h"
#include "grid/BannerWidget.h"
#include "grid/GridClipboard.h"
#include "grid/SheetModel.h"
#include "RecordGridFixture.h"
#include "ScriptedDialogs.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

using namespace GridUser;

// Drives the four record-grid windows of the program the way a user would, and checks what they
// show and what they store. Each test slot calls start to build a fresh fixture with named data
// sets, then opens a window through the application's own commands. It acts on the grid with keys,
// button clicks, bar commands and scripted answers to message boxes, and compares the grid with
// the database through SQL queries. The private helpers map a window name or an editor type to the
// command that opens it and return the window found. Data-driven slots pair a _data slot that adds
// rows with a test slot that reads them through QFETCH, and cleanup drops the fixture after every
// slot.
class TestRecordGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordGridFixture> f;

    // Replaces any earlier fixture with a new one and loads the named data sets, by default the
    // engagement set. The result is whether the fixture started, so every test wraps it in QVERIFY
    // and stops at once on failure.
    bool start(const QStringList &fixtures = {"engagement"})
    {
        f = std::make_unique<RecordGridFixture>();
        return f->start(fixtures);
    }

    // The editor of one half of Client, opened as the program opens it.
    frmRSEdit *editor(int type)
    {
        // Type 0 runs the counterparty command and any other value runs the bank command; the
        // search below then picks the editor by its title field rather than by position among the
        // child windows.
        if (type == 0)
            f->app->SetCustomer();
        else
            f->app->SetBank();
        // The lambda compares TableFriendName with the bank title for a nonzero type and with the
        // counterparty title otherwise, so both editors can be open at once and each call still
        // returns the right one.
        return f->main()->findChildWindow<frmRSEdit>(
            [&](frmRSEdit *w) { return w->TableFriendName == (type ? frmRSEdit::BankTitle : frmRSEdit::CounterpartyTitle); });
    }

    // A window of the three data windows by name.
    RecordGridWindow *dataWindow(const QString &name)
    {
        // Each branch runs the opening command first and only then looks the window up by class,
        // so the lookup finds whatever window the command left open, new or reused.
        if (name == "frmWLInput") {
            f->app->SetCustomerData();
            return f->window<frmWLInput>();
        }
        if (name == "frmBankSavingInput") {
            f->app->SetBankInputSaving();
            return f->window<frmBankSavingInput>();
        }
        // Any name other than the two above falls through to the loan window.
        f->app->SetBankInputLoan();
        return f->window<frmBankLoadInput>();
    }

    // Adds the counterparty editor to the three data windows, so data-driven tests can run the
    // same steps on all four windows by name.
    RecordGridWindow *anyWindow(const QString &name)
    {
        if (name == "frmRSEdit")
            return editor(0);
        return dataWindow(name);
    }

private slots:
    void cleanup()
    {
        // Dropping the fixture after each slot means the next start builds its windows and data
        // from nothing.
        f.reset();
    }

    // ---- opening ----------------------------------------------------------------------

    void editorsOpenOncePerTitle()
    {
        // Counterparties, banks, then counterparties again must leave exactly two child windows,
        // the counterparty editor active again rather than a third window.
        QVERIFY(start());
        f->app->SetCustomer();
        f->app->SetBank();
        f->app->SetCustomer();
        const QList<QWidget *> windows = f->main()->childWindows();
        QCOMPARE(windows.size(), 2);
        auto *customers = qobject_cast<frmRSEdit *>(windows.at(0));
        auto *banks = qobject_cast<frmRSEdit *>(windows.at(1));
        QVERIFY(customers && banks);
        QCOMPARE(f->main()->activeChild(), customers);
        QCOMPARE(customers->windowTitle(), QStringLiteral("往来户信息"));
        QCOMPARE(banks->windowTitle(), QStringLiteral("银行信息"));
        QCOMPARE(customers->picBanner->title(), QStringLiteral("往来户信息"));
        QCOMPARE(banks->picBanner->label2()->text(), QStringLiteral("银行信息"));
        QCOMPARE(customers->TableName, QStringLiteral("client"));
        QCOMPARE(customers->TableFilter, QStringLiteral("[type]=0"));
        QCOMPARE(banks->TableFilter, QStringLiteral("[type]=1"));
        QCOMPARE(customers->RequiredFields, QStringList{"ClientName"});
        QVERIFY(qobject_cast<QMdiSubWindow *>(customers->parentWidget())->isMaximized());

        // Both editors share one layout, checked per editor: one row per record plus the entry
        // row, a hidden key column 1, and a hidden last column bound to Type whose item data is
        // the editor's type, 0 or 1.
        for (auto [w, type, records] : {std::tuple{customers, 0, 3}, std::tuple{banks, 1, 2}}) {
            const Sheet &s = w->spdData->sheet();
            QCOMPARE(s.rowCount(), records + 1); // the records and the entry row
            // The entry row is the last row and its name cell starts empty.
            QCOMPARE(s.cellText(2, s.rowCount()), QString());
            QVERIFY(s.isColumnHidden(1));
            QVERIFY(s.isColumnHidden(s.columnCount()));
            QCOMPARE(s.columnFieldName(s.columnCount()), QStringLiteral("Type"));
            QCOMPARE(s.columnItemData(s.columnCount()), type);
            QCOMPARE(s.columnWidth(2), 3720);
            QCOMPARE(s.columnHeaderText(2), QStringLiteral("名称"));
            QVERIFY(s.displaySettings().alternateRows);
            QCOMPARE(s.displaySettings().evenRowBackColor, QColor(255, 255, 239));
        }
        // Asking for the bank table, filter and title again returns the bank editor already open
        // and activates it instead of creating another.
        QCOMPARE(f->app->SetRSEdit("client", "[type]=1", "银行信息"), banks);
        QCOMPARE(f->main()->activeChild(), banks);
    }

    void editorComesBackWithItsChanges()
    {
        QVERIFY(start());
        frmRSEdit *w = editor(0);
        // Typing into row 1 marks the editor modified; switching to banks and back must keep both
        // the flag and the text, so the editor is reactivated, not rebuilt.
        QVERIFY(type(w->spdData, 3, 1, QStringLiteral("改过的地址")));
        QVERIFY(w->Modified);
        f->app->SetBank();
        QCOMPARE(editor(0), w);
        QVERIFY(w->Modified);
        QCOMPARE(w->spdData->sheet().cellText(3, 1), QStringLiteral("改过的地址"));
        QCOMPARE(w->RequiredFields, QStringList{"ClientName"}); // added once
    }

    void dataWindowsOpenOnceAndFill_data()
    {
        // Each row describes one data window: caption, banner title, whether its subwindow is
        // maximized, banner buttons read from the right edge, hidden columns, and a count query
        // checking the rows the opening fill created.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QStringList>("buttons"); // right to left
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<QString>("rows");        // after the fill, from the table
        QTest::newRow("balances") << "frmWLInput" << "往来函证输入" << "往来明细表" << false
                                  << QStringList{"cmdNext", "cmdNumber", "cmdSelect"} << QList<int>{1, 4}
                                  << "select count(*) from ARAP";
        QTest::newRow("deposits") << "frmBankSavingInput" << "银行存款表" << "银行存款明细表" << true
                                  << QStringList{"cmdNext", "cmdDelete", "cmdAdd"} << QList<int>{1, 2}
                                  << "select count(*) from BankSaving where AccountName='' and BankAccount=''";
        QTest::newRow("loans") << "frmBankLoadInput" << "银行借款表" << "银行借款明细表" << true
                               << QStringList{"cmdNext", "cmdDelete", "cmdAdd"} << QList<int>{1, 2}
                               << "select count(*) from BankLoan where BankAccount=''";
    }
    void dataWindowsOpenOnceAndFill()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, banner);
        QFETCH(bool, maximized);
        QFETCH(QStringList, buttons);
        QFETCH(QList<int>, hidden);
        QFETCH(QString, rows);
        QVERIFY(start());
        // Opening the same window twice must return the same object and leave a single child
        // window.
        RecordGridWindow *w = dataWindow(name);
        QVERIFY(w);
        QCOMPARE(dataWindow(name), w);
        QCOMPARE(f->main()->childWindows().size(), 1);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->picBanner->title(), banner);
        QCOMPARE(qobject_cast<QMdiSubWindow *>(w->parentWidget())->isMaximized(), maximized);
        // Three counterparties give three balances, two banks two placeholders;
        // opening again adds none.
        const int expected = name == "frmWLInput" ? 3 : 2;
        // The count query returns one row, compared as text with the number of rows the grid
        // shows.
        QCOMPARE(f->rows(rows), QStringList{QString::number(expected)});
        const Sheet &s = w->spdData->sheet();
        QCOMPARE(s.rowCount(), expected);
        // Every column from 1 to the last is checked, so a column outside the list must be
        // visible.
        for (int c = 1; c <= s.columnCount(); ++c)
            QCOMPARE(s.isColumnHidden(c), hidden.contains(c));
        QVERIFY(!s.displaySettings().showRowHeaders);
        // Buttons stand on the banner from the right, 60 twips apart.
        int right = w->width() - qRound(Units::twipsToPixels(60, w->logicalDpiX()));
        for (const QString &b : buttons) {
            auto *button = w->findChild<QPushButton *>(b);
            QVERIFY2(button, qPrintable(b));
            QCOMPARE(button->parentWidget(), w->picBanner);
            // geometry().right() is the last pixel column of the button, so one is added to get
            // the edge being compared.
            QCOMPARE(button->geometry().right() + 1, right);
            right = button->x() - qRound(Units::twipsToPixels(60, w->logicalDpiX()));
        }
        QCOMPARE(w->picBanner->width(), w->width());
        // The grid starts right under the banner and takes the remaining height less a 60 twip
        // bottom margin converted at the vertical dpi.
        QCOMPARE(w->spdData->y(), w->picBanner->height());
        QCOMPARE(w->spdData->height(),
                 w->height() - w->picBanner->height() - qRound(Units::twipsToPixels(60, w->logicalDpiY())));
    }

    void balancesColumns()
    {
        QVERIFY(start({"engagement"}));
        auto *w = static_cast<frmWLInput *>(dataWindow("frmWLInput"));
        const Sheet &s = w->spdData->sheet();
        // Eight columns in all, with a check box in column 2 and a number cell in column 6.
        QCOMPARE(s.columnCount(), 8);
        QCOMPARE(s.cellType(2, 1), CellType::CheckBox);
        QCOMPARE(s.cellType(6, 1), CellType::Number);
        // The list is indexed by column number; the loop checks only columns 2, 3, 5, 6, 7 and 8,
        // so entries 0, 1 and 4 are never read.
        const QList<int> widths{0, 0, 590, 780, 0, 2370, 1270, 1270, 1580};
        for (int c : {2, 3, 5, 6, 7, 8})
            QCOMPARE(s.columnWidth(c), widths.at(c));
        QVERIFY(s.isCellLocked(5, 1));
        QVERIFY(s.isCellLocked(4, 1));
        QVERIFY(!s.isCellLocked(6, 1));
        QCOMPARE(s.columnHeaderText(6), QStringLiteral("应收款数"));
        // By name: 丙公司, 乙公司, 甲公司 in the account set's collation.
        QCOMPARE(s.cellText(5, 1) + s.cellText(5, 2) + s.cellText(5, 3),
                 f->rows("select group_concat(ClientName, '') from (select ClientName from ARAP order by ClientName)")
                     .first());
    }

    void bankColumns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fourth");
        QTest::addColumn<QList<int>>("widths"); // index = column, 0 = not fixed
        // Deposit rows check columns 1 to 9 and loan rows columns 1 to 12, since the loop runs up
        // to one below the list size.
        QTest::newRow("deposits") << "frmBankSavingInput" << "AccountName"
                                  << QList<int>{0, 0, 0, 3390, 1080, 1700, 1270, 870, 1270, 2570};
        QTest::newRow("loans") << "frmBankLoadInput" << "BankAccount"
                               << QList<int>{0, 0, 0, 3390, 1380, 1000, 1270, 870, 1270, 1270, 0, 1170, 870};
    }
    void bankColumns()
    {
        QFETCH(QString, name);
        QFETCH(QString, fourth);
        QFETCH(QList<int>, widths);
        // Uses the banks data set rather than the default engagement set.
        QVERIFY(start({"banks"}));
        RecordGridWindow *w = dataWindow(name);
        const Sheet &s = w->spdData->sheet();
        // Set widths; a number or date column grows to its widest text.
        for (int c = 1; c < widths.size(); ++c) {
            // A zero entry leaves that column's width unchecked.
            if (!widths.at(c))
                continue;
            const CellType type = s.cellType(c, 1);
            if (type == CellType::Number || type == CellType::Date)
                QVERIFY(s.columnWidth(c) >= widths.at(c));
            else
                QCOMPARE(s.columnWidth(c), widths.at(c));
        }
        // Columns 2 and 3 always merge, so the rows of one bank share a single id and name cell,
        // which the insert test relies on; column 4 never merges because each row holds its own
        // value.
        QCOMPARE(s.columnMerge(2), ColumnMerge::Always);
        QCOMPARE(s.columnMerge(3), ColumnMerge::Always);
        QCOMPARE(s.columnMerge(4), ColumnMerge::None);
        QVERIFY(s.isCellLocked(3, 1));
        // The fourth column holds a value the user types: editable.
        QCOMPARE(s.columnFieldName(4), fourth);
        QVERIFY(!s.isCellLocked(4, 1));
        QVERIFY(w->spdData->isCellEditable(4, 1));
        // Only the loan window's calendar texts and its Date cell in column 7 are checked; the
        // deposit window instead checks the white background of its editable fourth column.
        if (name == "frmBankLoadInput") {
            QCOMPARE(s.displaySettings().calendarShortDayNames,
                     (QStringList{"日", "一", "二", "三", "四", "五", "六"}));
            QCOMPARE(s.displaySettings().calendarOkText, QStringLiteral("确定"));
            QCOMPARE(s.displaySettings().calendarCancelText, QStringLiteral("取消"));
            QCOMPARE(s.cellType(7, 1), CellType::Date);
        } else {
            QCOMPARE(s.cellStyle(4, 1).backColor, QColor(Qt::white));
        }
    }

    // ---- typing, deleting, saving ----------------------------------------------------------

    void typingIntoTheEntryRow_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("counterparty") << 0;
        QTest::newRow("bank") << 1;
    }
    void typingIntoTheEntryRow()
    {
        QFETCH(int, type);
        QVERIFY(start());
        frmRSEdit *w = editor(type);
        Sheet &s = w->spdData->sheet();
        // The entry row is the last row, so its number equals the row count before anything is
        // typed.
        const int entry = s.rowCount();
        // Typing into the entry row must add a new entry row beneath it and mark both the row and
        // the window.
        QVERIFY(type_(w, 2, entry, QStringLiteral("新户")));
        QCOMPARE(s.rowCount(), entry + 1); // a new entry row below
        QVERIFY(w->Modified);
        QVERIFY(w->isRowModified(entry));
        QVERIFY(type_(w, 3, entry, QStringLiteral("新地址")));
        QCOMPARE(s.rowCount(), entry + 1); // typing on in the row adds no more
        // After the save the flag is cleared and the record holds the name, the address and the
        // Type of the editor that was opened, 0 or 1 by the data row.
        w->Execute("Save");
        QVERIFY(!w->Modified);
        QCOMPARE(f->rows("select ClientName, Address, Type from Client where ClientName='新户'"),
                 QStringList{QStringLiteral("新户|新地址|%1").arg(type)});
        // The refill shows the new record with its key, and a fresh entry row.
        QCOMPARE(s.rowCount(), entry + 1);
        // A nonpositive result from rowOf is taken as not found.
        const int r = rowOf(s, 2, QStringLiteral("新户"));
        QVERIFY(r > 0);
        // A nonempty column 1 after the refill means the grid now holds the key the database gave
        // the new record.
        QVERIFY(!s.cellText(1, r).isEmpty());
        QCOMPARE(s.cellText(2, s.rowCount()), QString());
        // Another row, another save: each new row is stored once.
        QVERIFY(type_(w, 2, s.rowCount(), QStringLiteral("再一户")));
        w->Execute("Save");
        QCOMPARE(f->rows("select count(*) from Client where ClientName in ('新户','再一户')"), QStringList{"2"});
    }
    // Shorthand that takes the window instead of its grid; it may stand after the slots that call
    // it, since a class body sees all its members.
    bool type_(RecordGridWindow *w, int col, int row, const QString &text) { return type(w->spdData, col, row, text); }

    void rowAddedAndDeletedNeverReachesTheTable()
    {
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        frmRSEdit *w = editor(0);
        Sheet &s = w->spdData->sheet();
        const int entry = s.rowCount();
        // This row was never saved; after Delete is confirmed it is only hidden, and the save must
        // not insert it.
        QVERIFY(type_(w, 2, entry, QStringLiteral("临时户")));
        w->spdData->setActiveCell(2, entry);
        // The guard's queued answers are given to the message boxes in turn; one OK answers the
        // delete question.
        guard.dialogs.answers << QMessageBox::Ok;
        press(w->spdData, Qt::Key_Delete);
        QCOMPARE(guard.dialogs.lastText(), QStringLiteral("确认删除当前记录吗?"));
        QVERIFY(s.isRowHidden(entry));
        w->Execute("Save");
        QCOMPARE(f->rows("select count(*) from Client where ClientName='临时户'"), QStringList{"0"});
    }

    void savingTwiceWritesNothingTheSecondTime_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("master editor") << "frmRSEdit";
        QTest::newRow("balances") << "frmWLInput";
        QTest::newRow("deposits") << "frmBankSavingInput";
        QTest::newRow("loans") << "frmBankLoadInput";
    }
    void savingTwiceWritesNothingTheSecondTime()
    {
        QFETCH(QString, name);
        QVERIFY(start({"engagement"}));
        RecordGridWindow *w = anyWindow(name);
        // The edited column per window: 3 in the editor, 8 in the balances window, 5 in both bank
        // windows; deleteKey and nextStep use the same choice.
        const int col = name == "frmRSEdit" ? 3 : name == "frmWLInput" ? 8 : 5;
        QVERIFY(type_(w, col, 1, QStringLiteral("改")));
        // The change count is read once before the first save; the difference stays 1 after the
        // second SaveData and after the Save command, which shows the later saves wrote nothing
        // more.
        const qint64 before = RecordGridFixture::changes();
        QVERIFY(w->SaveData());
        QCOMPARE(RecordGridFixture::changes() - before, 1);
        QVERIFY(w->SaveData());
        QCOMPARE(RecordGridFixture::changes() - before, 1);
        w->Execute("Save");
        QCOMPARE(RecordGridFixture::changes() - before, 1);
    }

    void doubleColumnTakesThePlainValue()
    {
        QVERIFY(start());
        auto *w = static_cast<frmWLInput *>(dataWindow("frmWLInput"));
        // The display text stays 12.50, but the stored value must be the SQLite real 12.5, which
        // typeof reports as real rather than text.
        QVERIFY(type_(w, frmWLInput::ColMoney1, 1, QStringLiteral("12.50")));
        QCOMPARE(w->spdData->sheet().displayText(frmWLInput::ColMoney1, 1), QStringLiteral("12.50"));
        // Column 1 holds the record key, used to find the same record in the table after the save.
        const QString key = w->spdData->sheet().cellText(1, 1);
        w->Execute("Save");
        QCOMPARE(f->rows("select Money1, typeof(Money1) from ARAP where ARAPID=" + key), QStringList{"12.5|real"});
    }

    void loanDateOnlyWhenValid_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a date") << "2025-3-4" << "2025-03-04";
        QTest::newRow("no date") << "下个月" << "";
    }
    // A date is stored as a date; text that is no date stops the save with
    // the column named, and the new row waits in the grid.
    void loanDateOnlyWhenValid()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ScriptedDialogsGuard guard;
        QVERIFY(start());
        RecordGridWindow *w = dataWindow("frmBankLoadInput");
        Sheet &s = w->spdData->sheet();
        // A new loan row for the first bank, its date typed as text.
        w->spdData->setActiveCell(4, 1);
        // The add command inserts a row at the active row of the first bank, so row 1 becomes the
        // new, empty loan row.
        static_cast<frmBankLoadInput *>(w)->cmdAdd_Click();
        s.setCellText(4, 1, QStringLiteral("L-NEW"));
        s.setCellText(7, 1, typed);
        // The cells are set directly rather than typed, so the row mark and the window flag are
        // set by hand for the save to take the row.
        w->setRowModified(1);
        w->Modified = true;
        w->Execute("Save");
        // An empty expected value selects the failing case: the message names the date column, the
        // window stays modified, the cursor moves to column 7 of row 1, the typed text stays and
        // nothing is stored.
        if (stored.isEmpty()) {
            QCOMPARE(guard.dialogs.lastText(), QStringLiteral("[借款日期]应输入日期（如 2025-01-31），“下个月”不是日期。"));
            QVERIFY(w->Modified);
            QCOMPARE(w->spdData->activeColumn(), 7);
            QCOMPARE(w->spdData->activeRow(), 1);
            QCOMPARE(s.cellText(7, 1), typed);
            QVERIFY(f->rows("select StartDate from BankLoan where BankAccount='L-NEW'").isEmpty());
            return;
        }
        // A valid date shows no message and clears the flag; 2025-3-4 is stored padded as
        // 2025-03-04.
        QVERIFY(guard.dialogs.shown.isEmpty());
        QVERIFY(!w->Modified);
        QCOMPARE(f->rows("select ifnull(StartDate,'') from BankLoan where BankAccount='L-NEW'"), QStringList{stored});
    }

    void deleteKey_data()
    {
        QTest::addColumn<QString>("name");
        // The master editor asks a different question from the three data windows.
        QTest::addColumn<QString>("question");
        QTest::newRow("master editor") << "frmRSEdit" << "确认删除当前记录吗?";
        QTest::newRow("balances") << "frmWLInput" << "确认删除吗?";
        QTest::newRow("deposits") << "frmBankSavingInput" << "确认删除吗?";
        QTest::newRow("loans") << "frmBankLoadInput" << "确认删除吗?";
    }
    void deleteKey()
    {
        QFETCH(QString, name);
        QFETCH(QString, question);
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        RecordGridWindow *w = anyWindow(name);
        Sheet &s = w->spdData->sheet();
        const int col = name == "frmRSEdit" ? 3 : name == "frmWLInput" ? 8 : 5;

        // While a cell is edited, Delete deletes characters.
        w->spdData->setActiveCell(col, 1);
        w->spdData->setFocus();
        // F2 opens the cell editor, so the keys that follow go to the editor widget that has
        // focus.
        QTest::keyClick(w->spdData->tableView(), Qt::Key_F2);
        QVERIFY(w->spdData->editMode());
        QWidget *editor = QApplication::focusWidget();
        // Ctrl+A and Delete empty the text, xyz is typed, Home and Delete remove the x, Return
        // ends editing; yz with no dialog shows Delete stayed inside the editor.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, QStringLiteral("xyz"));
        QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Return);
        // Polls until edit mode ends instead of checking right after Return.
        QTRY_VERIFY(!w->spdData->editMode());
        QVERIFY(guard.dialogs.shown.isEmpty());
        QVERIFY(!s.isRowHidden(1));
        QCOMPARE(s.cellText(col, 1), QStringLiteral("yz"));

        // Cancel leaves the row; OK hides it, marks it and the window.
        w->Modified = false;
        // Two answers are queued: the first delete attempt gets Cancel and the second gets OK.
        guard.dialogs.answers << QMessageBox::Cancel << QMessageBox::Ok;
        w->spdData->setActiveCell(col, 2);
        press(w->spdData, Qt::Key_Delete);
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.lastText(), question);
        QCOMPARE(guard.dialogs.shown.last().icon, Dialogs::Icon::Question);
        QCOMPARE(guard.dialogs.shown.last().buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QVERIFY(!s.isRowHidden(2));
        QVERIFY(!w->Modified);
        // A window with a child button named cmdDelete is deleted through it; otherwise the Delete
        // key is pressed again.
        auto *cmdDelete = w->findChild<QPushButton *>("cmdDelete");
        if (cmdDelete)
            cmdDelete->click();
        else
            press(w->spdData, Qt::Key_Delete);
        QCOMPARE(guard.dialogs.shown.size(), 2);
        QVERIFY(s.isRowHidden(2));
        QVERIFY(w->isRowModified(2));
        QVERIFY(w->Modified);
        QVERIFY(w->spdData->activeRow() != 2); // the cursor left the hidden row

        // The key and the deleted row reach the table with the save.
        const QString key = s.cellText(1, 2);
        w->Execute("Save");
        // _rowid_ equals the key taken from column 1, so a count of 0 means the record left the
        // window's table.
        QCOMPARE(f->rows(QStringLiteral("select count(*) from %1 where _rowid_=%2").arg(w->tableName(), key)),
                 QStringList{"0"});
    }

    void entryRowCannotBeDeleted()
    {
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        frmRSEdit *w = editor(0);
        // The last row is the entry row; neither the key nor the delete button may ask about it or
        // hide it.
        w->spdData->setActiveCell(2, w->spdData->sheet().rowCount());
        press(w->spdData, Qt::Key_Delete);
        w->cmdDelete->click();
        QVERIFY(guard.dialogs.shown.isEmpty());
        QVERIFY(!w->spdData->sheet().isRowHidden(w->spdData->sheet().rowCount()));
    }

    void missingNameInTheThirdChangedRow()
    {
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        frmRSEdit *w = editor(0);
        Sheet &s = w->spdData->sheet();
        QVERIFY(type_(w, 3, 1, QStringLiteral("地址一")));
        QVERIFY(type_(w, 3, 2, QStringLiteral("地址二")));
        // Emptying row 3's name breaks the required ClientName field among three changed rows.
        QVERIFY(type_(w, 2, 3, QString()));
        QVERIFY(type_(w, 3, 3, QStringLiteral("地址三")));
        // The save stops at row 3 with one information message naming the column header, keeps the
        // window modified and puts the cursor on the empty name cell.
        w->Execute("Save");
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.lastText(), QStringLiteral("尚未输入[名称]"));
        QCOMPARE(guard.dialogs.shown.first().icon, Dialogs::Icon::Information);
        QVERIFY(w->Modified);
        QCOMPARE(w->spdData->activeColumn(), 2);
        QCOMPARE(w->spdData->activeRow(), 3);
        // All three keys exist in the table; rows 1 and 2 were written before the stop and row 3
        // was not.
        const QStringList keys{s.cellText(1, 1), s.cellText(1, 2), s.cellText(1, 3)};
        QCOMPARE(f->rows("select Address from Client where ClientID in (" + keys.join(',') + ") order by ClientID")
                     .size(),
                 3);
        QCOMPARE(f->rows("select Address from Client where ClientID=" + keys.at(0)), QStringList{"地址一"});
        QCOMPARE(f->rows("select Address from Client where ClientID=" + keys.at(1)), QStringList{"地址二"});
        // Row 3 in the table must not hold the address typed in the grid.
        QVERIFY(f->rows("select Address from Client where ClientID=" + keys.at(2)) != QStringList{"地址三"});
        // The refill did not run: the grid still shows what was typed.
        QCOMPARE(s.cellText(3, 3), QStringLiteral("地址三"));
    }

    // ---- closing and the next step -----------------------------------------------------------

    void closingAsks_data() { GridUser::addClosingCases(); }
    void closingAsks()
    {
        // Each case from addClosingCases gives whether to edit, the scripted answer, and whether a
        // question, a close and a write are expected.
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        auto *w = static_cast<frmWLInput *>(dataWindow("frmWLInput"));
        // Typing a note into row 1 is what makes the window modified.
        if (modified)
            QVERIFY(type_(w, frmWLInput::ColNote, 1, QStringLiteral("备注")));
        const QString key = w->spdData->sheet().cellText(1, 1);
        guard.dialogs.answers << QMessageBox::StandardButton(answer);
        // Events are processed after CloseDocument so the close, and the question if any, have run
        // before the checks.
        f->app->CloseDocument();
        QApplication::processEvents();
        QCOMPARE(!guard.dialogs.shown.isEmpty(), asked);
        if (asked) {
            QCOMPARE(guard.dialogs.lastText(), QStringLiteral("往来函证输入:已经改变,保存修改吗?"));
            QCOMPARE(guard.dialogs.shown.first().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            QCOMPARE(guard.dialogs.shown.first().icon, Dialogs::Icon::Question);
        }
        // A closed window is no longer found by the fixture's lookup.
        QCOMPARE(f->window<frmWLInput>() == nullptr, closed);
        QCOMPARE(f->rows("select ifnull(Note,'') from ARAP where ARAPID=" + key),
                 QStringList{written ? "备注" : ""});
    }

    void nextStep_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer"); // 0: nothing changed, no question
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QString>("next");
        // Five windows, the bank editor named frmRSEdit-bank, each with the command its next
        // button must call; each gets unchanged, Yes, No and Cancel rows, and only unchanged and
        // Yes go on.
        for (const auto &[name, next] : {std::pair{"frmRSEdit", "SetCustomerData"}, {"frmRSEdit-bank", "SetBankData"},
                                         {"frmWLInput", "WLPrintLetter"}, {"frmBankSavingInput", "SetBankInputLoan"},
                                         {"frmBankLoadInput", "SetBankInputOther"}}) {
            QTest::addRow("%s, unchanged", name) << QString(name) << 0 << true << QString(next);
            QTest::addRow("%s, Yes", name) << QString(name) << int(QMessageBox::Yes) << true << QString(next);
            QTest::addRow("%s, No", name) << QString(name) << int(QMessageBox::No) << false << QString(next);
            QTest::addRow("%s, Cancel", name) << QString(name) << int(QMessageBox::Cancel) << false << QString(next);
        }
    }
    void nextStep()
    {
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QFETCH(QString, next);
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        RecordGridWindow *w = name == "frmRSEdit-bank" ? editor(1) : anyWindow(name);
        // The QPointer turns null when the window is destroyed, showing whether the next step
        // closed it.
        const QPointer<RecordGridWindow> alive(w);
        // Both editor names edit column 3.
        const int col = name.startsWith("frmRSEdit") ? 3 : name == "frmWLInput" ? 8 : 5;
        if (answer) {
            QVERIFY(type_(w, col, 1, QStringLiteral("下一步前")));
            guard.dialogs.answers << QMessageBox::StandardButton(answer);
        }
        // Clearing the recorded calls leaves only the ones the next button makes.
        f->app->calls.clear();
        w->cmdNext->click();
        QApplication::processEvents();
        // A question is shown only in the rows where text was typed.
        QCOMPARE(guard.dialogs.shown.size(), answer ? 1 : 0);
        if (answer)
            QCOMPARE(guard.dialogs.lastText(), w->windowTitle() + ":已经改变,保存修改吗?");
        if (!goesOn) {
            QVERIFY(alive);
            QVERIFY(w->isVisible());
            QVERIFY(w->Modified);
            QVERIFY(f->app->calls.isEmpty());
            QCOMPARE(w->spdData->sheet().cellText(col, 1), QStringLiteral("下一步前"));
            return;
        }
        // Delivering the deferred delete events lets a window closed through deleteLater be
        // destroyed before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QCOMPARE(f->app->calls.value(0), next);
        // After Yes the typed text must be stored once, in Address for the editors, Note for
        // balances, BankAccount for deposits and CurrencyName for loans.
        if (answer == QMessageBox::Yes)
            QCOMPARE(f->rows(QStringLiteral("select count(*) from %1 where %2='下一步前'")
                                 .arg(name.startsWith("frmRSEdit") ? "Client" : name == "frmWLInput" ? "ARAP"
                                      : name == "frmBankSavingInput" ? "BankSaving" : "BankLoan",
                                      name.startsWith("frmRSEdit") ? "Address" : name == "frmWLInput" ? "Note"
                                      : name == "frmBankSavingInput" ? "BankAccount" : "CurrencyName")),
                     QStringList{"1"});
    }

    // ---- commands ------------------------------------------------------------------------------

    void pasteGrowsTheMasterEditor_data()
    {
        // Five lines pasted at row 3 fill rows 3 to 7 and need an entry row at 8 or later; one
        // line at row 1 fits in the three records and leaves four rows.
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("rows");
        QTest::newRow("five lines ending with CR LF at row 3")
            << "甲\r\n乙\r\n丙\r\n丁\r\n戊\r\n" << 3 << 8;
        QTest::newRow("five lines with bare line feeds") << "甲\n乙\n丙\n丁\n戊\n" << 3 << 8;
        QTest::newRow("one line fits") << "甲" << 1 << 4;
    }
    void pasteGrowsTheMasterEditor()
    {
        QFETCH(QString, clipboard);
        QFETCH(int, at);
        QFETCH(int, rows);
        QVERIFY(start());
        frmRSEdit *w = editor(0);
        // The clipboard text is set before the Paste command reads it.
        GridClipboard::setSystemText(clipboard);
        QVERIFY(w->spdData->setActiveCell(2, at));
        w->Execute("Paste");
        const Sheet &s = w->spdData->sheet();
        // Only a lower bound on the row count is checked.
        QVERIFY(s.rowCount() >= rows);
        QCOMPARE(s.cellText(2, s.rowCount()), QString()); // an entry row stays
        QCOMPARE(s.cellText(2, at), QStringLiteral("甲"));
        QVERIFY(w->Modified);
        QVERIFY(w->isRowModified(at));
    }

    void pasteWhileEditingDoesNothing()
    {
        QVERIFY(start());
        auto *w = static_cast<frmWLInput *>(dataWindow("frmWLInput"));
        GridClipboard::setSystemText(QStringLiteral("贴"));
        w->spdData->setActiveCell(frmWLInput::ColNote, 1);
        w->spdData->setFocus();
        // While the cell is in edit mode the window's Paste leaves the cell empty; after edit mode
        // ends the same command pastes and marks the row.
        w->spdData->setEditMode(true);
        QVERIFY(w->spdData->editMode());
        w->Execute("Paste");
        w->spdData->setEditMode(false);
        QCOMPARE(w->spdData->sheet().cellText(frmWLInput::ColNote, 1), QString());
        w->Execute("Paste");
        QCOMPARE(w->spdData->sheet().cellText(frmWLInput::ColNote, 1), QStringLiteral("贴"));
        QVERIFY(w->isRowModified(1));
    }

    void otherCommandsGoToTheGrid()
    {
        QVERIFY(start());
        auto *w = static_cast<frmWLInput *>(dataWindow("frmWLInput"));
        // The selection after SelectAll must reach the last row and the last column.
        w->Execute("SelectAll");
        const SheetRange all = w->spdData->selection();
        QCOMPARE(all.row2, w->spdData->sheet().rowCount());
        QCOMPARE(all.col2, w->spdData->sheet().columnCount());
        // Nothing typed yet: Undo has nothing to take back. ("Clear" empties
        // the selection: its own test.)
        for (const char *cmd : {"Delete", "Undo", "Refresh", "save"})
            QCOMPARE(w->Execute(cmd), false);
        QVERIFY(!w->Modified);
        frmRSEdit *e = editor(0);
        e->Execute("SelectAllCheck"); // not this window's: nothing
        QVERIFY(!e->Modified);
    }

    void rightClickOpensTheEditMenu()
    {
        QVERIFY(start());
        frmRSEdit *w = editor(0);
        QTableView *t = w->spdData->tableView();
        // Right-clicks the centre of the cell at model row 0, column 1; the menu expected is that
        // of the PopEdit band.
        const QRect cell = t->visualRect(w->spdData->model()->index(0, 1));
        QTest::mouseClick(t->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
        QMenu *menu = f->main()->AB()->band("PopEdit")->menu();
        // Polls until the menu appears, then hides it before the test ends.
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
    }

    // ---- ticks and numbers -----------------------------------------------------------------------

    void numbering_data()
    {
        QTest::addColumn<QString>("ticks");   // per row in grid order
        QTest::addColumn<QString>("hidden");  // rows hidden (deleted) before numbering
        QTest::addColumn<QStringList>("numbers");
        // Numbers run from 0001 over ticked rows in grid order, unticked rows get an empty number,
        // and a ticked hidden row still takes its number.
        QTest::newRow("second and third ticked") << "011" << "000" << QStringList{"", "0001", "0002"};
        QTest::newRow("all ticked") << "111" << "000" << QStringList{"0001", "0002", "0003"};
        QTest::newRow("none ticked") << "000" << "000" << QStringList{"", "", ""};
        QTest::newRow("hidden ticked row numbered too") << "111" << "010" << QStringList{"0001", "0002", "0003"};
    }
    void numbering()
    {
        QFETCH(QString, ticks);
        QFETCH(QString, hidden);
        QFETCH(QStringList, numbers);
        QVERIFY(start());
        auto *w = static_cast<frmWLInput *>(dataWindow("frmWLInput"));
        Sheet &s = w->spdData->sheet();
        // Each tick goes through toggleCheckBox on ColSelected, which must succeed; hiding is then
        // set or cleared for every row.
        for (int r = 1; r <= 3; ++r) {
            if (ticks.at(r - 1) == u'1')
                QVERIFY(w->spdData->toggleCheckBox(frmWLInput::ColSelected, r));
            s.setRowHidden(r, hidden.at(r - 1) == u'1');
        }
        // The number command marks all three rows and the window, ticked or not.
        w->cmdNumber->click();
        QVERIFY(w->Modified);
        for (int r = 1; r <= 3; ++r) {
            QCOMPARE(s.cellText(frmWLInput::ColNo, r), numbers.at(r - 1));
            QVERIFY(w->isRowModified(r));
        }
        w->Execute("Save");
        // A deleted row is gone with its number; the refill brings it back
        // without one while it is still a counterparty.
        QStringList expected;
        // A hidden row's number is expected to be empty in the table, others keep the grid's
        // number; ordering by ClientName matches the grid's order.
        for (int r = 1; r <= 3; ++r)
            expected << (hidden.at(r - 1) == u'1' ? QString() : numbers.at(r - 1));
        QCOMPARE(f->rows("select ifnull([No],'') from ARAP order by ClientName"), expected);
    }

    void letterNumbers_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        // Numbers are padded to four digits with zeros, so 12 gives 0012, while a five-digit
        // number such as 12345 stays as it is.
        QTest::newRow("1") << 1 << "0001";
        QTest::newRow("12") << 12 << "0012";
        QTest::newRow("12345") << 12345 << "12345";
    }
    void letterNumbers()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        // letterNumber is called on the class without starting a fixture.
        QCOMPARE(frmWLInput::letterNumber(n), text);
    }

    void tickCommands()
    {
        QVERIFY(start());
        auto *w = static_cast<frmWLInput *>(dataWindow("frmWLInput"));
        Sheet &s = w->spdData->sheet();
        // Row 2 ticked and row 3 hidden give the tick pattern 010 in column 2.
        QVERIFY(w->spdData->toggleCheckBox(frmWLInput::ColSelected, 2));
        s.setRowHidden(3, true);
        // Row marks and the window flag are cleared first, so only the reverse command can set
        // them again.
        for (int r = 1; r <= 3; ++r)
            RecordMarks::setModified(s, r, RecordMarkStore::RowHeader, false);
        w->Modified = false;

        // Reversing twice leaves the ticks as they were, every row marked.
        f->main()->dispatchTool("toolUnselectCheck");
        // One reverse turns 010 into 101, the hidden row 3 included.
        QCOMPARE(s.cellText(2, 1) + s.cellText(2, 2) + s.cellText(2, 3), QStringLiteral("101"));
        f->main()->dispatchTool("toolUnselectCheck");
        QCOMPARE(s.cellText(2, 1) + s.cellText(2, 2) + s.cellText(2, 3), QStringLiteral("010"));
        for (int r = 1; r <= 3; ++r)
            QVERIFY(w->isRowModified(r));
        QVERIFY(w->Modified);

        // All ticked, hidden rows too.
        f->main()->dispatchTool("toolSelectCheck");
        QCOMPARE(s.cellText(2, 1) + s.cellText(2, 2) + s.cellText(2, 3), QStringLiteral("111"));

        // The select button opens the menu with both commands.
        w->cmdSelect->click();
        QMenu *menu = f->main()->AB()->band("PopSelectCheck")->menu();
        QTRY_VERIFY(menu->isVisible());
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        QCOMPARE(texts, (QStringList{"全部选择(&A)", "反向选择(&D)"}));
        menu->hide();

        // The save writes every marked row, then the refill shows them all ticked but the deleted one.
        w->Execute("Save");
        // Two rows are stored as selected even though all three show ticked, the hidden row 3 not
        // counted.
        QCOMPARE(f->rows("select count(*) from ARAP where selected"), QStringList{"2"});
        QCOMPARE(s.rowCount(), 3); // statement 1 brought the deleted counterparty's row back
        QCOMPARE(f->rows("select count(*) from ARAP"), QStringList{"3"});
    }

    // ---- bank rows -----------------------------------------------------------------------------------

    void insertOnABanksRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::newRow("deposits") << "frmBankSavingInput" << "BankSaving";
        QTest::newRow("loans") << "frmBankLoadInput" << "BankLoan";
    }
    void insertOnABanksRow()
    {
        QFETCH(QString, name);
        QFETCH(QString, table);
        QVERIFY(start());
        auto *w = static_cast<RecordGridBankWindow *>(dataWindow(name));
        Sheet &s = w->spdData->sheet();
        // Column 3 shows bank names; the row found is that of bank B, whose key is kept to follow
        // it.
        const int rowB = rowOf(s, 3, QStringLiteral("银行B"));
        QVERIFY(rowB > 0);
        const QString keyB = s.cellText(1, rowB);
        // The add button inserts at the active row: the new row takes that place with bank id 5
        // and the name in columns 2 and 3, an empty key and empty other cells.
        w->spdData->setActiveCell(5, rowB);
        w->cmdAdd->click();
        QCOMPARE(s.rowCount(), 3);
        QVERIFY(w->Modified);
        QCOMPARE(s.cellText(1, rowB), QString());
        QCOMPARE(s.cellText(2, rowB), QStringLiteral("5"));
        QCOMPARE(s.cellText(3, rowB), QStringLiteral("银行B"));
        for (int c = 4; c <= s.columnCount(); ++c)
            QCOMPARE(s.cellText(c, rowB), QString());
        QCOMPARE(s.cellText(1, rowB + 1), keyB); // the bank's row moved down
        // Both rows of the bank show one name cell.
        QCOMPARE(s.columnMerge(3), ColumnMerge::Always);
        // Typing an account into the new row lets the save write a second record for bank 5.
        QVERIFY(type_(w, 4, rowB, QStringLiteral("第二户")));
        w->Execute("Save");
        QCOMPARE(f->rows(QStringLiteral("select count(*) from %1 where BankID=5 and BankName='银行B'").arg(table)),
                 QStringList{"2"});
    }

    void deletingABanksOnlyRowBringsAPlaceholderBack_data()
    {
        // Reuses the window and table pairs of the insert test.
        insertOnABanksRow_data();
    }
    void deletingABanksOnlyRowBringsAPlaceholderBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, table);
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        guard.dialogs.answers << QMessageBox::Ok;
        auto *w = static_cast<RecordGridBankWindow *>(dataWindow(name));
        Sheet &s = w->spdData->sheet();
        // Bank A begins with a single row, the placeholder from the opening fill.
        const int rowA = rowOf(s, 3, QStringLiteral("银行A"));
        const QString keyA = s.cellText(1, rowA);
        w->spdData->setActiveCell(5, rowA);
        // The OK answer queued before opening confirms this deletion.
        w->cmdDelete->click();
        QVERIFY(s.isRowHidden(rowA));
        w->Execute("Save");
        // The save deleted it; the refill's placeholder statement made a new one.
        QCOMPARE(f->rows(QStringLiteral("select count(*) from %1 where _rowid_=%2").arg(table, keyA)),
                 QStringList{"0"});
        // Bank A has id 4; after the save exactly one row for it exists again, with a new key and
        // not hidden.
        QCOMPARE(f->rows(QStringLiteral("select count(*) from %1 where BankID=4").arg(table)), QStringList{"1"});
        const int again = rowOf(s, 3, QStringLiteral("银行A"));
        QVERIFY(again > 0);
        QVERIFY(s.cellText(1, again) != keyA);
        QVERIFY(!s.isRowHidden(again));
    }
};

TAVO_TEST_MAIN(TestRecordGrid)
#include "tst_recordgrid.moc"
