// The window of the bank letter's items 3 to 14 ("银行其他事项") on real
// account sets, driven as a user drives it: a bank clicked in the list, an
// item chosen on its tabs, 插入, values typed into the grid, 保存, 删除, the
// questions answered by script; what reached the file is read back through a
// connection of its own.
#include "base/BarBand.h"
#include "base/BarLayer.h"
#include "base/BarTool.h"
#include "data/frmBankOtherInput.h"
#include "RecordGridFixture.h"
#include "data/BankItemTables.h"
#include "replies/AccountSetSchema.h"
#include "ScriptedDialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

using namespace GridUser;

namespace {

// The exact save question the window asks when the user would leave unsaved changes.
const QString Question = QStringLiteral("银行其他事项:已经改变,保存修改吗?");

// The banks of the "banks" fixture.
constexpr int Jia = 11; // 甲银行
// These ids are what a saved line's BankID must hold. 丙银行 is 13, written out where it is used.
constexpr int Yi = 12;  // 乙银行
constexpr int Ding = 14; // 丁银行

} // namespace

// Each test starts a fresh RecordGridFixture through start() or directly, and cleanup drops it.
// The window works on the program's connection, gDatabase, while onDisk reads the file through a
// connection of its own.
class TestBankOtherInput : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordGridFixture> f;

    // The four banks of the "banks" fixture on an account set that has the
    // items' tables, as every account set has them once the program opened
    // it writable; lines is run on it first.
    bool start(const QString &lines = QString())
    {
        f = std::make_unique<RecordGridFixture>();
        // The "banks" fixture gives four Type 1 clients, 甲 to 丁, with ids 11 to 14.
        if (!f->start({"banks"}))
            return false;
        if (!AccountSetSchema::hasBankItems(*gDatabase)) {
            qWarning("the account set has no item tables");
            return false;
        }
        // The extra lines run on the program's connection before the window opens, so its first
        // fill shows them.
        if (!lines.isEmpty() && !gDatabase->executeScript(lines.toUtf8())) {
            qWarning("lines not added");
            return false;
        }
        // A fixed size makes the column widths and label positions the tests measure the same on
        // every run.
        f->main()->resize(1200, 850);
        return true;
    }

    frmBankOtherInput *open()
    {
        // Opens the window the way its menu command does; window() returns it, or null when none
        // is open.
        f->app->SetBankInputOther();
        return f->window<frmBankOtherInput>();
    }

    // What the file holds, read through a connection of its own.
    QStringList onDisk(const QString &sql) const
    {
        // A separate read-only connection shows only what was written to the file, not what the
        // window holds.
        Result<std::shared_ptr<Database>> db = Database::open(f->path, Database::OpenMode::ReadOnly);
        if (!db) {
            qWarning("%s", qPrintable(db.errorText()));
            return {};
        }
        // The tests compare each row as one string with its values joined by "|", such as
        // "11|J-2".
        return AccountSetFixture::rows(**db, sql);
    }

    // Clicks the bank in the list.
    static bool chooseBank(frmBankOtherInput *w, const QString &name)
    {
        const QList<QListWidgetItem *> found = w->lstBank->findItems(name, Qt::MatchExactly);
        // Exactly one item must have the name; none or several gives false.
        if (found.size() != 1)
            return false;
        QListWidget *list = w->lstBank;
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found.first()).center());
        QApplication::processEvents();
        // True only if the click really moved the current item. After Cancel on the save question
        // the window keeps the old bank, and this returns false.
        return list->currentItem() == found.first();
    }

    // Moves along the item tabs with the arrow keys (the later tabs lie
    // beyond the bar's width, as on a user's screen).
    static bool chooseItem(frmBankOtherInput *w, int index)
    {
        QTabBar *tabs = w->tabItem;
        tabs->setFocus(Qt::TabFocusReason);
        // The loop is bounded by the tab count, so a tab the window refuses to leave cannot make
        // it press keys forever. A refusal returns false.
        for (int i = 0; i < tabs->count() && tabs->currentIndex() != index; ++i)
            QTest::keyClick(tabs, tabs->currentIndex() < index ? Qt::Key_Right : Qt::Key_Left);
        return tabs->currentIndex() == index;
    }

    // 插入, then the values typed into the new line from its first value on
    // (an empty value is left alone); the row of the new line.
    static int addLine(frmBankOtherInput *w, const QStringList &values)
    {
        w->cmdAdd->click();
        GridView *grid = w->spdData;
        const int row = grid->activeRow();
        // The cursor waits in the new line's first value, in the grid.
        if (grid->activeColumn() != frmBankOtherInput::ColFirstValue || row != grid->sheet().rowCount()
            || !grid->isAncestorOf(QApplication::focusWidget())) {
            qWarning("insert left the cursor at %d,%d", grid->activeColumn(), row);
            return 0;
        }
        // The value at i goes into column ColFirstValue + i. An empty value leaves that cell
        // untouched.
        for (int i = 0; i < values.size(); ++i)
            if (!values.at(i).isEmpty() && !type(grid, frmBankOtherInput::ColFirstValue + i, row, values.at(i)))
                return 0;
        return row;
    }

private slots:
    void cleanup() { f.reset(); }

    // ---- opening ------------------------------------------------------------------------------

    void opensFromItsTools_data()
    {
        // Names of the two tool bands that carry the same tool.
        QTest::addColumn<QString>("band");
        QTest::newRow("函证 menu") << "popAudit";
        QTest::newRow("quick panel") << "QuickPanel";
    }
    void opensFromItsTools()
    {
        QFETCH(QString, band);
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        BarTool *tool = f->main()->AB()->band(band)->tool(QStringLiteral("toolBankInputOther"));
        QVERIFY(tool);
        QCOMPARE(tool->caption(), QStringLiteral("银行其他事项"));
        QVERIFY(!tool->icon().isNull());
        // Triggers the tool as a click would. No message may appear, and the window opens
        // maximized in its MDI subwindow.
        tool->action()->trigger();
        auto *w = f->window<frmBankOtherInput>();
        QVERIFY(w);
        QVERIFY(guard.dialogs.shown.isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("银行其他事项"));
        QVERIFY(qobject_cast<QMdiSubWindow *>(w->parentWidget())->isMaximized());
        // A second trigger opens no second window.
        tool->action()->trigger(); // once only
        QCOMPARE(f->main()->childWindows().size(), 1);

        // Every bank by name, the first one chosen.
        QStringList banks;
        for (int r = 0; r < w->lstBank->count(); ++r)
            banks << w->lstBank->item(r)->text();
        // The banks are the Type 1 clients in name order, with the first one chosen.
        QCOMPARE(banks, f->rows("select ClientName from Client where Type = 1 order by ClientName"));
        QCOMPARE(w->lstBank->currentRow(), 0);
        // One tab per item in the letter's order, the first chosen.
        QStringList tabs;
        for (int i = 0; i < w->tabItem->count(); ++i)
            tabs << w->tabItem->tabText(i);
        // Tab index i stands for BankItemTables::all() at i. Other tests choose items by these
        // indexes, such as 12 for 14 其他事项.
        QCOMPARE(tabs, (QStringList{"3 注销帐户", "4 委托贷款（委托人）", "5 委托贷款（借款人）", "6(1) 对外担保",
                                    "6(2) 银行担保", "7 银行承兑汇票", "8 贴现汇票", "9 托收汇票", "10 信用证",
                                    "11 外汇合约", "12 托管证券", "13 理财产品", "14 其他事项"}));
        QCOMPARE(w->tabItem->currentIndex(), 0);
        QCOMPARE(w->cmdAdd->text(), QStringLiteral("插入(&A)"));
        QCOMPARE(w->cmdDelete->text(), QStringLiteral("删除(&D)"));
        QCOMPARE(w->cmdSave->text(), QStringLiteral("保存(&S)"));
        QCOMPARE(w->cmdNext->text(), QStringLiteral("下一步：打印银行询证函"));
    }

    // Every item shows its table's columns with their captions, the key and
    // the bank hidden, and its heading as the letter prints it.
    void everyItemShowsItsColumns()
    {
        QVERIFY(start());
        auto *w = open();
        QVERIFY(w);
        const auto &tables = BankItemTables::all();
        for (int i = 0; i < int(tables.size()); ++i) {
            QVERIFY(chooseItem(w, i));
            const BankItemTables::Table &t = tables.at(size_t(i));
            const Sheet &s = w->spdData->sheet();
            // Captions of the item table's columns in column order. The left join with ifnull
            // gives '' for a field without a caption, so the list still has one entry per column
            // and its length matches the grid's.
            const QStringList captions = f->rows(
                QStringLiteral("select ifnull(p.Caption, '') from pragma_table_info('%1') f left join FieldProperty p "
                               "on p.TableName = '%1' and p.FieldName = f.name order by f.cid")
                    .arg(QLatin1String(t.name)));
            QCOMPARE(s.columnCount(), captions.size());
            for (int c = 1; c <= s.columnCount(); ++c) {
                // Grid column c (from 1) shows table column c-1. Every column before ColFirstValue
                // (the key and the bank) is hidden; every other one carries its non-empty caption.
                QCOMPARE(s.isColumnHidden(c), c < frmBankOtherInput::ColFirstValue);
                if (c < frmBankOtherInput::ColFirstValue)
                    continue;
                QVERIFY(!captions.at(c - 1).isEmpty());
                QCOMPARE(s.columnHeaderText(c), captions.at(c - 1));
                // The caption reads whole.
                const QFontMetrics header(s.cellStyle(c, 0).font());
                // The column is at least as wide as its caption set in the header's font.
                QVERIFY2(w->spdData->tableView()->columnWidth(c - 1)
                             >= header.horizontalAdvance(s.columnHeaderText(c)),
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(t.name), s.columnHeaderText(c))));
            }
            // The heading is the item's number, a space, its title and a full-width colon.
            QCOMPARE(w->lblItem->text(),
                     QStringLiteral("%1 %2：").arg(QLatin1String(t.number), QString::fromUtf16(t.title)));
        }
    }

    // With a line in every item: amounts, dates and numbers of accounts,
    // bills and contracts show whole, and so does every caption. Pictures of
    // the items are kept when TAVO_SHOT_DIR is set.
    void linesShowWhole()
    {
        // Lines with long values for 丁银行 (id 14) in six of the item tables.
        QVERIFY(start(
            "INSERT INTO BankClosed (BankID, BankName, AccountName, BankAccount, CurrencyName, CloseDate) VALUES "
            "(14, '丁银行', '示范机械制造有限公司', '6228 4801 2345 6789 012', '人民币', '2025-09-30');"
            "INSERT INTO BankEntrustLend (BankID, BankName, AccountName, SettleAccount, OtherParty, CurrencyName, Rate, "
            "Money, StartDate, EndDate, Note) VALUES (14, '丁银行', '示范机械制造有限公司', '6228 4801 2345 6789 013', "
            "'示范精密零件有限公司', '人民币', '4.35%', 12345678.9, '2025-01-01', '2026-12-31', '按季付息');"
            "INSERT INTO BankGuaranteeGiven (BankID, BankName, Guaranteed, GuaranteeForm, CurrencyName, Money, EndDate, "
            "ContractNo, Note) VALUES (14, '丁银行', '示范精密零件有限公司', '连带责任保证', '人民币', 50000000, "
            "'2027-06-30', 'BZ-2025-000123', NULL);"
            "INSERT INTO BankDiscount (BankID, BankName, BillNo, Acceptor, CurrencyName, Money, IssueDate, DueDate, "
            "DiscountDate, DiscountRate, NetAmount) VALUES (14, '丁银行', '1304 5810 0001 2025 0930 0012 3456 7', "
            "'示范汽车有限公司', '人民币', 1000000, '2025-09-30', '2026-03-30', '2025-10-15', '1.45%', 992991.67);"
            "INSERT INTO BankWealth (BankID, BankName, ProductName, ProductType, CurrencyName, Shares, NetValue, BuyDate, "
            "DueDate, Restricted) VALUES (14, '丁银行', '稳健添利182天', '固定收益类', '人民币', '3000000', '1.0213', "
            "'2025-07-01', '2025-12-30', '否');"
            "INSERT INTO BankOtherMatter (BankID, BankName, Matter) VALUES (14, '丁银行', "
            "'本公司在贵行开立的保证金帐户余额 200,000.00 元，用于开立银行承兑汇票。');"));
        auto *w = open();
        QVERIFY(chooseBank(w, QStringLiteral("丁银行")));
        for (int i = 0; i < w->tabItem->count(); ++i) {
            QVERIFY(chooseItem(w, i));
            const Sheet &s = w->spdData->sheet();
            QTableView *view = w->spdData->tableView();
            // Every value column's caption must fit. For numbers, dates, and account, settlement,
            // bill and contract numbers, every cell's shown text must fit as well; other text
            // columns may be cut short.
            for (int c = frmBankOtherInput::ColFirstValue; c <= s.columnCount(); ++c) {
                const QFontMetrics header(s.cellStyle(c, 0).font());
                QVERIFY2(view->columnWidth(c - 1) >= header.horizontalAdvance(s.columnHeaderText(c)),
                         qPrintable(s.columnHeaderText(c)));
                const CellType type = s.style(s.columnStyleIndex(c)).type;
                const bool whole = type == CellType::Number || type == CellType::Date
                                   || QStringList{"BankAccount", "SettleAccount", "BillNo", "ContractNo"}.contains(
                                       s.columnFieldName(c));
                for (int r = 1; whole && r <= s.rowCount(); ++r)
                    QVERIFY2(QFontMetrics(s.cellStyle(c, r).font()).horizontalAdvance(s.displayText(c, r))
                                 <= view->columnWidth(c - 1),
                             qPrintable(s.displayText(c, r)));
            }
            // A picture is kept only for an item that has lines.
            if (s.rowCount() > 0)
                TestSupport::keepPicture(f->main(), QStringLiteral("frmBankOtherInput-%1")
                                                        .arg(QLatin1String(BankItemTables::all().at(size_t(i)).number)));
        }
    }

    // ---- typing and saving ---------------------------------------------------------------------

    void typedLinesReachTheirTable_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<int>("bankId");
        QTest::addColumn<QStringList>("values"); // typed from the first value column on
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("stored");
        // The tab index follows the tab order shown in opensFromItsTools. The typeof columns show
        // how the value was stored: a date as text, an amount as real.
        QTest::newRow("3 注销帐户: a date")
            << 0 << "乙银行" << Yi << QStringList{"公司", "6222-9", "人民币", "2024-06-30"} << "BankClosed"
            << "AccountName, BankAccount, CurrencyName, CloseDate, typeof(CloseDate)"
            << "公司|6222-9|人民币|2024-06-30|text";
        QTest::newRow("6(1) 对外担保: an amount with decimals")
            << 3 << "丁银行" << Ding << QStringList{"子公司", "保证", "人民币", "1500000.5", "2026-03-31", "DB-01", "续保"}
            << "BankGuaranteeGiven"
            << "Guaranteed, GuaranteeForm, CurrencyName, Money, typeof(Money), EndDate, ContractNo, Note"
            << "子公司|保证|人民币|1500000.5|real|2026-03-31|DB-01|续保";
        QTest::newRow("8 贴现汇票: two amounts, three dates, values left empty")
            << 6 << "甲银行" << Jia
            << QStringList{"HP-1", "", "人民币", "200000", "2025-01-10", "2025-07-10", "2025-02-01", "2.1%", "197900.25"}
            << "BankDiscount"
            << "BillNo, Acceptor, Money, typeof(Money), IssueDate, DueDate, DiscountDate, "
               "DiscountRate, NetAmount, typeof(NetAmount)"
            << "HP-1||200000|real|2025-01-10|2025-07-10|2025-02-01|2.1%|197900.25|real";
        QTest::newRow("14 其他事项: one text")
            << 12 << "丙银行" << 13 << QStringList{"本公司在贵行有一笔保证金。"} << "BankOtherMatter"
            << "Matter" << "本公司在贵行有一笔保证金。";
    }
    void typedLinesReachTheirTable()
    {
        QFETCH(int, tab);
        QFETCH(QString, bank);
        QFETCH(int, bankId);
        QFETCH(QStringList, values);
        QFETCH(QString, table);
        QFETCH(QString, fields);
        QFETCH(QString, stored);
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        auto *w = open();
        QVERIFY(w);
        QVERIFY(chooseBank(w, bank));
        QVERIFY(chooseItem(w, tab));
        QCOMPARE(w->spdData->sheet().rowCount(), 0);
        QVERIFY(w->lblNone->isVisible());

        // Inserting a line marks the window modified and hides the no-business label; saving
        // clears the flag without any message.
        const int row = addLine(w, values);
        QVERIFY(row > 0);
        QVERIFY(w->Modified);
        QVERIFY(!w->lblNone->isVisible());
        w->cmdSave->click();
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        QVERIFY(!w->Modified);

        // The first row expects "12|integer|乙银行|公司|6222-9|人民币|2024-06-30|text". bankId fills %1,
        // then the two-argument arg fills %2 with the bank and %3 with the stored values.
        QCOMPARE(onDisk(QStringLiteral("select BankID, typeof(BankID), BankName, %1 from %2").arg(fields, table)),
                 QStringList{QStringLiteral("%1|integer|%2|%3").arg(bankId).arg(bank, stored)});
        // The refill shows the saved line with its key.
        const Sheet &s = w->spdData->sheet();
        QCOMPARE(s.rowCount(), 1);
        // After saving, the grid is filled again, and the line shows the key the file gave it.
        QCOMPARE(s.cellText(frmBankOtherInput::ColKey, 1), onDisk("select max(_rowid_) from " + table).value(0));
    }

    // A day that does not exist stops the save at its cell with a message;
    // nothing typed is lost, and the corrected line is written.
    void impossibleDateStopsTheSave()
    {
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        auto *w = open();
        QVERIFY(chooseBank(w, QStringLiteral("甲银行")));
        const int row = addLine(w, {"公司", "6222-1", "人民币", "2025-02-30"});
        QVERIFY(row > 0);
        const int dateCol = frmBankOtherInput::ColFirstValue + 3;
        // The cursor is put back on the first value, so moving to the bad date can be seen.
        w->spdData->setActiveCell(frmBankOtherInput::ColFirstValue, row);
        w->cmdSave->click();
        // A 30 February gives exactly one message quoting the text typed. The window stays
        // modified and the cursor moves to that date cell. The other values stay, and nothing
        // reaches the file.
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QVERIFY(guard.dialogs.lastText().contains(QStringLiteral("2025-02-30")));
        QVERIFY(w->Modified);
        QCOMPARE(w->spdData->activeColumn(), dateCol);
        QCOMPARE(w->spdData->activeRow(), row);
        QCOMPARE(w->spdData->sheet().cellText(frmBankOtherInput::ColFirstValue + 1, row), QStringLiteral("6222-1"));
        QCOMPARE(onDisk("select count(*) from BankClosed"), QStringList{"0"});

        QVERIFY(type(w->spdData, dateCol, row, QStringLiteral("2025-02-28")));
        // The message count stays at 1: the corrected line is saved with no further message, under
        // 甲银行's id 11.
        w->cmdSave->click();
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(onDisk("select BankID, BankAccount, CloseDate from BankClosed"), QStringList{"11|6222-1|2025-02-28"});
    }

    // 删除 and the Delete key take out a line of the chosen bank only; the
    // last one gone, the window says what the letter will say.
    void deletingLines()
    {
        // 甲银行 (11) gets two lines and 乙银行 (12) one, so deleting can be seen to touch the chosen
        // bank only.
        QVERIFY(start("INSERT INTO BankClosed (BankID, BankName, BankAccount) VALUES "
                      "(11, '甲银行', 'J-1'), (11, '甲银行', 'J-2'), (12, '乙银行', 'Y-1');"));
        ScriptedDialogsGuard guard;
        auto *w = open();
        QVERIFY(chooseBank(w, QStringLiteral("甲银行")));
        const Sheet &s = w->spdData->sheet();
        QCOMPARE(s.rowCount(), 2);
        QVERIFY(!w->lblNone->isVisible());

        // 删除 on the first line; the question answered OK.
        guard.dialogs.answers = {QMessageBox::Ok};
        w->spdData->setActiveCell(frmBankOtherInput::ColFirstValue, 1);
        w->cmdDelete->click();
        QCOMPARE(guard.dialogs.lastText(), QStringLiteral("确认删除吗?"));
        // A deleted line is only hidden until the save. The label stays hidden because a line is
        // still shown.
        QVERIFY(s.isRowHidden(1));
        QVERIFY(!w->lblNone->isVisible());
        w->cmdSave->click();
        QCOMPARE(onDisk("select BankID, BankAccount from BankClosed order by 2"),
                 (QStringList{"11|J-2", "12|Y-1"}));

        // The Delete key on the last line; the label shows before the save.
        guard.dialogs.answers = {QMessageBox::Ok};
        // After the save the grid was filled again, so the line left (J-2) is row 1.
        w->spdData->setActiveCell(frmBankOtherInput::ColFirstValue + 1, 1);
        // The Delete key asks the same question (two questions in all by the save) and shows the
        // label before anything is written.
        press(w->spdData, Qt::Key_Delete);
        QVERIFY(w->lblNone->isVisible());
        QCOMPARE(w->lblNone->text(), QStringLiteral("本公司无此项业务"));
        QVERIFY(w->Modified);
        w->cmdSave->click();
        QCOMPARE(guard.dialogs.shown.size(), 2);
        QCOMPARE(onDisk("select BankID, BankAccount from BankClosed"), QStringList{"12|Y-1"});
        // After the save, 甲银行 has no line and only 乙银行's line is left in the file.
        QCOMPARE(s.rowCount(), 0);
        QVERIFY(w->lblNone->isVisible());
    }

    // ---- what the letter will say ------------------------------------------------------------------

    void noBusinessLabel_data()
    {
        QTest::addColumn<QString>("bank");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a line for the item") << "甲银行" << 0 << false;
        QTest::newRow("another bank's line only") << "乙银行" << 0 << true;
        // Tab 4 is 6(2) 银行担保, whose table holds 丙银行's line only.
        QTest::newRow("a line for another item only") << "甲银行" << 4 << true;
        QTest::newRow("6(2) 银行担保 with a line") << "丙银行" << 4 << false;
        QTest::newRow("no line at all") << "丁银行" << 12 << true;
    }
    void noBusinessLabel()
    {
        QFETCH(QString, bank);
        QFETCH(int, tab);
        QFETCH(bool, shown);
        QVERIFY(start("INSERT INTO BankClosed (BankID, BankName, BankAccount) VALUES (11, '甲银行', 'J-1');"
                      "INSERT INTO BankGuaranteeReceived (BankID, BankName, Guaranteed) VALUES (13, '丙银行', '本公司');"));
        auto *w = open();
        QVERIFY(chooseBank(w, bank));
        QVERIFY(chooseItem(w, tab));
        QCOMPARE(w->lblNone->isVisible(), shown);
        QCOMPARE(w->spdData->sheet().rowCount(), shown ? 0 : 1);
        QCOMPARE(w->lblNone->text(), QStringLiteral("本公司无此项业务"));
        // Grey, beside the item's heading.
        const QColor text = w->lblNone->palette().color(w->lblNone->foregroundRole());
        QVERIFY(text.red() == text.green() && text.green() == text.blue());
        QVERIFY(text.red() > 64 && text.red() < 200);
        // The label shares the heading's row to its right, and the heading sits above the grid.
        QCOMPARE(w->lblNone->y(), w->lblItem->y());
        QVERIFY(w->lblNone->x() >= w->lblItem->geometry().right());
        QVERIFY(w->lblItem->geometry().bottom() < w->spdData->y());
        if (shown)
            TestSupport::keepPicture(f->main(), QStringLiteral("frmBankOtherInput-none"));
    }

    // ---- changes pending -----------------------------------------------------------------------------

    void switchingWithChangesAsks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<bool>("written");
        for (const char *how : {"bank", "item"}) {
            // Nothing changed means no question, so the answer is 0 and unused. Yes saves then
            // switches, No switches and drops the line, and Cancel stays put.
            QTest::addRow("%s, nothing changed", how) << how << false << 0 << true << false;
            QTest::addRow("%s, Yes", how) << how << true << int(QMessageBox::Yes) << true << true;
            QTest::addRow("%s, No", how) << how << true << int(QMessageBox::No) << true << false;
            QTest::addRow("%s, Cancel", how) << how << true << int(QMessageBox::Cancel) << false << false;
        }
    }
    void switchingWithChangesAsks()
    {
        QFETCH(QString, how);
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, switched);
        QFETCH(bool, written);
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        auto *w = open();
        QVERIFY(chooseBank(w, QStringLiteral("甲银行")));
        QListWidgetItem *jia = w->lstBank->currentItem();
        int row = 0;
        if (modified) {
            // The first value is left empty, and 待存 goes into the BankClosed line's second value,
            // BankAccount.
            row = addLine(w, {"", "待存"});
            QVERIFY(row > 0);
        }
        // The answer is queued even where no question comes; then it is never used.
        guard.dialogs.answers << QMessageBox::StandardButton(answer);
        if (how == "bank") {
            const bool moved = chooseBank(w, QStringLiteral("乙银行"));
            QCOMPARE(moved, switched);
        } else {
            // The next tab, clicked.
            QTest::mouseClick(w->tabItem, Qt::LeftButton, Qt::NoModifier, w->tabItem->tabRect(1).center());
            QApplication::processEvents();
            QCOMPARE(w->tabItem->currentIndex(), switched ? 1 : 0);
        }
        QCOMPARE(guard.dialogs.shown.size(), modified ? 1 : 0);
        if (modified) {
            QCOMPARE(guard.dialogs.lastText(), Question);
            // The question offers Yes, No and Cancel.
            QCOMPARE(guard.dialogs.shown.first().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        }
        QCOMPARE(onDisk("select count(*) from BankClosed where BankID = 11 and BankAccount = '待存'"),
                 QStringList{written ? "1" : "0"});
        // After Cancel nothing moves: the same bank and selection, the first tab, the typed line,
        // and the modified flag. A save then writes the line for 甲银行 (11), not the bank that was
        // clicked.
        if (!switched) {
            // Everything as before the click: the bank, its selection, the typed line.
            QCOMPARE(w->lstBank->currentItem(), jia);
            QCOMPARE(w->lstBank->selectedItems(), QList<QListWidgetItem *>{jia});
            QCOMPARE(w->tabItem->currentIndex(), 0);
            QVERIFY(w->Modified);
            QCOMPARE(w->spdData->sheet().cellText(frmBankOtherInput::ColFirstValue + 1, row), QStringLiteral("待存"));
            QVERIFY(!w->lblNone->isVisible());
            // A save afterwards writes the line to the bank it was typed for.
            w->cmdSave->click();
            QCOMPARE(onDisk("select BankID, BankName from BankClosed where BankAccount = '待存'"),
                     QStringList{"11|甲银行"});
            return;
        }
        // After a switch, the flag is clear and the bank or item reached shows no line.
        QVERIFY(!w->Modified);
        QCOMPARE(w->spdData->sheet().rowCount(), 0); // the other bank or item has no line
        QVERIFY(w->lblNone->isVisible());
    }

    void closingAsks_data() { addClosingCases(); }
    // Closes the account set with the window on 丁银行's item 14. The question comes only with a
    // pending line, and the row decides whether the window closes and whether the line was
    // written.
    void closingAsks()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        auto *w = open();
        QVERIFY(chooseBank(w, QStringLiteral("丁银行")));
        QVERIFY(chooseItem(w, 12));
        if (modified)
            QVERIFY(addLine(w, {"关闭前"}) > 0);
        guard.dialogs.answers << QMessageBox::StandardButton(answer);
        f->app->CloseDocument();
        QApplication::processEvents();
        QCOMPARE(!guard.dialogs.shown.isEmpty(), asked);
        if (asked)
            QCOMPARE(guard.dialogs.lastText(), Question);
        QCOMPARE(f->window<frmBankOtherInput>() == nullptr, closed);
        QCOMPARE(onDisk("select count(*) from BankOtherMatter where BankID = 14 and Matter = '关闭前'"),
                 QStringList{written ? "1" : "0"});
    }

    void nextStep_data()
    {
        // 0 means no line was typed, so no question comes.
        QTest::addColumn<int>("answer"); // 0: nothing changed, no question
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("unchanged") << 0 << true;
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("No") << int(QMessageBox::No) << false;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
    }
    void nextStep()
    {
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        auto *w = open();
        // QPointer turns null once the window is deleted, so the test can tell whether it closed.
        const QPointer<frmBankOtherInput> alive(w);
        QVERIFY(chooseBank(w, QStringLiteral("乙银行")));
        if (answer) {
            QVERIFY(addLine(w, {"下一步前"}) > 0);
            guard.dialogs.answers << QMessageBox::StandardButton(answer);
        }
        // Cleared so that only what the next step calls is recorded.
        f->app->calls.clear();
        w->cmdNext->click();
        QApplication::processEvents();
        QCOMPARE(guard.dialogs.shown.size(), answer ? 1 : 0);
        QCOMPARE(onDisk("select count(*) from BankClosed where BankID = 12 and AccountName = '下一步前'"),
                 QStringList{answer == QMessageBox::Yes ? "1" : "0"});
        // Unlike a switch of bank or item, No here keeps the window open with its changes, and no
        // next tool is called.
        if (!goesOn) {
            QVERIFY(alive);
            QVERIFY(w->Modified);
            QVERIFY(f->app->calls.isEmpty());
            return;
        }
        // The window's deleteLater runs only when the posted DeferredDelete events are sent. After
        // that the window is gone, and the letter-printing tool was the first call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QCOMPARE(f->app->calls.value(0), QStringLiteral("toolBankPrintLetter"));
    }

    // ---- an account set without the tables ---------------------------------------------------------

    // Opened read-only before the tables could be added: the window says so in
    // its own words, offers nothing to type into, and fails nowhere.
    void accountSetWithoutTheTables()
    {
        f = std::make_unique<RecordGridFixture>();
        QVERIFY(f->start({"banks"}));
        // As an account set made before the tables existed.
        QString drop;
        // Drops every item table, as in an account set made before those tables existed.
        for (const BankItemTables::Table &t : BankItemTables::all())
            drop += QStringLiteral("DROP TABLE %1;").arg(QLatin1String(t.name));
        // The program's connection is closed first, so the script can change the file. The file is
        // then reopened read-only as the program's connection.
        gDatabase.reset();
        QCOMPARE(AccountSetFixture::runScript(f->path, drop), QString());
        Result<std::shared_ptr<Database>> readOnly = Database::open(f->path, Database::OpenMode::ReadOnly);
        QVERIFY(readOnly);
        gDatabase = *readOnly;
        // The tables cannot be added over a read-only connection, so ensureBankItems reports
        // failure.
        QVERIFY(!AccountSetSchema::ensureBankItems(*gDatabase)); // cannot be added
        ScriptedDialogsGuard guard;
        auto *w = open();
        QVERIFY(w);
        QVERIFY(!w->hasTables());
        QVERIFY(w->lblNone->isVisible());
        QCOMPARE(w->lblNone->text(), frmBankOtherInput::NoTablesText);
        // The label is tall enough for its whole wrapped text at its width.
        QVERIFY(w->lblNone->height() >= w->lblNone->heightForWidth(w->lblNone->width())); // the whole text
        QVERIFY(!w->spdData->isVisible());
        QVERIFY(!w->cmdAdd->isEnabled());
        QVERIFY(!w->cmdDelete->isEnabled());
        QVERIFY(!w->cmdSave->isEnabled());
        QVERIFY(!w->tabItem->isEnabled());
        // The bank list is still filled even without the item tables.
        QCOMPARE(w->lstBank->count(), 4); // the banks are there all the same
        TestSupport::keepPicture(f->main(), QStringLiteral("frmBankOtherInput-no-tables"));
        // A save from the main tool bar and a bank switch must not raise any message. The next
        // step still goes on to printing the letter.
        saveWithToolBar(f->main());
        QVERIFY(chooseBank(w, QStringLiteral("乙银行")));
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        f->app->calls.clear();
        w->cmdNext->click();
        QCOMPARE(f->app->calls.value(0), QStringLiteral("toolBankPrintLetter"));
        QVERIFY(guard.dialogs.shown.isEmpty());
    }
};

TAVO_TEST_MAIN(TestBankOtherInput)
#include "tst_bankotherinput.moc"
