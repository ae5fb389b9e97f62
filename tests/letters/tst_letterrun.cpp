// The letter run on real account sets: row arithmetic, the counterparty and
// bank letters, the marker rows, repeatability and failures.
#include "letters/LetterRun.h"
#include "letters/LetterTemplates.h"
#include "letters/MergeMaps.h"
#include "LetterTestSupport.h"


using namespace LetterTestSupport;

// Drives LetterRun::Generate1 directly on a Sheet. accountSet builds a scratch database from named
// fixtures, plus optional SQL run after them.
class TestLetterRun : public QObject
{
    Q_OBJECT

    ScratchAccountSets accountSet{QStringLiteral("set")};

private slots:
    // Zero, one and three ticked balance records; zero checks that a run with nothing to write
    // still succeeds.
    void rowArithmetic_data()
    {
        QTest::addColumn<int>("records");
        QTest::newRow("no record") << 0;
        QTest::newRow("one record") << 1;
        QTest::newRow("three records") << 3;
    }

    // With a template of t = 40 rows, letter k fills rows k*t+1 to (k+1)*t below the hidden
    // template. For 3 records: 160 rows, letters at 41, 81 and 121, and page breaks at 81 and 121
    // only, because the first letter follows nothing visible. For 0 records: 40 rows and no
    // breaks.
    void rowArithmetic()
    {
        QFETCH(int, records);
        auto db = accountSet({"engagement"}, tickedBalances(records));
        QVERIFY(db);
        Sheet s = letterTemplate();
        // t is the template's height in rows, passed separately from the sheet's current row
        // count.
        const int t = 40;
        const RunResult r = LetterRun::Generate1(LetterKind::Counterparty, s, t, *db);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        // Dereferencing the result gives the number of letters made.
        QCOMPARE(*r, records);

        QCOMPARE(s.rowCount(), (records + 1) * t);
        QCOMPARE(hiddenRows(s), range(1, t));
        std::vector<int> breaks;
        // Breaks start letters 2 to records: for records = 3 they are 2*40+1 = 81 and 3*40+1 =
        // 121.
        for (int k = 2; k <= records; ++k)
            breaks.push_back(k * t + 1);
        QCOMPARE(s.pageBreakRows(), breaks);
        // One narrow column after the used ones.
        QCOMPARE(s.columnCount(), 11);
        QCOMPARE(s.columnWidth(11), Sheet::widthUnitsToTwips(4.0));

        for (int k = 1; k <= records; ++k) {
            const int top = k * t;
            // The letter number is k padded to four digits, so k = 3 gives 0003.
            const QString no = QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
            QCOMPARE(s.cellText(1, top + 1), QStringLiteral("编号：") + no);
            QCOMPARE(s.cellText(6, top + 1), QStringLiteral("明镜会计师事务所"));
            QVERIFY(s.cellStyle(1, top + 1).bold);
            QCOMPARE(s.cellText(2, top + 3), QStringLiteral("致：客户%1（%2）").arg(k).arg(no));
            QCOMPARE(s.cellText(2, top + 5), QStringLiteral("星河制造有限公司截至2024年12月31日"));
            // The merge at column 2, template row 5, comes with each copy: only its row moves, to
            // top + 5, and its other two fields (3 and 2) stay as in the template.
            const SheetSpanInfo span = s.cellSpan(2, top + 5);
            QVERIFY(span.isAnchor());
            QCOMPARE(span.span, (SheetSpan{2, top + 5, 3, 2}));
            QCOMPARE(s.cellText(1, top + 10), QStringLiteral("应收 %1,000.50").arg(k));
            QCOMPARE(s.cellText(2, top + 10), QStringLiteral("应付 "));
            // A record with an empty value leaves the cell empty, while a placeholder with no
            // matching field, in column 10, is left in its braces.
            QCOMPARE(s.cellText(3, top + 10), QString());
            QCOMPARE(s.cellText(10, top + 10), QStringLiteral("{未知}"));
            QCOMPARE(s.cellText(1, top + 40), QStringLiteral("第四十行"));
            // The height of template row 40 (500) is copied onto each letter's last row.
            QCOMPARE(s.rowHeight(top + 40), 500);
        }
        // The template itself is left as it was.
        QCOMPARE(s.cellText(1, 1), QStringLiteral("编号：{发函编号}"));
    }

    // Runs on the counterparties fixture with a MergeMaps passed in, so the field values can be
    // inspected after the run. Amounts get thousands separators and two decimals.
    void counterpartyValues()
    {
        auto db = accountSet({"engagement", "counterparties"});
        QVERIFY(db);
        Sheet s = letterTemplate();
        MergeMaps maps;
        const RunResult r = LetterRun::Generate1(LetterKind::Counterparty, s, 40, *db, maps);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(*r, 3);
        const QStringList names{"甲公司", "乙公司", "丙公司"};
        // A zero amount prints as 0.00, while a missing amount prints nothing.
        const QStringList receivable{"1,285,600.00", "0.00", ""};
        const QStringList payable{"", "12,000.50", "987.50"};
        const QStringList notes{"", "含质保金", ""};
        for (int k = 1; k <= 3; ++k) {
            const int top = k * 40;
            QCOMPARE(s.cellText(1, top + 1), QStringLiteral("编号：000%1").arg(k));
            QCOMPARE(s.cellText(1, top + 2), names[k - 1]);
            QCOMPARE(s.cellText(1, top + 10), QStringLiteral("应收 ") + receivable[k - 1]);
            QCOMPARE(s.cellText(2, top + 10), QStringLiteral("应付 ") + payable[k - 1]);
            QCOMPARE(s.cellText(3, top + 10), notes[k - 1]);
        }
        // The maps keep the engagement and the last record after the run.
        QCOMPARE(maps.engagement().names(),
                 QStringList({"事务所地址", "截止日期", "公司名称", "事务所联系人", "事务所传真", "事务所名称",
                              "事务所电话", "事务所邮编", "事务所邮箱", "询证费用帐户"}));
        QCOMPARE(maps.record().names(), QStringList({"客户名称", "应付款数", "应收款数", "发函编号", "备注"}));
        QCOMPARE(maps.record().value("客户名称"), QStringLiteral("丙公司"));
    }

    // Clearing row 40's text and resetting its height (-1) leaves the rows after the amounts line
    // empty. The first letter keeps all 40 rows, but the last one ends after its tenth row: 40 +
    // 40 + 10 = 90.
    void emptyRowsAtTheEnd()
    {
        // Rows 39 and 40 of the template are empty: they stay between letters
        // and only the last letter's are dropped.
        auto db = accountSet({"engagement"}, tickedBalances(2));
        QVERIFY(db);
        Sheet s = letterTemplate();
        s.setCellText(1, 40, QString());
        s.setRowHeight(40, -1);
        const RunResult r = LetterRun::Generate1(LetterKind::Counterparty, s, 40, *db);
        QVERIFY(r.ok());
        QCOMPARE(s.rowCount(), 40 + 40 + 10);
        QCOMPARE(s.cellText(1, 81), QStringLiteral("编号：0002"));
        // Only letter 2 starts with a break, at 2*40+1 = 81.
        QCOMPARE(s.pageBreakRows(), std::vector<int>{81});
    }

    // Bank letters grow by E extra rows for the deposit and loan lines beyond one each. Bank 1 has
    // 3 deposits and 2 loans, so E = 2 + 1 = 3 and it spans 43 rows. Banks 2 and 3 each have one
    // line or its placeholder per section and span 40. In total 40 + 43 + 40 + 40 = 163.
    void bankWorkedExample()
    {
        auto db = accountSet({"engagement", "banks"});
        QVERIFY(db);
        Sheet s = letterTemplate(true);
        const RunResult r = LetterRun::Generate1(LetterKind::Bank, s, 40, *db);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(*r, 3);
        QCOMPARE(s.rowCount(), 163);
        QCOMPARE(hiddenRows(s), range(1, 40));
        // Breaks start letters 2 (at 41+43 = 84) and 3 (at 84+40 = 124).
        QCOMPARE(s.pageBreakRows(), (std::vector<int>{84, 124}));

        // Bank 1: rows 41 to 83, deposit lines 60 to 62 by account number.
        QCOMPARE(s.cellText(1, 41), QStringLiteral("编号：0001"));
        QCOMPARE(s.cellText(1, 42), QStringLiteral("工商示范行"));
        const QStringList accounts{"S-100", "S-200", "S-300"};
        const QStringList money{"12,000.50", "1,234,567.89", "987.50"};
        const QStringList currency{"美元", "人民币", "人民币"};
        // The deposit marker sits on the letter's row 20 (41+19 = 60). Each deposit takes one row
        // with column 1 empty, the account number merged over columns 3 and 4, and the template
        // row's thin top border.
        for (int i = 0; i < 3; ++i) {
            const int row = 60 + i;
            QCOMPARE(s.cellText(1, row), QString());
            QCOMPARE(s.cellText(2, row), QStringLiteral("星河制造"));
            QCOMPARE(s.cellText(3, row), accounts[i]);
            QCOMPARE(s.cellText(5, row), currency[i]);
            QCOMPARE(s.cellText(6, row), money[i]);
            QCOMPARE(s.cellText(9, row), QStringLiteral("工商示范行"));
            QCOMPARE(s.cellSpan(3, row).span, (SheetSpan{3, row, 2, 1}));
            QCOMPARE(s.cellStyle(2, row).borders[BorderTop].line, BorderLine::Thin);
        }
        // Rate and note are filled only for the deposit that has them; S-200 leaves column 7
        // empty.
        QCOMPARE(s.cellText(7, 60), QStringLiteral("0.20%"));
        QCOMPARE(s.cellText(8, 60), QStringLiteral("外币户"));
        QCOMPARE(s.cellText(7, 61), QString());
        // The template rows between the markers moved down by two.
        QVERIFY(s.cellText(1, 63).isEmpty());
        // Loan lines 72 and 73; loan amounts and interest read as deposit amounts do.
        QCOMPARE(s.cellText(2, 72), QStringLiteral("L-100"));
        // The loan marker sits on letter row 30, pushed down by the two extra deposit rows:
        // 41+29+2 = 72.
        QCOMPARE(s.cellText(4, 72), QStringLiteral("5,000,000.00"));
        QCOMPARE(s.cellText(5, 72), QStringLiteral("2024-06-01"));
        QCOMPARE(s.cellText(6, 72), QStringLiteral("2026-05-31"));
        // L-100 has no interest and leaves column 8 empty, while L-200's is 12.50.
        QCOMPARE(s.cellText(8, 72), QString());
        QCOMPARE(s.cellText(9, 72), QStringLiteral("信用"));
        QCOMPARE(s.cellText(10, 72), QStringLiteral("续贷"));
        QCOMPARE(s.cellText(2, 73), QStringLiteral("L-200"));
        QCOMPARE(s.cellText(4, 73), QStringLiteral("987.50"));
        QCOMPARE(s.cellText(8, 73), QStringLiteral("12.50"));
        QCOMPARE(s.cellText(1, 72), QString());
        QCOMPARE(s.cellText(1, 73), QString());
        // The template's last row ends bank 1 at 41+39+3 = 83.
        QCOMPARE(s.cellText(1, 83), QStringLiteral("第四十行"));

        // Bank 2: rows 84 to 123, no deposit, one loan.
        QCOMPARE(s.cellText(1, 84), QStringLiteral("编号：0002"));
        QCOMPARE(s.cellText(1, 85), QStringLiteral("建设示范行"));
        // With no deposit, one row reads 无存款, merged over columns 2 to 10 (2 plus 9 wide), and
        // every other cell of that row up to column 11 is empty.
        QCOMPARE(s.cellText(1, 103), QString());
        QCOMPARE(s.cellText(2, 103), QStringLiteral("无存款"));
        QCOMPARE(s.cellSpan(2, 103).span, (SheetSpan{2, 103, 9, 1}));
        for (int c = 3; c <= 11; ++c)
            QCOMPARE(s.cellText(c, 103), QString());
        // The loan lands at 84+29 = 113 with no shift, because the deposit placeholder took a
        // single row.
        QCOMPARE(s.cellText(2, 113), QStringLiteral("J-1"));
        QCOMPARE(s.cellText(3, 113), QStringLiteral("美元"));
        QCOMPARE(s.cellText(4, 113), QStringLiteral("800,000.00"));
        QCOMPARE(s.cellText(1, 113), QString());
        QCOMPARE(s.cellText(1, 123), QStringLiteral("第四十行"));

        // Bank 3: rows 124 to 163, a deposit and no loan row at all; it has
        // its letter and takes the next number.
        QCOMPARE(s.cellText(1, 124), QStringLiteral("编号：0003"));
        QCOMPARE(s.cellText(1, 125), QStringLiteral("邮储示范行"));
        // Bank 3's deposit falls on 124+19 = 143 and its loan placeholder on 124+29 = 153.
        QCOMPARE(s.cellText(3, 143), QStringLiteral("Y-1"));
        QCOMPARE(s.cellText(2, 153), QStringLiteral("无贷款"));
        QCOMPARE(s.cellText(1, 163), QStringLiteral("第四十行"));
    }

    // One bank with three deposits and a placeholder loan row: E = 2, so the sheet has 40 + 42 =
    // 82 rows.
    void bankWithoutLoans()
    {
        // Three deposits and only a placeholder loan: E is 2, the loan line
        // reads 无贷款 across the used columns.
        auto db = accountSet({"engagement", "farmbank"});
        QVERIFY(db);
        Sheet s = letterTemplate(true);
        const RunResult r = LetterRun::Generate1(LetterKind::Bank, s, 40, *db);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(*r, 1);
        QCOMPARE(s.rowCount(), 82);
        QCOMPARE(s.cellText(3, 60), QStringLiteral("N-1"));
        QCOMPARE(s.cellText(3, 61), QStringLiteral("N-2"));
        QCOMPARE(s.cellText(3, 62), QStringLiteral("N-3"));
        QCOMPARE(s.cellText(2, 72), QStringLiteral("无贷款"));
        QCOMPARE(s.cellText(1, 72), QString());
        // The no-loan line is merged over the same columns 2 to 10 as the no-deposit line.
        QCOMPARE(s.cellSpan(2, 72).span, (SheetSpan{2, 72, 9, 1}));
        QCOMPARE(s.cellText(1, 82), QStringLiteral("第四十行"));
    }

    // Without markers no lines are filled, but bank 1's letter still spans 43 rows: template rows
    // at 41 to 80, then 81 to 83 left empty, and letter 2 starting at 84 as with markers.
    void bankTemplateWithoutMarkers()
    {
        // Letter-level fields only; each letter still gets its E empty rows.
        auto db = accountSet({"engagement", "banks"});
        QVERIFY(db);
        Sheet s = letterTemplate(false);
        const RunResult r = LetterRun::Generate1(LetterKind::Bank, s, 40, *db);
        QVERIFY(r.ok());
        QCOMPARE(s.rowCount(), 163);
        QCOMPARE(s.cellText(1, 80), QStringLiteral("第四十行"));
        for (int row = 81; row <= 83; ++row)
            QCOMPARE(s.rowTexts(row).size(), size_t(0));
        QCOMPARE(s.cellText(1, 84), QStringLiteral("编号：0002"));
        QCOMPARE(s.cellText(1, 123), QStringLiteral("第四十行"));
    }

    void generatingTwiceGivesTheSameSheet_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("fixtures");
        QTest::newRow("counterparty letters") << int(LetterKind::Counterparty)
                                              << QStringList{"engagement", "counterparties"};
        // farmbank adds a bank without loans, so the bank row also covers the placeholder path.
        QTest::newRow("bank letters") << int(LetterKind::Bank) << QStringList{"engagement", "banks", "farmbank"};
    }

    // t is read after prepareTemplate, so the run uses whatever height the prepared template has.
    // A second run must give the same signature, which shows earlier letters are replaced, not
    // appended to. showTemplate cuts the sheet back to t visible rows, and generating from there
    // again gives the same result.
    void generatingTwiceGivesTheSameSheet()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, fixtures);
        auto db = accountSet(fixtures);
        QVERIFY(db);
        Sheet s = letterTemplate(true);
        LetterTemplates::prepareTemplate(s);
        const int t = s.rowCount();
        QVERIFY(LetterRun::Generate1(LetterKind(kind), s, t, *db).ok());
        const QString first = signature(s);
        QVERIFY(LetterRun::Generate1(LetterKind(kind), s, t, *db).ok());
        QCOMPARE(signature(s), first);
        // Through the template tab and back.
        LetterTemplates::showTemplate(s, t);
        QCOMPARE(s.rowCount(), t);
        QVERIFY(hiddenRows(s).empty());
        QVERIFY(LetterRun::Generate1(LetterKind(kind), s, t, *db).ok());
        QCOMPARE(signature(s), first);
    }

    // After three letters (160 rows) every ARAP row is unticked. The next run reports 0 letters
    // and removes the earlier ones: the sheet is back to 40 hidden template rows with no breaks.
    void noRecordAfterEarlierOutput()
    {
        auto db = accountSet({"engagement", "counterparties"});
        QVERIFY(db);
        Sheet s = letterTemplate();
        QVERIFY(LetterRun::Generate1(LetterKind::Counterparty, s, 40, *db).ok());
        QCOMPARE(s.rowCount(), 160);
        QVERIFY(db->execute(QStringLiteral("update ARAP set selected = 0")).ok());
        const RunResult r = LetterRun::Generate1(LetterKind::Counterparty, s, 40, *db);
        QVERIFY(r.ok());
        QCOMPARE(*r, 0);
        QCOMPARE(s.rowCount(), 40);
        QCOMPARE(hiddenRows(s), range(1, 40));
        QVERIFY(s.pageBreakRows().empty());
    }

    // Each row drops one column before the run. Columns list the expected error fragment, the
    // letters made before the failure, the sheet's row count, and the text of cell (2, 60), which
    // is checked only when a letter was kept.
    void failureKeepsTheRowsMade_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("fixtures");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QString>("firstDepositLine"); // cell (2, 60)

        // The loan lines fail after the deposits: letter 1 stays whole (40 + 43 = 83 rows) with
        // its deposit line filled.
        QTest::newRow("loan field missing: the first bank's letter stays")
            << int(LetterKind::Bank) << QStringList{"engagement", "banks"}
            << "ALTER TABLE BankLoan DROP COLUMN LoadCondition;" << "LoadCondition" << 1 << 83 << "星河制造";
        // The deposit lines fail: the letter's 43 rows stay, but the deposit line keeps its
        // placeholder.
        QTest::newRow("deposit field missing: the letter stays unfilled")
            << int(LetterKind::Bank) << QStringList{"engagement", "banks"} << "ALTER TABLE BankSaving DROP COLUMN Rate;"
            << "Rate" << 1 << 83 << "{帐户名称}";
        QTest::newRow("balance field missing: no letter")
            << int(LetterKind::Counterparty) << QStringList{"engagement", "counterparties"}
            << "ALTER TABLE ARAP DROP COLUMN Note;" << "Note" << 0 << 40 << "{帐户名称}";
        QTest::newRow("engagement field missing")
            << int(LetterKind::Counterparty) << QStringList{"engagement", "counterparties"}
            << "ALTER TABLE Project DROP COLUMN Fax;" << "Fax" << 0 << 40 << "{帐户名称}";
        QTest::newRow("the statement itself fails")
            << int(LetterKind::Bank) << QStringList{"engagement", "banks"}
            << "ALTER TABLE BankSaving DROP COLUMN BankAccount;" << "BankAccount" << 0 << 40 << "{帐户名称}";
    }

    // On failure the sheet keeps the template plus every letter made before it, and the template
    // rows are shown again, not hidden.
    void failureKeepsTheRowsMade()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, fixtures);
        QFETCH(QString, sql);
        QFETCH(QString, error);
        QFETCH(int, records);
        QFETCH(int, rowCount);
        QFETCH(QString, firstDepositLine);
        auto db = accountSet(fixtures, sql);
        QVERIFY(db);
        Sheet s = letterTemplate(true);
        const RunResult r = LetterRun::Generate1(LetterKind(kind), s, 40, *db);
        QVERIFY(!r.ok());
        QVERIFY2(r.errorText().contains(error), qPrintable(r.errorText()));
        QCOMPARE(s.rowCount(), rowCount); // the template and the letters made before the failure
        QVERIFY(hiddenRows(s).empty());
        if (records > 0) {
            QCOMPARE(s.cellText(1, 41), QStringLiteral("编号：0001"));
            QCOMPARE(s.cellText(2, 60), firstDepositLine);
        }
    }

    // Run 1 makes 160 rows. After Tel is dropped, run 2 fails while reading the engagement, so the
    // earlier letters are still there (letter 2 at 81) and the template is unhidden.
    void failureAfterEarlierOutput()
    {
        // The engagement is read before the earlier output is discarded: it stays.
        auto db = accountSet({"engagement", "counterparties"});
        QVERIFY(db);
        Sheet s = letterTemplate();
        QVERIFY(LetterRun::Generate1(LetterKind::Counterparty, s, 40, *db).ok());
        QVERIFY(db->execute(QStringLiteral("ALTER TABLE Project DROP COLUMN Tel")).ok());
        const RunResult r = LetterRun::Generate1(LetterKind::Counterparty, s, 40, *db);
        QVERIFY(!r.ok());
        QVERIFY(r.errorText().contains("Tel"));
        QCOMPARE(s.rowCount(), 160);
        QVERIFY(hiddenRows(s).empty());
        QCOMPARE(s.cellText(1, 81), QStringLiteral("编号：0002"));
    }

    // Without the engagement fixture the run still succeeds: the engagement placeholders stay in
    // braces while the record fields are filled.
    void noEngagementRowLeavesItsPlaceholders()
    {
        auto db = accountSet({"counterparties"});
        QVERIFY(db);
        Sheet s = letterTemplate();
        QVERIFY(LetterRun::Generate1(LetterKind::Counterparty, s, 40, *db).ok());
        QCOMPARE(s.cellText(6, 41), QStringLiteral("{事务所名称}"));
        QCOMPARE(s.cellText(1, 42), QStringLiteral("甲公司"));
    }

    // An empty sheet with t = 0 is an error with a reason, not a run of zero letters.
    void emptyTemplateIsRefused()
    {
        auto db = accountSet({"engagement", "counterparties"});
        QVERIFY(db);
        Sheet s;
        const RunResult r = LetterRun::Generate1(LetterKind::Counterparty, s, 0, *db);
        QVERIFY(!r.ok());
        QVERIFY(!r.errorText().isEmpty());
    }
};

TAVO_TEST_MAIN(TestLetterRun)
#include "tst_letterrun.moc"
