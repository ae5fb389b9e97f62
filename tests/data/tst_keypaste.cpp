// The edit commands of the input grids as a user meets them: paste, undo and
// clear started from the keys on the focused widget, from the 编辑 menu and
// from the grid's pop-up menu all take one path through the window, then
// 保存 on the tool bar; what reached the file is read back with SQLite. Also
// what the user sees of the values: numbers, dates and account numbers never
// cut, widths that hold across a save, amounts on the right, and Enter
// moving down.
#include "data/frmBankLoadInput.h"
#include "data/frmBankSavingInput.h"
#include "data/frmRSEdit.h"
#include "data/frmWLInput.h"
#include "data/RecordGridBankWindow.h"
#include "grid/GridClipboard.h"
#include "grid/SheetModel.h"
#include "letters/frmWLPrint.h"
#include "RecordGridFixture.h"
#include "replies/ControlSheetLayout.h"
#include "replies/frmWLBack.h"
#include "ScriptedDialogs.h"

#include <QFontMetrics>
#include <QHeaderView>

Q_DECLARE_METATYPE(GridUser::Way)

using namespace GridUser;

namespace {

const QString PasteCaption = QStringLiteral("粘贴(&P)");
const QString UndoCaption = QStringLiteral("撤消(&U)");
const QString ClearCaption = QStringLiteral("清除(&A)");

// The four ways to start a paste, as rows of a test table.
void addPasteWays(const char *name, const std::function<void(QTestData &)> &rest)
{
    const std::pair<const char *, Way> ways[] = {
        {"Ctrl+V", Way::Key}, {"Shift+Insert", Way::OtherKey}, {"编辑菜单", Way::Menu}, {"右键菜单", Way::PopUp}};
    for (const auto &[wayName, way] : ways) {
        QTestData &row = QTest::addRow("%s, %s", name, wayName);
        row << way;
        rest(row);
    }
}

} // namespace

class TestKeyPaste : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordGridFixture> f;

    bool start(const QStringList &fixtures = {"engagement"})
    {
        f = std::make_unique<RecordGridFixture>();
        if (!f->start(fixtures))
            return false;
        f->main()->resize(1200, 850);
        return true;
    }

    frmRSEdit *counterparties()
    {
        f->app->SetCustomer();
        return f->main()->findChildWindow<frmRSEdit>(
            [](frmRSEdit *w) { return w->TableFriendName == frmRSEdit::CounterpartyTitle; });
    }

    RecordGridWindow *dataWindow(const QString &name)
    {
        if (name == "frmWLInput") {
            f->app->SetCustomerData();
            return f->window<frmWLInput>();
        }
        if (name == "frmBankSavingInput") {
            f->app->SetBankInputSaving();
            return f->window<frmBankSavingInput>();
        }
        if (name == "frmWLBack") {
            f->main()->dispatchTool(QStringLiteral("toolWLHBack"));
            return f->window<frmWLBack>();
        }
        f->app->SetBankInputLoan();
        return f->window<frmBankLoadInput>();
    }

    // Saves with the tool bar's 保存; no message may show.
    bool save(RecordGridWindow *w)
    {
        ScriptedDialogsGuard guard;
        saveWithToolBar(f->main());
        if (!guard.dialogs.shown.isEmpty())
            qWarning("save said: %s", qPrintable(guard.dialogs.shown.at(0).text));
        return guard.dialogs.shown.isEmpty() && !w->Modified;
    }

    QStringList counterpartyRows() const
    {
        return f->rows("select ClientName, ifnull(Address, ''), ifnull(Zip, ''), ifnull(Receiptor, ''), Type "
                       "from Client where Type = 0 order by ClientID");
    }

private slots:
    void cleanup() { f.reset(); }

    // ---- paste -------------------------------------------------------------------------------

    // In the counterparty editor every way of pasting grows the grid so that
    // every line lands and an entry row stays below; the save stores them all.
    void pasteInTheMasterEditor_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row"); // 0: the entry row
        QTest::addColumn<QStringList>("stored");
        const QStringList before{"甲公司|甲地址|100001|甲联系人|0", "乙公司|乙地址|100002|乙联系人|0",
                                 "丙公司|丙地址|100003|丙联系人|0"};
        auto plus = [&](const QStringList &more) { return before + more; };
        addPasteWays("one line onto the entry row", [&](QTestData &r) {
            r << "丁公司\t丁地址" << 2 << 0 << plus({"丁公司|丁地址|||0"});
        });
        addPasteWays("three lines onto the entry row", [&](QTestData &r) {
            r << "丁公司\t丁地址\r\n戊公司\t戊地址\r\n己公司\t己地址\r\n" << 2 << 0
              << plus({"丁公司|丁地址|||0", "戊公司|戊地址|||0", "己公司|己地址|||0"});
        });
        addPasteWays("three lines with bare line feeds", [&](QTestData &r) {
            r << "丁公司\n戊公司\n己公司" << 2 << 0 << plus({"丁公司||||0", "戊公司||||0", "己公司||||0"});
        });
        addPasteWays("more columns than the grid", [&](QTestData &r) {
            r << "丁公司\t丁地址\t100004\t丁联系人\t多余\t更多\r\n" << 2 << 0
              << plus({"丁公司|丁地址|100004|丁联系人|0"});
        });
        addPasteWays("the middle of the grid", [&](QTestData &r) {
            r << "新甲地址\r\n新乙地址\r\n" << 3 << 1
              << QStringList{"甲公司|新甲地址|100001|甲联系人|0", "乙公司|新乙地址|100002|乙联系人|0",
                             "丙公司|丙地址|100003|丙联系人|0"};
        });
        addPasteWays("over the last record into the entry row", [&](QTestData &r) {
            r << "新丙公司\r\n丁公司\r\n戊公司\r\n" << 2 << 3
              << QStringList{"甲公司|甲地址|100001|甲联系人|0", "乙公司|乙地址|100002|乙联系人|0",
                             "新丙公司|丙地址|100003|丙联系人|0", "丁公司||||0", "戊公司||||0"};
        });
    }
    void pasteInTheMasterEditor()
    {
        QFETCH(Way, way);
        QFETCH(QString, clipboard);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QStringList, stored);
        QVERIFY(start());
        frmRSEdit *w = counterparties();
        QVERIFY(w);
        const Sheet &s = w->spdData->sheet();
        QCOMPARE(s.rowCount(), 4);
        GridClipboard::setSystemText(clipboard);
        QVERIFY(w->spdData->setActiveCell(col, row ? row : s.rowCount()));
        QVERIFY(runEdit(f->main(), w->spdData, PasteCaption, way));
        QVERIFY(w->Modified);
        QCOMPARE(s.rowCount(), stored.size() + 1);
        for (int c = 2; c <= 5; ++c)
            QCOMPARE(s.cellText(c, s.rowCount()), QString()); // the entry row stays empty
        QVERIFY(save(w));
        QCOMPARE(counterpartyRows(), stored);
        QCOMPARE(s.rowCount(), stored.size() + 1);
    }

    // The same paths in the other windows: the lines land at the active
    // cell, the rows are marked, and the save stores them.
    void pasteInTheOtherWindows_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("stored");
        addPasteWays("balances", [](QTestData &r) {
            r << "frmWLInput" << "1,234,567.89\t300\r\n12.5\t\r\n" << int(frmWLInput::ColMoney1)
              << "select ClientName, ifnull(Money1, ''), ifnull(Moeny2, '') from ARAP order by ClientName"
              << QStringList{"丙公司|1234567.89|300", "乙公司|12.5|", "甲公司||"};
        });
        addPasteWays("deposits", [](QTestData &r) {
            r << "frmBankSavingInput" << "6200 0001 0000 1001\t人民币\t1,000.5\r\n" << 5
              << "select BankName, ifnull(BankAccount, ''), ifnull(CurrencyName, ''), ifnull(Money, '') "
                 "from BankSaving order by BankName"
              << QStringList{"银行A|6200 0001 0000 1001|人民币|1000.5", "银行B|||"};
        });
        addPasteWays("loans", [](QTestData &r) {
            r << "frmBankLoadInput" << "6200 0001 0000 1001\t人民币\t500\t2025-01-15\r\n" << 4
              << "select BankName, ifnull(BankAccount, ''), ifnull(Money, ''), ifnull(StartDate, '') "
                 "from BankLoan order by BankName"
              << QStringList{"银行A|6200 0001 0000 1001|500|2025-01-15", "银行B|||"};
        });
    }
    void pasteInTheOtherWindows()
    {
        QFETCH(Way, way);
        QFETCH(QString, window);
        QFETCH(QString, clipboard);
        QFETCH(int, col);
        QFETCH(QString, query);
        QFETCH(QStringList, stored);
        QVERIFY(start());
        RecordGridWindow *w = dataWindow(window);
        QVERIFY(w);
        GridClipboard::setSystemText(clipboard);
        QVERIFY(w->spdData->setActiveCell(col, 1));
        QVERIFY(runEdit(f->main(), w->spdData, PasteCaption, way));
        QVERIFY(w->Modified);
        QVERIFY(w->isRowModified(1));
        QVERIFY(save(w));
        QCOMPARE(f->rows(query), stored);
    }

    // The reply control sheet and the letter window take the same paths.
    void pasteInTheReplyAndLetterWindows_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("window");
        addPasteWays("reply window", [](QTestData &r) { r << "frmWLBack"; });
        addPasteWays("letter window", [](QTestData &r) { r << "frmWLPrint"; });
    }
    void pasteInTheReplyAndLetterWindows()
    {
        QFETCH(Way, way);
        QFETCH(QString, window);
        QVERIFY(start({"replies"}));
        GridView *grid = nullptr;
        bool *modified = nullptr;
        int col = 1, row = 1;
        if (window == "frmWLBack") {
            RecordGridWindow *w = dataWindow(window);
            QVERIFY(w);
            grid = w->spdData;
            modified = &w->Modified;
            col = ControlSheetLayout::ColSendMethod;
        } else {
            f->app->Application::WLPrintLetter();
            auto *w = f->window<frmWLPrint>();
            QVERIFY(w);
            grid = w->SpdData;
            modified = &w->Modified;
            // Two writable cells, one above the other, in the letter template.
            const Sheet &s = grid->sheet();
            row = 0;
            for (int r = 1; r < s.rowCount() && !row; ++r)
                for (int c = 1; c <= s.columnCount() && !row; ++c)
                    if (GridClipboard::isCellWritable(s, c, r) && GridClipboard::isCellWritable(s, c, r + 1)
                        && !s.isRowHidden(r) && !s.isRowHidden(r + 1) && !s.isColumnHidden(c))
                        col = c, row = r;
            QVERIFY(row > 0);
        }
        GridClipboard::setSystemText(QStringLiteral("贴一\r\n贴二\r\n"));
        QVERIFY(grid->setActiveCell(col, row));
        QVERIFY(runEdit(f->main(), grid, PasteCaption, way));
        QCOMPARE(grid->sheet().cellText(col, row), QStringLiteral("贴一"));
        QCOMPARE(grid->sheet().cellText(col, row + 1), QStringLiteral("贴二"));
        QVERIFY(*modified);
        *modified = false;
    }

    // ---- undo -------------------------------------------------------------------------------

    // 撤消 takes back the last edit however it is started: the cells as they
    // were, the window unchanged again, and the save writes nothing.
    void undoTakesBackTheLastEdit_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<Way>("way");
        const std::pair<const char *, Way> ways[] = {
            {"Ctrl+Z", Way::Key}, {"编辑菜单", Way::Menu}, {"右键菜单", Way::PopUp}};
        for (const char *edit : {"typing", "typing into the entry row", "paste onto the entry row", "cut", "clear"})
            for (const auto &[wayName, way] : ways)
                QTest::addRow("%s, %s", edit, wayName) << QString::fromUtf8(edit) << way;
    }
    void undoTakesBackTheLastEdit()
    {
        QFETCH(QString, edit);
        QFETCH(Way, way);
        QVERIFY(start());
        frmRSEdit *w = counterparties();
        QVERIFY(w);
        GridView *grid = w->spdData;
        const Sheet before = grid->sheet();
        const QStringList stored = counterpartyRows();

        if (edit == "typing") {
            QVERIFY(type(grid, 3, 2, QStringLiteral("新地址")));
        } else if (edit == "typing into the entry row") {
            QVERIFY(type(grid, 2, 4, QStringLiteral("丁公司")));
            QCOMPARE(grid->sheet().rowCount(), 5);
        } else if (edit == "paste onto the entry row") {
            GridClipboard::setSystemText(QStringLiteral("丁公司\r\n戊公司\r\n"));
            grid->setActiveCell(2, 4);
            QVERIFY(runEdit(f->main(), grid, PasteCaption, Way::Key));
            QCOMPARE(grid->sheet().rowCount(), 6);
        } else {
            grid->setActiveCell(3, 1);
            grid->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
            QCOMPARE(grid->selection(), SheetRange(3, 1, 3, 2));
            if (edit == "cut")
                QVERIFY(runEdit(f->main(), grid, QStringLiteral("剪切(&T)"), Way::Key));
            else
                QVERIFY(runEdit(f->main(), grid, ClearCaption, Way::Menu));
            QCOMPARE(grid->sheet().cellText(3, 2), QString());
        }
        QVERIFY(w->Modified);

        if (way == Way::PopUp)
            grid->setActiveCell(2, 1);
        QVERIFY(runEdit(f->main(), grid, UndoCaption, way));
        const Sheet &s = grid->sheet();
        QCOMPARE(s.rowCount(), before.rowCount());
        for (int r = 1; r <= s.rowCount(); ++r) {
            for (int c = 1; c <= s.columnCount(); ++c)
                QCOMPARE(s.cellText(c, r), before.cellText(c, r));
            QVERIFY(!w->isRowModified(r));
        }
        QVERIFY(!w->Modified);
        const qint64 writes = RecordGridFixture::changes();
        QVERIFY(save(w));
        QCOMPARE(RecordGridFixture::changes(), writes);
        QCOMPARE(counterpartyRows(), stored);
    }

    // Undo takes back one edit: the one before stays and is saved.
    void undoKeepsTheEarlierEdits()
    {
        QVERIFY(start());
        frmRSEdit *w = counterparties();
        GridView *grid = w->spdData;
        QVERIFY(type(grid, 3, 1, QStringLiteral("先改的地址")));
        QVERIFY(type(grid, 3, 2, QStringLiteral("后改的地址")));
        QVERIFY(runEdit(f->main(), grid, UndoCaption, Way::Menu));
        QVERIFY(w->Modified);
        QVERIFY(w->isRowModified(1));
        QVERIFY(!w->isRowModified(2));
        QVERIFY(save(w));
        QCOMPARE(f->rows("select Address from Client where ClientID in (1, 2) order by ClientID"),
                 (QStringList{"先改的地址", "乙地址"}));
    }

    // A deleted row is no edit of the grid's: after it, 撤消 puts nothing
    // back over it and the deletion is still saved.
    void undoAfterADeletionLeavesItPending()
    {
        QVERIFY(start());
        frmRSEdit *w = counterparties();
        GridView *grid = w->spdData;
        QVERIFY(type(grid, 3, 2, QStringLiteral("新地址")));
        grid->setActiveCell(2, 2);
        {
            ScriptedDialogsGuard guard;
            guard.dialogs.answers = {QMessageBox::Ok};
            press(grid, Qt::Key_Delete);
            QCOMPARE(guard.dialogs.shown.size(), 1);
        }
        QVERIFY(grid->sheet().isRowHidden(2));
        QVERIFY(runEdit(f->main(), grid, UndoCaption, Way::Key));
        QCOMPARE(grid->sheet().cellText(3, 2), QStringLiteral("新地址"));
        QVERIFY(w->Modified);
        QVERIFY(save(w));
        QCOMPARE(f->rows("select ClientName from Client where Type = 0 order by ClientID"),
                 (QStringList{"甲公司", "丙公司"}));
    }

    // ---- clear ------------------------------------------------------------------------------

    // 清除 empties the selected cells and keeps the records; the save stores
    // the emptied values.
    void clearEmptiesTheSelectedCells_data()
    {
        QTest::addColumn<Way>("way");
        QTest::newRow("编辑菜单") << Way::Menu;
        QTest::newRow("右键菜单") << Way::PopUp;
    }
    void clearEmptiesTheSelectedCells()
    {
        QFETCH(Way, way);
        QVERIFY(start());
        frmRSEdit *w = counterparties();
        GridView *grid = w->spdData;
        grid->setActiveCell(3, 1);
        grid->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(grid->selection(), SheetRange(3, 1, 4, 2));
        QVERIFY(runEdit(f->main(), grid, ClearCaption, way));
        QVERIFY(w->Modified);
        QVERIFY(save(w));
        QCOMPARE(counterpartyRows(), (QStringList{"甲公司|||甲联系人|0", "乙公司|||乙联系人|0",
                                                  "丙公司|丙地址|100003|丙联系人|0"}));
    }

    // A cleared name is still a required value: the save says so and puts
    // the cursor there; the record stays as it was in the file.
    void clearedNameIsStillRequired()
    {
        QVERIFY(start());
        frmRSEdit *w = counterparties();
        GridView *grid = w->spdData;
        grid->setActiveCell(2, 2);
        QVERIFY(runEdit(f->main(), grid, ClearCaption, Way::Menu));
        {
            ScriptedDialogsGuard guard;
            saveWithToolBar(f->main());
            QCOMPARE(guard.dialogs.shown.size(), 1);
            QCOMPARE(guard.dialogs.shown.at(0).text, QStringLiteral("尚未输入[名称]"));
        }
        QVERIFY(w->Modified);
        QCOMPARE(grid->activeRow(), 2);
        QCOMPARE(grid->activeColumn(), 2);
        QCOMPARE(f->rows("select ClientName from Client where ClientID = 2"), QStringList{"乙公司"});
    }

    // ---- what the user sees of the values ---------------------------------------------

    // A value typed into a number, date or account-number column shows whole
    // at once (no refill needed): no tool tip, the column wide enough.
    void typedValuesShowWhole_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("余额") << "frmWLInput" << int(frmWLInput::ColMoney1) << "1234567.89" << "1,234,567.89";
        QTest::newRow("large amount") << "frmBankSavingInput" << 7 << "123456789012.5" << "123,456,789,012.50";
        QTest::newRow("account number") << "frmBankSavingInput" << 5 << "6200 0001 0000 1001 2345" << "6200 0001 0000 1001 2345";
        QTest::newRow("loan account number") << "frmBankLoadInput" << 4 << "6200 0001 0000 1001 2345" << "6200 0001 0000 1001 2345";
        QTest::newRow("借款日期") << "frmBankLoadInput" << 7 << "2025-01-15" << "2025-01-15";
    }
    void typedValuesShowWhole()
    {
        QFETCH(QString, window);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QVERIFY(start());
        RecordGridWindow *w = dataWindow(window);
        QVERIFY(w);
        QVERIFY(type(w->spdData, col, 1, typed));
        const Sheet &s = w->spdData->sheet();
        QCOMPARE(s.displayText(col, 1), shown);
        const QModelIndex index = w->spdData->model()->cellIndex(col, 1);
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), QString());
        const QFontMetrics metrics(s.cellStyle(col, 1).font());
        QVERIFY(w->spdData->tableView()->columnWidth(col - 1) >= metrics.horizontalAdvance(shown) + 5);
        // It still shows whole after the save's refill.
        QVERIFY(save(w));
        QCOMPARE(w->spdData->model()->cellIndex(col, 1).data(Qt::ToolTipRole).toString(), QString());
    }

    // A remark too long for its column ends with an ellipsis and shows whole
    // in its tool tip.
    void longRemarkShowsWholeInItsToolTip()
    {
        QVERIFY(start());
        RecordGridWindow *w = dataWindow("frmWLInput");
        const QString note = QStringLiteral("这是一条很长很长很长很长很长很长很长很长的备注");
        QVERIFY(type(w->spdData, frmWLInput::ColNote, 1, note));
        QCOMPARE(w->spdData->model()->cellIndex(frmWLInput::ColNote, 1).data(Qt::ToolTipRole).toString(), note);
    }

    // The columns keep the widths the user saw, and set, across the save.
    void widthsHoldAcrossASave()
    {
        QVERIFY(start());
        frmRSEdit *w = counterparties();
        QHeaderView *header = w->spdData->tableView()->horizontalHeader();
        header->resizeSection(2, header->sectionSize(2) + 60); // the user drags 地址 wider
        const int name = header->sectionSize(1);
        const int address = header->sectionSize(2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(type(w->spdData, 2, w->spdData->sheet().rowCount(), QStringLiteral("新公司%1").arg(i)));
            QVERIFY(save(w));
            QCOMPARE(header->sectionSize(1), name);
            QCOMPARE(header->sectionSize(2), address);
        }
    }

    // Amounts stand on the right of their cells.
    void amountsAreRightAligned_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("col");
        QTest::newRow("应收") << "frmWLInput" << int(frmWLInput::ColMoney1);
        QTest::newRow("应付") << "frmWLInput" << int(frmWLInput::ColMoney2);
        QTest::newRow("存款金额") << "frmBankSavingInput" << 7;
        QTest::newRow("借款金额") << "frmBankLoadInput" << 6;
    }
    void amountsAreRightAligned()
    {
        QFETCH(QString, window);
        QFETCH(int, col);
        QVERIFY(start());
        RecordGridWindow *w = dataWindow(window);
        QCOMPARE(w->spdData->sheet().cellType(col, 1), CellType::Number);
        const auto align = Qt::Alignment(w->spdData->model()->cellIndex(col, 1).data(Qt::TextAlignmentRole).toInt());
        QVERIFY(align & Qt::AlignRight);
    }

    // Enter ends the typing and moves down: in the entry row of the master
    // editor, down into the new entry row, ready for the next record.
    void enterMovesDownIntoTheNewEntryRow()
    {
        QVERIFY(start());
        frmRSEdit *w = counterparties();
        GridView *grid = w->spdData;
        grid->setActiveCell(2, 4);
        grid->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D);
        QVERIFY(grid->editMode());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!grid->editMode());
        QCOMPARE(grid->sheet().cellText(2, 4), QStringLiteral("d"));
        QCOMPARE(grid->sheet().rowCount(), 5);
        QCOMPARE(grid->activeRow(), 5);
        QVERIFY(save(w));
        QCOMPARE(f->rows("select ClientName from Client where ClientName = 'd'"), QStringList{"d"});
    }
};

TAVO_TEST_MAIN(TestKeyPaste)
#include "tst_keypaste.moc"
