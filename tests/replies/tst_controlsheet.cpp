// The confirmation control sheets on real account sets: which lines, in which
// order and with which numbers; differences, states and the summary; the grid
// layout and the printed sheet.
#include "../data/AccountSetFixture.h"
#include "data/Database.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "letters/LetterRun.h"
#include "replies/ControlReport.h"
#include "replies/ControlRow.h"
#include "replies/ControlSheet.h"
#include "replies/ControlSheetLayout.h"
#include "replies/ControlSummary.h"
#include "replies/CurrencyAmounts.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <optional>

Q_DECLARE_METATYPE(LetterKind)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(QList<ControlRow>)

using namespace ControlSheetLayout;

namespace {

QString amountText(std::optional<double> v)
{
    return v ? QString::number(*v, 'f', 2) : QStringLiteral("-");
}

} // namespace

class TestControlSheet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_counter = 0;

    std::shared_ptr<Database> openFixture(const QStringList &fixtures,
                                          Database::OpenMode mode = Database::OpenMode::ReadWrite)
    {
        const QString path = m_dir.filePath(QStringLiteral("set%1.cfz").arg(++m_counter));
        if (!AccountSetFixture::build(path, fixtures))
            return nullptr;
        Result<std::shared_ptr<Database>> r = Database::open(path, mode);
        auto db = r.valueOr(nullptr);
        if (!db)
            qWarning("%s", qPrintable(r.errorText()));
        return db;
    }

    QList<ControlRow> load(LetterKind kind)
    {
        auto db = openFixture({QStringLiteral("replies")});
        if (!db)
            return {};
        const Result<QList<ControlRow>> rows = ControlSheet::load(*db, kind);
        if (!rows)
            qWarning("%s", qPrintable(rows.errorText()));
        return rows.valueOr({});
    }

private slots:
    void difference_data()
    {
        QTest::addColumn<std::optional<double>>("book");
        QTest::addColumn<std::optional<double>>("confirmed");
        QTest::addColumn<bool>("replied");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("expected");
        using O = std::optional<double>;
        QTest::newRow("no reply: no difference") << O(1000) << O(900) << false << false << "-";
        QTest::newRow("full agreement by the tick") << O(1000) << O() << true << true << "0.00";
        QTest::newRow("agreement ignores a typed amount") << O(1000) << O(1) << true << true << "0.00";
        QTest::newRow("confirmed as booked") << O(1000) << O(1000) << true << false << "0.00";
        QTest::newRow("partial difference") << O(5000) << O(4800) << true << false << "200.00";
        QTest::newRow("confirmed more than booked") << O(5000) << O(5012.35) << true << false << "-12.35";
        QTest::newRow("amount the reply leaves empty") << O(2500.5) << O() << true << false << "2500.50";
        QTest::newRow("nothing booked, nothing confirmed") << O() << O() << true << false << "0.00";
        QTest::newRow("nothing booked, confirmed") << O() << O(300) << true << false << "-300.00";
        QTest::newRow("cents, no float noise") << O(0.3) << O(0.1) << true << false << "0.20";
    }
    void difference()
    {
        QFETCH(std::optional<double>, book);
        QFETCH(std::optional<double>, confirmed);
        QFETCH(bool, replied);
        QFETCH(bool, agreed);
        QFETCH(QString, expected);
        QCOMPARE(amountText(ControlRow::difference(book, confirmed, replied, agreed)), expected);
    }

    // Every line of both sheets: number, name, kept or not, state, book
    // amounts and differences.
    void lines_data()
    {
        QTest::addColumn<LetterKind>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("counterparty letters in number order, cancelled ones after")
            << LetterKind::Counterparty
            << QStringList{
                   "0001|A公司|1|回函相符|1000.00|-|0.00|0.00|",
                   "0002|B公司|1|回函不符|5000.00|300.00|200.00|0.00|",
                   "0003|C公司|1|已发函|-|2500.50|-|-|",
                   "0004|D公司|1|未回函·已替代|800.00|-|-|-|",
                   "0005|F公司|1|待发函|100.00|-|-|-|",
                   "0005|E公司|0|已取消发函|600.00|-|0.00|0.00|",
                   "0009|已删除公司|0|已取消发函|-|-|-|-|",
               };
        // 甲银行 holds yuan and dollars: the dollars stand apart, never added.
        QTest::newRow("banks in letter order and numbering, totals of the letter lines per currency")
            << LetterKind::Bank
            << QStringList{
                   "0001|戊银行|1|待发函|100.00|-|-|-|",
                   "0002|甲银行|1|回函相符|987.50|-|0.00|0.00|存款 美元 12,000.50",
                   "0003|丁银行|1|回函不符|-|500987.50|0.00|987.50|",
                   "0004|乙银行|0|已取消发函|-|-|-|-|",
               };
    }
    void lines()
    {
        QFETCH(LetterKind, kind);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const ControlRow &r : load(kind))
            got << QStringList{r.letterNo,
                               r.name,
                               r.active ? "1" : "0",
                               r.status(),
                               amountText(r.book1),
                               amountText(r.book2),
                               amountText(r.difference1()),
                               amountText(r.difference2()),
                               r.foreignText()}
                       .join(u'|');
        QCOMPARE(got, expected);
    }

    void summary_data()
    {
        QTest::addColumn<LetterKind>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("counterparty") << LetterKind::Counterparty
                                      << QStringList{"发函 5 封，回函 2 封",
                                                     "回函率：按笔数 40.00%，按金额 64.95%",
                                                     "差异合计：应收 200.00，应付 0.00（回函不符 1 封）",
                                                     "未回函且未执行替代程序：2 封（0003、0005）",
                                                     "已取消发函但保留回函记录：2 条"};
        QTest::newRow("bank") << LetterKind::Bank
                              << QStringList{"发函 3 封，回函 2 封",
                                             "回函率：按笔数 66.67%，按金额（人民币）99.98%",
                                             "外币 美元（不与人民币相加）：发函金额 12,000.50，回函金额 12,000.50，按金额回函率 100.00%",
                                             "差异合计：存款 0.00，借款 987.50（回函不符 1 封）",
                                             "未回函且未执行替代程序：1 封（0001）",
                                             "已取消发函但保留回函记录：1 条"};
    }
    void summary()
    {
        QFETCH(LetterKind, kind);
        QFETCH(QStringList, expected);
        QCOMPARE(ControlSummary::of(load(kind)).lines(kind), expected);
    }

    // The figures for the cases one at a time: what each kind of line adds.
    void summaryCases_data()
    {
        QTest::addColumn<QList<ControlRow>>("rows");
        QTest::addColumn<QString>("expected"); // letters|replies|count rate|amount rate|diff1|diff2|disagree|unanswered|cancelled
        ControlRow none;
        none.letterNo = "0001";
        none.book1 = 1000;
        ControlRow agreed = none;
        agreed.replied = agreed.agreed = true;
        ControlRow partial = none;
        partial.replied = true;
        partial.confirmed1 = 750;
        ControlRow cancelled = partial;
        cancelled.active = false;
        ControlRow alternative = none;
        alternative.altProcedure = "检查期后收款";
        QTest::newRow("no letters") << QList<ControlRow>{} << "0|0|—|—|0.00|0.00|0||0";
        QTest::newRow("no reply") << QList<ControlRow>{none} << "1|0|0.00%|0.00%|0.00|0.00|0|0001|0";
        QTest::newRow("full agreement") << QList<ControlRow>{agreed} << "1|1|100.00%|100.00%|0.00|0.00|0||0";
        QTest::newRow("partial difference") << QList<ControlRow>{partial} << "1|1|100.00%|100.00%|250.00|0.00|1||0";
        QTest::newRow("unticked after the reply was typed")
            << QList<ControlRow>{cancelled} << "0|0|—|—|0.00|0.00|0||1";
        QTest::newRow("no reply, alternative procedure")
            << QList<ControlRow>{alternative} << "1|0|0.00%|0.00%|0.00|0.00|0||0";
        QTest::newRow("all together")
            << QList<ControlRow>{none, agreed, partial, cancelled, alternative}
            << "4|2|50.00%|50.00%|250.00|0.00|1|0001|1";
    }
    void summaryCases()
    {
        QFETCH(QList<ControlRow>, rows);
        QFETCH(QString, expected);
        const ControlSummary s = ControlSummary::of(rows);
        const QString got = QStringList{QString::number(s.letters),
                                        QString::number(s.replies),
                                        ControlSummary::rateText(s.rateByCount()),
                                        ControlSummary::rateText(s.rateByAmount()),
                                        ControlSummary::amountText(s.difference1),
                                        ControlSummary::amountText(s.difference2),
                                        QString::number(s.withDifference),
                                        s.unanswered.join(u','),
                                        QString::number(s.cancelled)}
                                .join(u'|');
        QCOMPARE(got, expected);
    }

    void baseCurrency_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<bool>("base");
        QTest::newRow("not given") << "" << true;
        QTest::newRow("人民币") << "人民币" << true;
        QTest::newRow("rmb with blanks") << " rmb " << true;
        QTest::newRow("CNY") << "CNY" << true;
        QTest::newRow("美元") << "美元" << false;
        QTest::newRow("USD") << "USD" << false;
    }
    void baseCurrency()
    {
        QFETCH(QString, currency);
        QFETCH(bool, base);
        QCOMPARE(CurrencyAmounts::isBaseCurrency(currency), base);
    }

    // Amounts in different currencies are never added: the yuan figures and
    // rates count the yuan only; every other currency has its own totals and
    // rate; the grid and the printed sheet carry them line by line.
    void currenciesKeptApart()
    {
        ControlRow a;
        a.letterNo = QStringLiteral("0001");
        a.book1 = 1234567.89;
        a.foreign1.add(QStringLiteral("usd"), 5000);
        a.replied = a.agreed = true;
        ControlRow b;
        b.letterNo = QStringLiteral("0002");
        b.foreign1.add(QStringLiteral("USD"), 1000);
        b.foreign2.add(QStringLiteral("EUR"), -200);
        const QList<ControlRow> rows{a, b};

        const ControlSummary s = ControlSummary::of(rows);
        QCOMPARE(s.lettersAmount, 1234567.89);
        QCOMPARE(s.repliesAmount, 1234567.89);
        QCOMPARE(ControlSummary::rateText(s.rateByAmount()), QStringLiteral("100.00%"));
        QCOMPARE(s.foreign.keys(), (QStringList{"EUR", "USD"}));
        QCOMPARE(s.foreign.value("USD").lettersAmount, 6000.0);
        QCOMPARE(s.foreign.value("USD").repliesAmount, 5000.0);
        QCOMPARE(ControlSummary::rateText(s.foreign.value("USD").rateByAmount()), QStringLiteral("83.33%"));
        QCOMPARE(ControlSummary::rateText(s.foreign.value("EUR").rateByAmount()), QStringLiteral("0.00%"));

        Sheet sheet;
        setUp(sheet, LetterKind::Bank);
        fill(sheet, rows);
        QVERIFY(!sheet.isColumnHidden(ColForeign));
        QCOMPARE(sheet.cellText(ColForeign, 2), QStringLiteral("存款 USD 1,000.00；借款 EUR -200.00"));
        const QList<ControlRow> back = readRows(sheet);
        QCOMPARE(back.at(0).foreign1, a.foreign1);
        QCOMPARE(back.at(1).foreign1, b.foreign1);
        QCOMPARE(back.at(1).foreign2, b.foreign2);
        QCOMPARE(back.at(0).book1, a.book1);

        Sheet counterparty;
        setUp(counterparty, LetterKind::Counterparty);
        QVERIFY(counterparty.isColumnHidden(ColForeign));
        QVERIFY(!ControlReport::reportColumns(LetterKind::Counterparty).contains(int(ColForeign)));
        QVERIFY(ControlReport::reportColumns(LetterKind::Bank).contains(int(ColForeign)));
    }

    // The bank lines carry the numbers and names the bank letters print, in
    // the same order: a one-row template of the two placeholders, run as the
    // letter window runs it.
    void bankLinesFollowTheLetters()
    {
        auto db = openFixture({QStringLiteral("replies")});
        QVERIFY(db);
        Sheet letters(2, 1);
        letters.setCellText(1, 1, QStringLiteral("{发函编号}"));
        letters.setCellText(2, 1, QStringLiteral("{客户名称}"));
        const RunResult run = LetterRun::Generate1(LetterKind::Bank, letters, 1, *db);
        QVERIFY2(run.ok(), qPrintable(run.errorText()));
        QStringList printed;
        for (int r = 2; r <= letters.rowCount(); ++r)
            if (!letters.cellText(1, r).isEmpty())
                printed << letters.cellText(1, r) + u' ' + letters.cellText(2, r);
        QCOMPARE(printed.size(), *run);

        QList<ControlRow> rows;
        {
            const Result<QList<ControlRow>> loaded = ControlSheet::load(*db, LetterKind::Bank);
            QVERIFY2(loaded, qPrintable(loaded.errorText()));
            rows = *loaded;
        }
        QStringList control;
        for (const ControlRow &r : rows)
            if (r.active)
                control << r.letterNo + u' ' + r.name;
        QCOMPARE(control, printed);
        QCOMPARE(control, QStringList({"0001 戊银行", "0002 甲银行", "0003 丁银行"}));
    }

    // The counterparty lines are the letters too: ticked balances by number.
    void counterpartyLinesFollowTheLetters()
    {
        auto db = openFixture({QStringLiteral("replies")});
        QVERIFY(db);
        Sheet letters(2, 1);
        letters.setCellText(1, 1, QStringLiteral("{发函编号}"));
        letters.setCellText(2, 1, QStringLiteral("{客户名称}"));
        QVERIFY(LetterRun::Generate1(LetterKind::Counterparty, letters, 1, *db).ok());
        QStringList printed;
        for (int r = 2; r <= letters.rowCount(); ++r)
            printed << letters.cellText(1, r) + u' ' + letters.cellText(2, r);
        QList<ControlRow> rows;
        {
            const Result<QList<ControlRow>> loaded = ControlSheet::load(*db, LetterKind::Counterparty);
            QVERIFY2(loaded, qPrintable(loaded.errorText()));
            rows = *loaded;
        }
        QStringList control;
        for (const ControlRow &r : rows)
            if (r.active)
                control << r.letterNo + u' ' + r.name;
        QCOMPARE(control, printed);
    }

    // An older account set opened read-only has no reply table: the letters
    // are listed without replies.
    void withoutReplyTable()
    {
        const QString path = m_dir.filePath(QStringLiteral("old.cfz"));
        QVERIFY(AccountSetFixture::buildOlder(path, {QStringLiteral("balances")}));
        Result<std::shared_ptr<Database>> opened = Database::open(path, Database::OpenMode::ReadOnly);
        auto db = opened.valueOr(nullptr);
        QVERIFY2(db, qPrintable(opened.errorText()));
        const Result<QList<ControlRow>> rows = ControlSheet::load(*db, LetterKind::Counterparty);
        QVERIFY2(rows.ok(), qPrintable(rows.errorText()));
        QStringList got;
        for (const ControlRow &row : *rows)
            got << row.letterNo + u' ' + row.name + u' ' + row.status();
        QCOMPARE(got, QStringList({"0001 北方公司 待发函", "0002 Alpha Ltd 待发函", "0003 已删除公司 待发函"}));
    }

    // Lines go into the grid and come back as they were; typing changes the
    // state and the differences of the row at once.
    void gridRoundTrip()
    {
        const QList<ControlRow> rows = load(LetterKind::Counterparty);
        QVERIFY(!rows.isEmpty());
        Sheet sheet;
        setUp(sheet, LetterKind::Counterparty);
        fill(sheet, rows);
        QCOMPARE(sheet.rowCount(), rows.size());
        QVERIFY(sheet.isColumnHidden(ColKey));
        QVERIFY(sheet.isColumnHidden(ColLetterId));
        for (int col : {ColNo, ColName, ColStatus, ColBook1, ColBook2, ColDiff1, ColDiff2})
            QVERIFY2(sheet.isCellLocked(col, 1), qPrintable(header(LetterKind::Counterparty, col)));
        for (int col : typedColumns())
            QVERIFY2(!sheet.isCellLocked(col, 1), qPrintable(header(LetterKind::Counterparty, col)));
        QCOMPARE(sheet.cellType(1, 1), CellType::Edit);
        QCOMPARE(sheet.cellType(ColReplied, 1), CellType::CheckBox);
        QCOMPARE(sheet.cellType(ColSendDate, 1), CellType::Date);
        QCOMPARE(sheet.displayText(ColBook1, 2), QStringLiteral("5,000.00"));

        for (int i = 0; i < rows.size(); ++i) {
            const ControlRow back = readRow(sheet, i + 1);
            const ControlRow &line = rows.at(i);
            QCOMPARE(back.replyId, line.replyId);
            QCOMPARE(back.letterId, line.letterId);
            QCOMPARE(back.active, line.active);
            QCOMPARE(back.letterNo, line.letterNo);
            QCOMPARE(back.book1, line.book1);
            QCOMPARE(back.book2, line.book2);
            QCOMPARE(back.sendDate, line.sendDate);
            QCOMPARE(back.replied, line.replied);
            QCOMPARE(back.agreed, line.agreed);
            QCOMPARE(back.confirmed1, line.confirmed1);
            QCOMPARE(back.diffReason, line.diffReason);
            QCOMPARE(back.note, line.note);
            QCOMPARE(sheet.cellText(ColStatus, i + 1), line.status());
            QVERIFY(!isRowModified(sheet, i + 1));
        }

        // C公司 answers, confirming 2,000.50 of its payable.
        const int c = 3;
        QCOMPARE(sheet.cellText(ColStatus, c), QStringLiteral("已发函"));
        sheet.setCellText(ColReplied, c, QStringLiteral("1"));
        sheet.setCellText(ColConfirmed2, c, QStringLiteral("2000.5"));
        updateComputed(sheet, c);
        QCOMPARE(sheet.cellText(ColStatus, c), QStringLiteral("回函不符"));
        QCOMPARE(sheet.displayText(ColDiff1, c), QStringLiteral("0.00"));
        QCOMPARE(sheet.displayText(ColDiff2, c), QStringLiteral("500.00"));
        QVERIFY(sheet.cellStyle(ColDiff2, c).foreColor.isValid());
        // ... then the tick that everything agrees.
        sheet.setCellText(ColAgreed, c, QStringLiteral("1"));
        updateComputed(sheet, c);
        QCOMPARE(sheet.cellText(ColStatus, c), QStringLiteral("回函相符"));
        QCOMPARE(sheet.displayText(ColDiff2, c), QStringLiteral("0.00"));
        QVERIFY(!sheet.cellStyle(ColDiff2, c).foreColor.isValid());

        // A deleted (hidden) row leaves the summary.
        sheet.setRowHidden(1, true);
        QCOMPARE(ControlSummary::of(readRows(sheet)).letters, 4);
    }

    void headers_data()
    {
        QTest::addColumn<LetterKind>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("counterparty")
            << LetterKind::Counterparty
            << QStringList{"编号", "被询证单位", "状态", "帐面应收款", "帐面应付款", "发函日期", "发函方式",
                           "快递单号", "第二次发函日期", "第二次发函方式", "第二次快递单号", "是否回函", "回函日期", "回函方式", "回函相符", "回函确认应收款",
                           "回函确认应付款", "应收款差异", "应付款差异", "差异原因及调节", "替代程序", "结论",
                           "经办人", "复核人", "备注"};
        QTest::newRow("bank") << LetterKind::Bank
                              << QStringList{"编号", "银行名称", "状态", "帐面存款余额", "帐面借款余额",
                                             "外币余额", "发函日期", "发函方式", "快递单号",
                                             "第二次发函日期", "第二次发函方式", "第二次快递单号", "是否回函", "回函日期",
                                             "回函方式", "回函相符", "回函确认存款", "回函确认借款", "存款差异",
                                             "借款差异", "差异原因及调节", "替代程序", "结论", "经办人",
                                             "复核人", "备注"};
    }
    void headers()
    {
        QFETCH(LetterKind, kind);
        QFETCH(QStringList, expected);
        Sheet sheet;
        setUp(sheet, kind);
        QStringList shown;
        for (int c = 1; c <= sheet.columnCount(); ++c)
            if (!sheet.isColumnHidden(c))
                shown << sheet.columnHeaderText(c);
        QCOMPARE(shown, expected);
    }

    // The printed sheet: title, engagement, header row, one row per line,
    // then the summary; one page width on A3 landscape.
    void report_data()
    {
        QTest::addColumn<LetterKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("counterparty") << LetterKind::Counterparty << "往来函证回函情况表";
        QTest::newRow("bank") << LetterKind::Bank << "银行回函情况表";
    }
    void report()
    {
        QFETCH(LetterKind, kind);
        QFETCH(QString, title);
        auto db = openFixture({QStringLiteral("replies")});
        QVERIFY(db);
        QList<ControlRow> rows;
        {
            const Result<QList<ControlRow>> loaded = ControlSheet::load(*db, kind);
            QVERIFY2(loaded, qPrintable(loaded.errorText()));
            rows = *loaded;
        }
        const Result<ControlSheet::Engagement> read = ControlSheet::loadEngagement(*db);
        QVERIFY(read);
        const ControlSheet::Engagement engagement = *read;
        QCOMPARE(engagement.clientName, QStringLiteral("测试被审计公司"));
        QCOMPARE(engagement.cutOffDate, QStringLiteral("2024年12月31日"));

        Sheet sheet;
        ControlReport::build(sheet, kind, rows, engagement);
        QCOMPARE(sheet.cellText(1, ControlReport::TitleRow), title);
        QCOMPARE(sheet.cellText(1, ControlReport::EngagementRow), QStringLiteral("被审计单位：测试被审计公司"));
        QCOMPARE(sheet.cellText(1, ControlReport::HeaderRow), QStringLiteral("编号"));
        QCOMPARE(sheet.columnCount(), ControlReport::reportColumns(kind).size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(sheet.cellText(1, ControlReport::FirstLineRow + i), rows.at(i).letterNo);
            QCOMPARE(sheet.cellText(2, ControlReport::FirstLineRow + i), rows.at(i).name);
            QCOMPARE(sheet.cellText(3, ControlReport::FirstLineRow + i), rows.at(i).status());
        }
        // Cancelled lines in grey, the others not.
        QVERIFY(sheet.cellStyle(2, ControlReport::FirstLineRow + int(rows.size()) - 1).foreColor.isValid());
        QVERIFY(!sheet.cellStyle(2, ControlReport::FirstLineRow).foreColor.isValid());
        const QStringList lines = ControlSummary::of(rows).lines(kind);
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(sheet.cellText(1, ControlReport::summaryRow(int(rows.size())) + i), lines.at(i));
        QCOMPARE(sheet.lastUsedRow(), ControlReport::summaryRow(int(rows.size())) + lines.size() - 1);
        // No grid header row: an export carries the table's own header once.
        QVERIFY(sheet.columnHeaderText(1).isEmpty());

        QCOMPARE(sheet.printSettings().orientation, PrintOrientation::Landscape);
        const PageLayout a3(sheet, QPageSize(QPageSize::A3));
        QCOMPARE(a3.columnBands().size(), size_t(1));
        QCOMPARE(a3.pageCount(), 1);

        // A page set-up made on the printed sheet stays for the next build.
        SheetPrintSettings print = sheet.printSettings();
        print.marginLeft = 1000;
        sheet.setPrintSettings(print);
        ControlReport::build(sheet, kind, rows, engagement);
        QCOMPARE(sheet.printSettings().marginLeft, 1000);
    }

    // A long remark wraps: its row grows, the others stay one line high.
    void reportRowsGrowForLongTexts()
    {
        ControlRow shortLine;
        shortLine.letterNo = "0001";
        shortLine.name = "甲";
        ControlRow longLine = shortLine;
        longLine.letterNo = "0002";
        longLine.diffReason = QString(60, QChar(u'差'));
        Sheet sheet;
        ControlReport::build(sheet, LetterKind::Counterparty, {shortLine, longLine}, {});
        const int first = ControlReport::FirstLineRow;
        QVERIFY(sheet.rowHeight(first + 1) > 2 * sheet.rowHeight(first));
    }
};

TAVO_TEST_MAIN(TestControlSheet)
#include "tst_controlsheet.moc"
