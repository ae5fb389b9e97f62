// The two control-sheet windows in the running program, driven as the user
// drives them: the menu tools, typing, ticking, the Delete key, the commands
// of the bar, the questions answered by script; results read from the grid,
// the figures above it, the reply table and the files written.
#include "../data/RecordGridFixture.h"
#include "grid/BannerWidget.h"
#include "replies/AccountSetSchema.h"
#include "replies/ControlReport.h"
#include "replies/ControlSheetLayout.h"
#include "replies/ControlSummaryPanel.h"
#include "replies/frmBankBack.h"
#include "replies/frmWLBack.h"
#include "ScriptedDialogs.h"

#include <QClipboard>
#include <QDir>
#include <QMdiSubWindow>
#include <QPushButton>

// Each test builds a fresh RecordGridFixture through start(), opens a window with open(), which
// dispatches the menu tool and looks the window up by its class, and reads results through
// figure() and column(); cleanup() destroys the fixture after every test. Tests that expect
// questions or file choosers create a ScriptedDialogsGuard first: it records each dialog shown and
// hands out the queued answers in order. Several tests clear Modified before they end, so the
// window is left unmodified when the fixture is torn down. The metatype declaration lets
// LetterKind travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(LetterKind)

using namespace GridUser;
using namespace ControlSheetLayout;

class TestReplyWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordGridFixture> f;

    // Replaces any earlier fixture with a new one and starts it on the named fixture sets; it
    // defaults to the "replies" set, while the demo and screenshot tests pass {"demo"}.
    bool start(const QStringList &fixtures = {"replies"})
    {
        f = std::make_unique<RecordGridFixture>();
        return f->start(fixtures);
    }

    // The bank kind goes through toolBankBack and every other kind through toolWLHBack; the window
    // is then found by its class, so a second call returns the window already open.
    ReplyControlWindow *open(LetterKind kind)
    {
        f->main()->dispatchTool(kind == LetterKind::Bank ? QStringLiteral("toolBankBack")
                                                         : QStringLiteral("toolWLHBack"));
        if (kind == LetterKind::Bank)
            return f->window<frmBankBack>();
        return f->window<frmWLBack>();
    }

    // Looks up the summary panel's text by the label's object name, for example "lblReplies".
    static QString figure(ReplyControlWindow *w, const char *name)
    {
        return w->summaryPanel()->valueText(QString::fromLatin1(name));
    }

    // Column texts of the visible rows, joined by "|".
    static QStringList column(ReplyControlWindow *w, int col)
    {
        // Sheet rows are numbered from 1 through rowCount() inclusive; hidden rows, such as a
        // deleted reply's line, are skipped, and the texts are returned as a list in grid order.
        QStringList out;
        const Sheet &s = w->spdData->sheet();
        for (int r = 1; r <= s.rowCount(); ++r)
            if (!s.isRowHidden(r))
                out << s.displayText(col, r);
        return out;
    }

private slots:
    // Runs after every test function, so each one starts without windows or an open account set.
    void cleanup() { f.reset(); }

    // The two menu entries open the windows, once each, maximized, in front.
    void menuOpensTheWindows_data()
    {
        QTest::addColumn<LetterKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("numbers");
        // The expected numbers are the ColNo texts of the visible rows, top to bottom; 0005
        // appears twice in the counterparty list.
        QTest::newRow("往来函证回函情况表") << LetterKind::Counterparty << "往来函证回函情况表"
                                    << QStringList{"0001", "0002", "0003", "0004", "0005", "0005", "0009"};
        QTest::newRow("银行回函情况表") << LetterKind::Bank << "银行回函情况表"
                                 << QStringList{"0001", "0002", "0003", "0004"};
    }
    void menuOpensTheWindows()
    {
        QFETCH(LetterKind, kind);
        QFETCH(QString, caption);
        QFETCH(QStringList, numbers);
        QVERIFY(start());
        ReplyControlWindow *w = open(kind);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->picBanner->title(), caption);
        QCOMPARE(f->main()->activeChild(), w);
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(sub && sub->isMaximized());
        QCOMPARE(column(w, ColNo), numbers);
        QVERIFY(!w->Modified);

        // Again: the same window, as it stands.
        w->Modified = true;
        QCOMPARE(open(kind), w);
        // Counts every open reply window of either kind, and exactly one must exist after the
        // second call.
        int count = 0;
        for (QWidget *c : f->main()->childWindows())
            count += dynamic_cast<ReplyControlWindow *>(c) ? 1 : 0;
        QCOMPARE(count, 1);
        QVERIFY(w->Modified);
        // Cleared again so the modified window does not stand open when cleanup() runs.
        w->Modified = false;
    }

    // The demo: letters and banks in the letters' order, the figures of the
    // replies the demo carries.
    void demo_data()
    {
        QTest::addColumn<LetterKind>("kind");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("figures");
        // Worked figures: 6 replies out of 10 letters give a count rate of 60.00%; the unanswered
        // entry lists the three letters without a reply by number.
        QTest::newRow("counterparty")
            << LetterKind::Counterparty
            << QStringList{"东海精密铸造有限公司", "临川涂料化工有限公司", "北辰钢材贸易有限公司", "华岳电气设备有限公司",
                           "恒通液压件有限公司", "新岸电子科技有限公司", "星原工业自动化有限公司", "远帆物流有限公司",
                           "金穗五金制品厂", "青禾包装材料有限公司", "瑞丰轴承有限公司"}
            << QStringList{"10 封", "6 封", "60.00%", "50,000.00", "10,000.00", "3 封（0007、0008、0009）"};
        // Here 2 replies out of 3 letters give 66.67%, and letter 0002 is the one left unanswered.
        QTest::newRow("bank") << LetterKind::Bank
                              << QStringList{"示范银行示范市分行营业部", "示范商业银行高新支行", "示范农村商业银行江南支行"}
                              << QStringList{"3 封", "2 封", "66.67%", "0.00", "0.00", "1 封（0002）"};
    }
    void demo()
    {
        QFETCH(LetterKind, kind);
        QFETCH(QStringList, names);
        QFETCH(QStringList, figures);
        QVERIFY(start({"demo"}));
        ReplyControlWindow *w = open(kind);
        QVERIFY(w);
        QCOMPARE(column(w, ColName), names);
        QCOMPARE(QStringList({figure(w, "lblLetters"), figure(w, "lblReplies"), figure(w, "lblRateByCount"),
                              figure(w, "lblDifference1"), figure(w, "lblDifference2"), figure(w, "lblUnanswered")}),
                 figures);
    }

    // 甲银行 holds 987.50 yuan and 12,000.50 dollars: the window never adds
    // them. Its line shows the yuan as the book deposits and the dollars apart;
    // the rate by amount is the yuan's, the dollars' rate stands beside it.
    void bankWindowKeepsCurrenciesApart()
    {
        QVERIFY(start());
        ReplyControlWindow *w = open(LetterKind::Bank);
        const Sheet &s = w->spdData->sheet();
        // rowOf finds the grid row whose name column holds the text; the checks below read that
        // row's cells.
        const int row = rowOf(s, ColName, QStringLiteral("甲银行"));
        QCOMPARE(s.displayText(ColBook1, row), QStringLiteral("987.50"));
        // The foreign-currency column is shown only in the bank window; the counterparty window
        // below keeps it hidden.
        QVERIFY(!s.isColumnHidden(ColForeign));
        QCOMPARE(s.displayText(ColForeign, row), QStringLiteral("存款 美元 12,000.50"));
        QCOMPARE(figure(w, "lblRateByAmount"), QStringLiteral("99.98%"));
        QCOMPARE(figure(w, "lblRateByAmountCaption"), QStringLiteral("回函率（按金额，人民币）"));
        QCOMPARE(figure(w, "lblForeign"), QStringLiteral("美元 100.00%"));
        // isVisibleTo(w) asks whether the label would show once w is shown, independent of whether
        // the top-level window is on screen.
        QVERIFY(w->summaryPanel()->findChild<QLabel *>("lblForeign")->isVisibleTo(w));

        // Opening the second kind while the bank window stays open checks that the two windows lay
        // out the currency parts separately.
        ReplyControlWindow *counterparty = open(LetterKind::Counterparty);
        QVERIFY(counterparty->spdData->sheet().isColumnHidden(ColForeign));
        QVERIFY(!counterparty->summaryPanel()->findChild<QLabel *>("lblForeign")->isVisibleTo(counterparty));
    }

    // Ticking and typing change the row's state and differences and the
    // figures at once; nothing is written before a save.
    void typingUpdatesTheFigures()
    {
        QVERIFY(start());
        // The guard records every dialog; the last check in this test needs the list to stay
        // empty, so no question may appear while typing.
        ScriptedDialogsGuard guard;
        ReplyControlWindow *w = open(LetterKind::Counterparty);
        GridView *grid = w->spdData;
        const Sheet &s = grid->sheet();
        const int row = rowOf(s, ColName, QStringLiteral("F公司"));
        QCOMPARE(s.cellText(ColStatus, row), QStringLiteral("待发函"));
        QCOMPARE(figure(w, "lblReplies"), QStringLiteral("2 封"));
        QCOMPARE(figure(w, "lblUnanswered"), QStringLiteral("2 封（0003、0005）"));
        // A snapshot of the fixture's change counter; comparing it again at the end shows that
        // typing and ticking wrote nothing to the database.
        const qint64 written = RecordGridFixture::changes();

        // A send date alone moves the row from 待发函 to 已发函.
        QVERIFY(type(grid, ColSendDate, row, QStringLiteral("2025-01-08")));
        QCOMPARE(s.cellText(ColStatus, row), QStringLiteral("已发函"));
        QVERIFY(grid->toggleCheckBox(ColReplied, row));
        QCOMPARE(s.cellText(ColStatus, row), QStringLiteral("回函不符")); // nothing confirmed yet
        // With the reply ticked but nothing confirmed, the whole book amount of 100.00 is the
        // difference; typing 100 as confirmed brings it to 0.00 and the state to 回函相符.
        QCOMPARE(s.displayText(ColDiff1, row), QStringLiteral("100.00"));
        QVERIFY(type(grid, ColConfirmed1, row, QStringLiteral("100")));
        QCOMPARE(s.cellText(ColStatus, row), QStringLiteral("回函相符"));
        QCOMPARE(s.displayText(ColDiff1, row), QStringLiteral("0.00"));
        // The row's cells change at once, but the figures are read only after pending events have
        // run.
        QApplication::processEvents();
        QCOMPARE(figure(w, "lblReplies"), QStringLiteral("3 封"));
        // Replies rise from 2 to 3, and 3 of 5 letters give 60.00%; the unanswered list drops from
        // two numbers to one.
        QCOMPARE(figure(w, "lblRateByCount"), QStringLiteral("60.00%"));
        QCOMPARE(figure(w, "lblUnanswered"), QStringLiteral("1 封（0003）"));

        // A reply that disagrees shows in the differences.
        const int c = rowOf(s, ColName, QStringLiteral("C公司"));
        // Ticking C公司 answers the last open letter, so the unanswered figure becomes "0 封".
        QVERIFY(grid->toggleCheckBox(ColReplied, c));
        QVERIFY(type(grid, ColConfirmed2, c, QStringLiteral("2000.5")));
        QApplication::processEvents();
        QCOMPARE(s.displayText(ColDiff2, c), QStringLiteral("500.00"));
        QCOMPARE(figure(w, "lblDifference2"), QStringLiteral("500.00"));
        QCOMPARE(figure(w, "lblUnanswered"), QStringLiteral("0 封"));

        QVERIFY(w->Modified);
        // The row is flagged as changed in the window while the table stays untouched until a
        // save.
        QVERIFY(w->isRowModified(row));
        QCOMPARE(RecordGridFixture::changes(), written);
        QVERIFY(guard.dialogs.shown.isEmpty());
    }

    // Book amounts, numbers, names, state and differences cannot be typed in.
    void shownValuesAreReadOnly()
    {
        QVERIFY(start());
        ReplyControlWindow *w = open(LetterKind::Bank);
        // Each read-only column is checked on row 1, and the header text names the failing column
        // in the message.
        for (int col : {int(ColNo), int(ColName), int(ColStatus), int(ColBook1), int(ColBook2), int(ColDiff1),
                        int(ColDiff2)})
            QVERIFY2(!w->spdData->isCellEditable(col, 1), qPrintable(w->spdData->sheet().columnHeaderText(col)));
        // typedColumns() lists the columns a user may enter; every one must be editable on the
        // same row.
        for (int col : typedColumns())
            QVERIFY2(w->spdData->isCellEditable(col, 1), qPrintable(w->spdData->sheet().columnHeaderText(col)));
        // Entering text into a book-amount cell is refused, not just hidden from the editor.
        QVERIFY(!w->spdData->enterText(ColBook1, 1, QStringLiteral("1")));
    }

    // A reply typed, saved with the bar's 保存, the window and the account set
    // closed, the account set opened again: the reply is there.
    void replySurvivesClosingAndOpening()
    {
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        ReplyControlWindow *w = open(LetterKind::Bank);
        const int row = rowOf(w->spdData->sheet(), ColName, QStringLiteral("戊银行"));
        QVERIFY(type(w->spdData, ColSendMethod, row, QStringLiteral("快递")));
        QVERIFY(type(w->spdData, ColTrackingNo, row, QStringLiteral("SF0001")));
        QVERIFY(type(w->spdData, ColReplyDate, row, QStringLiteral("2025-01-20")));
        QVERIFY(w->spdData->toggleCheckBox(ColReplied, row));
        QVERIFY(w->spdData->toggleCheckBox(ColAgreed, row));
        QVERIFY(type(w->spdData, ColConclusion, row, QStringLiteral("可以确认")));
        // The save goes through the main window's tool dispatch, the same path as the bar's
        // button.
        f->main()->dispatchTool(QStringLiteral("toolSave"));
        QVERIFY(guard.dialogs.shown.isEmpty());
        QVERIFY(!w->Modified);
        // A new reply gets its key after the save refills the grid; an empty key would mean the
        // line was not reloaded.
        QVERIFY(!w->spdData->sheet().cellText(ColKey, row).isEmpty()); // refilled with its key

        // The database path is kept so the same account set can be opened again after closing.
        const QString path = gDatabase->name();
        QVERIFY(f->app->CloseDatabase());
        QVERIFY(!gDatabase);
        // Closing the account set closes every child window, so the window must be opened afresh
        // from the menu afterwards.
        QVERIFY(f->main()->childWindows().isEmpty());
        f->app->DoOpenDB(path);
        QVERIFY(gDatabase);
        w = open(LetterKind::Bank);
        QVERIFY(w);
        const Sheet &s = w->spdData->sheet();
        const int again = rowOf(s, ColName, QStringLiteral("戊银行"));
        // The reply is matched back to its letter: the reloaded line keeps number 0001 and every
        // typed value.
        QCOMPARE(s.cellText(ColNo, again), QStringLiteral("0001"));
        QCOMPARE(s.cellText(ColSendMethod, again), QStringLiteral("快递"));
        QCOMPARE(s.cellText(ColTrackingNo, again), QStringLiteral("SF0001"));
        QCOMPARE(s.cellText(ColReplyDate, again), QStringLiteral("2025-01-20"));
        QCOMPARE(s.cellText(ColReplied, again), QStringLiteral("1"));
        QCOMPARE(s.cellText(ColStatus, again), QStringLiteral("回函相符"));
        QCOMPARE(s.cellText(ColConclusion, again), QStringLiteral("可以确认"));
        // Reply count read from the reloaded data, not from the closed window's state.
        QCOMPARE(figure(w, "lblReplies"), QStringLiteral("3 封"));
    }

    // The rows come from GridUser::addClosingCases and supply the five columns fetched below:
    // whether to edit, the scripted answer, and the expected question, closing and writing.
    void closingAsks_data() { GridUser::addClosingCases(); }
    void closingAsks()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        ReplyControlWindow *w = open(LetterKind::Counterparty);
        if (modified)
            QVERIFY(type(w->spdData, ColNote, 1, QStringLiteral("备注")));
        // The answer is queued in every case; when nothing was changed no question is asked and
        // the answer is simply never used.
        guard.dialogs.answers << QMessageBox::StandardButton(answer);
        f->app->CloseDocument();
        QApplication::processEvents();
        // Whether any dialog appeared must match the expected "asked" value; the text, buttons and
        // icon are checked only when one did.
        QCOMPARE(!guard.dialogs.shown.isEmpty(), asked);
        if (asked) {
            QCOMPARE(guard.dialogs.lastText(), QStringLiteral("往来函证回函情况表:已经改变,保存修改吗?"));
            QCOMPARE(guard.dialogs.shown.first().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            QCOMPARE(guard.dialogs.shown.first().icon, Dialogs::Icon::Question);
        }
        QCOMPARE(f->window<frmWLBack>() == nullptr, closed);
        // The query reads ReplyID 1, the reply whose note was typed into grid row 1; ifnull turns
        // a missing note into an empty string, so the unwritten case compares equal to "".
        QCOMPARE(f->rows("select ifnull(Note,'') from Reply where ReplyID=1"), QStringList{written ? "备注" : ""});
    }

    // The Delete key deletes the active row's reply after the question; the
    // letter's line comes back empty with the next fill.
    void deleteKey()
    {
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        ReplyControlWindow *w = open(LetterKind::Counterparty);
        const Sheet &s = w->spdData->sheet();
        const int row = rowOf(s, ColName, QStringLiteral("A公司"));
        // Two answers for two questions: Cancel for the Delete key, which must leave the row
        // visible, then Ok for the cmdDelete click, which hides it.
        guard.dialogs.answers << QMessageBox::Cancel << QMessageBox::Ok;
        // The active cell picks which row the Delete key acts on; the column does not need to be
        // the row's first.
        w->spdData->setActiveCell(ColNote, row);
        press(w->spdData, Qt::Key_Delete);
        QCOMPARE(guard.dialogs.lastText(), QStringLiteral("确认删除这封询证函的回函记录吗?"));
        QVERIFY(!s.isRowHidden(row));
        w->cmdDelete->click();
        QVERIFY(s.isRowHidden(row));
        QVERIFY(w->Modified);
        QApplication::processEvents();
        // Letters fall from 5 to 4 and replies to 1, because the hidden row no longer counts.
        QCOMPARE(figure(w, "lblLetters"), QStringLiteral("4 封"));
        QCOMPARE(figure(w, "lblReplies"), QStringLiteral("1 封"));

        // After the save the reply row is gone from the table, and the refill brings the letter
        // back as its own line.
        w->Execute(QStringLiteral("Save"));
        QCOMPARE(f->rows("select count(*) from Reply where ReplyID=1"), QStringList{"0"});
        const int back = rowOf(s, ColName, QStringLiteral("A公司"));
        QVERIFY(back > 0 && !s.isRowHidden(back));
        // The letter that returns has no reply data, so it is back to 待发函 and counted as a letter
        // again.
        QCOMPARE(s.cellText(ColStatus, back), QStringLiteral("待发函"));
        QCOMPARE(figure(w, "lblLetters"), QStringLiteral("5 封"));
    }

    // A value the table cannot take: the save says so and puts the cursor on it.
    void badValueStopsTheSave()
    {
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        ReplyControlWindow *w = open(LetterKind::Counterparty);
        const int row = rowOf(w->spdData->sheet(), ColName, QStringLiteral("D公司"));
        // This note, typed into row 1 before the bad date, is expected in the table even though
        // the save stops at the later row.
        QVERIFY(type(w->spdData, ColNote, 1, QStringLiteral("先写的")));
        QVERIFY(type(w->spdData, ColReplyDate, row, QStringLiteral("2025-13-40")));
        // Moving the cursor away first shows that the save itself moved the active cell onto the
        // bad date.
        w->spdData->setActiveCell(ColNo, 1);
        w->Execute(QStringLiteral("Save"));
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.shown.first().icon, Dialogs::Icon::Information);
        QVERIFY2(guard.dialogs.lastText().startsWith(QStringLiteral("[回函日期]应输入日期")),
                 qPrintable(guard.dialogs.lastText()));
        QCOMPARE(w->spdData->activeColumn(), int(ColReplyDate));
        QCOMPARE(w->spdData->activeRow(), row);
        QVERIFY(w->Modified);
        // The rejected text stays in the cell as typed, so the user can correct it.
        QCOMPARE(w->spdData->sheet().cellText(ColReplyDate, row), QStringLiteral("2025-13-40"));
        QCOMPARE(f->rows("select Note from Reply where ReplyID=1"), QStringList{"先写的"});
    }

    // Paste writes at the active cell; the pasted rows are marked and counted.
    void paste()
    {
        QVERIFY(start());
        ReplyControlWindow *w = open(LetterKind::Counterparty);
        const Sheet &s = w->spdData->sheet();
        const int row = rowOf(s, ColName, QStringLiteral("F公司"));
        // Tab separates columns and CRLF separates lines: two lines of send date and send method.
        QGuiApplication::clipboard()->setText(QStringLiteral("2025-01-09\t邮寄\r\n2025-01-10\t快递\r\n"));
        // Pasting starts one row above F公司, so the first line fills that row and the second fills
        // F公司.
        w->spdData->setActiveCell(ColSendDate, row - 1);
        f->app->ExecuteCmd(QStringLiteral("Paste"));
        QCOMPARE(s.cellText(ColSendMethod, row - 1), QStringLiteral("邮寄"));
        QCOMPARE(s.cellText(ColSendMethod, row), QStringLiteral("快递"));
        // Pasted send dates change the state the same way typed ones do.
        QCOMPARE(s.cellText(ColStatus, row), QStringLiteral("已发函"));
        QVERIFY(w->isRowModified(row));
        QVERIFY(w->Modified);
        // Cleared so the pasted changes are not left pending when cleanup() runs.
        w->Modified = false;
    }

    // "SaveAs" exports the printed sheet: title, table and summary.
    void saveAsExportsThePrintedSheet()
    {
        QVERIFY(start());
        ScriptedDialogsGuard guard;
        ReplyControlWindow *w = open(LetterKind::Bank);
        const QString target = f->dataDir.filePath(QStringLiteral("银行回函.html"));
        // The file chooser's answer names the target inside the fixture's data folder, and the
        // chosen filter selects HTML output.
        guard.dialogs.saveAnswers << target;
        guard.dialogs.filterAnswers << QStringLiteral("HTML网页 (*.html)");
        f->app->ExecuteCmd(QStringLiteral("SaveAs"));
        // Each expected text must appear somewhere in the exported file; the failing text is
        // printed.
        const QString html = AccountSetFixture::readText(target);
        for (const QString &e : {QStringLiteral("银行回函情况表"), QStringLiteral("被审计单位：测试被审计公司"),
                                 QStringLiteral("回函确认借款"), QStringLiteral("戊银行"),
                                 QStringLiteral("回函率：按笔数 66.67%，按金额（人民币）99.98%"),
                                 QStringLiteral("外币余额"), QStringLiteral("存款 美元 12,000.50")})
            QVERIFY2(html.contains(e), qPrintable(e));

        // The printed sheet follows what the grid shows, saved or not.
        QVERIFY(type(w->spdData, ColNote, 1, QStringLiteral("未保存的备注")));
        // The report sheet is built from the grid's current contents, so the unsaved note typed
        // just above appears in it.
        Sheet &report = w->reportSheet();
        // The report column is the note's position in the bank report's columns plus one, and the
        // grid's row 1 appears on FirstLineRow.
        QCOMPARE(report.cellText(ControlReport::reportColumns(LetterKind::Bank).indexOf(int(ColNote)) + 1, ControlReport::FirstLineRow),
                 QStringLiteral("未保存的备注"));
        // Cleared so the unsaved note does not leave the window modified at teardown.
        w->Modified = false;
    }

    // Pictures of both windows on the demo, for looking at: kept when
    // TAVO_SCREENSHOT_DIR names a folder.
    void screenshots_data()
    {
        QTest::addColumn<LetterKind>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("counterparty") << LetterKind::Counterparty << "frmWLBack.png";
        QTest::newRow("bank") << LetterKind::Bank << "frmBankBack.png";
    }
    void screenshots()
    {
        QFETCH(LetterKind, kind);
        QFETCH(QString, file);
        QVERIFY(start({"demo"}));
        // Loads the engagement shown in the status bar so the picture includes it.
        f->app->LoadProjectInfo(); // the engagement in the status bar
        f->main()->RefreshUI();
        // A fixed main window size gives the layout checks below and the saved pictures the same
        // geometry on every run.
        f->main()->resize(1400, 820);
        ReplyControlWindow *w = open(kind);
        QVERIFY(w);
        QApplication::processEvents();
        const QImage picture = f->main()->grab().toImage();
        QVERIFY(!picture.isNull());
        // The figures stand between the banner and the grid, all of them visible.
        QCOMPARE(w->summaryPanel()->y(), w->picBanner->height());
        // The grid starts at or below the panel's bottom edge, so no figures are hidden behind it.
        QVERIFY(w->spdData->y() >= w->summaryPanel()->geometry().bottom());
        // The panel's preferred width fits inside the window, so every figure can show at this
        // size.
        QVERIFY(w->summaryPanel()->sizeHint().width() <= w->width());
        const QString dir = qEnvironmentVariable("TAVO_SCREENSHOT_DIR");
        // Without the environment variable the picture is only grabbed and checked, not saved.
        if (!dir.isEmpty())
            QVERIFY(picture.save(QDir(dir).filePath(file)));
    }
};

TAVO_TEST_MAIN(TestReplyWindow)
#include "tst_replywindow.moc"
