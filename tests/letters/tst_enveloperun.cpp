// The envelope run on real account sets: the copies, the column rule, the
// records of both kinds and the page-break pass.
#include "grid/PageLayout.h"
#include "letters/EnvelopeRun.h"
#include "letters/LetterRun.h"
#include "LetterTestSupport.h"


using namespace LetterTestSupport;

namespace {

// An envelope template of t rows (t >= 6), the last row holding the letter number.
Sheet envelopeTemplate(int t = 10)
{
    Sheet s(8, t);
    s.setCellText(1, 1, QStringLiteral("{邮政编码}"));
    s.setCellText(1, 3, QStringLiteral("{客户地址}"));
    s.setCellText(2, 4, QStringLiteral("{客户名称}"));
    s.addCellSpan(2, 4, 4, 1);
    s.setCellText(2, 5, QStringLiteral("{客户联系人} 收"));
    s.setCellText(5, 6, QStringLiteral("{事务所名称}"));
    s.setCellText(6, t, QStringLiteral("{发函编号}"));
    return s;
}

PageLengthRows fixedPage(int rows)
{
    return [rows](const Sheet &) { return rows; };
}

} // namespace

class TestEnvelopeRun : public QObject
{
    Q_OBJECT

    ScratchAccountSets accountSet{QStringLiteral("env")};

private slots:
    void pageBreaks_data()
    {
        QTest::addColumn<int>("envelopes");
        QTest::addColumn<int>("pageLength");
        QTest::addColumn<std::vector<int>>("breaks");
        QTest::newRow("five to a page") << 12 << 50 << std::vector<int>{61, 111};
        QTest::newRow("rounded down to whole envelopes") << 12 << 57 << std::vector<int>{61, 111};
        QTest::newRow("four to a page") << 12 << 49 << std::vector<int>{51, 91};
        QTest::newRow("one to a page") << 4 << 10 << std::vector<int>{21, 31, 41};
        QTest::newRow("exactly two pages: no break before the empty last row") << 10 << 50 << std::vector<int>{61};
        QTest::newRow("page shorter than one envelope") << 12 << 9 << std::vector<int>{};
        QTest::newRow("layout cannot tell") << 12 << 0 << std::vector<int>{};
        QTest::newRow("everything on one page") << 3 << 200 << std::vector<int>{};
    }

    void pageBreaks()
    {
        QFETCH(int, envelopes);
        QFETCH(int, pageLength);
        QFETCH(std::vector<int>, breaks);
        auto db = accountSet({"engagement"}, tickedBalances(envelopes));
        QVERIFY(db);
        Sheet s = envelopeTemplate(10);
        int seenRows = -1;
        const RunResult r = EnvelopeRun::Generate2(LetterKind::Counterparty, s, 10, *db, [&](const Sheet &sheet) {
            seenRows = sheet.rowCount();
            return pageLength;
        });
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(*r, envelopes);
        // The layout is asked once the envelopes are made and trimmed.
        QCOMPARE(seenRows, 10 + envelopes * 10 + 1);
        QCOMPARE(s.pageBreakRows(), breaks);
        QCOMPARE(hiddenRows(s), range(1, 10));
    }

    void pageBreaksFromThePrintLayout_data()
    {
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<int>("envelopes");
        QTest::addColumn<std::vector<int>>("breaks");
        // A4 between margins of 432 twips holds 15,974 twips: 50 rows of 315,
        // five envelopes of ten rows.
        QTest::newRow("five to a page") << 315 << 12 << std::vector<int>{61, 111};
        QTest::newRow("two pages") << 315 << 8 << std::vector<int>{61};
        // 48 rows of 330 to a page: four envelopes.
        QTest::newRow("four to a page") << 330 << 12 << std::vector<int>{51, 91};
        QTest::newRow("one page") << 315 << 3 << std::vector<int>{};
        // An envelope of ten rows of 1,700 twips is taller than the page.
        QTest::newRow("page shorter than one envelope") << 1700 << 4 << std::vector<int>{};
    }

    void pageBreaksFromThePrintLayout()
    {
        QFETCH(int, rowHeight);
        QFETCH(int, envelopes);
        QFETCH(std::vector<int>, breaks);
        auto db = accountSet({"engagement"}, tickedBalances(envelopes));
        QVERIFY(db);
        Sheet s = envelopeTemplate(10);
        for (int r = 1; r <= 10; ++r)
            s.setRowHeight(r, rowHeight);
        SheetPrintSettings p = s.printSettings();
        p.marginLeft = p.marginRight = p.marginTop = p.marginBottom = 432;
        p.printColHeaders = p.printRowHeaders = false;
        p.printUsedAreaOnly = false;
        s.setPrintSettings(p);
        const RunResult r = EnvelopeRun::Generate2(LetterKind::Counterparty, s, 10, *db, EnvelopeRun::printedPageLength);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(s.pageBreakRows(), breaks);
    }

    void envelopePaperHoldsOneEnvelope_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<std::vector<int>>("breaks");
        // Ten rows of 300 twips: A4 takes five envelopes to a page, a C5
        // envelope would have room for two, but takes one.
        QTest::newRow("A4") << int(PaperSize::A4) << std::vector<int>{61};
        QTest::newRow("C5") << int(PaperSize::C5) << std::vector<int>{21, 31, 41, 51, 61, 71};
        QTest::newRow("DL") << int(PaperSize::DL) << std::vector<int>{21, 31, 41, 51, 61, 71};
    }

    void envelopePaperHoldsOneEnvelope()
    {
        QFETCH(int, paper);
        QFETCH(std::vector<int>, breaks);
        auto db = accountSet({"engagement"}, tickedBalances(7));
        QVERIFY(db);
        Sheet s = envelopeTemplate(10);
        SheetPrintSettings p = s.printSettings();
        p.marginLeft = p.marginRight = p.marginTop = p.marginBottom = 432;
        p.printColHeaders = p.printRowHeaders = false;
        p.paper = PaperSize(paper);
        p.orientation = paper == int(PaperSize::A4) ? PrintOrientation::Portrait : PrintOrientation::Landscape;
        s.setPrintSettings(p);
        const RunResult r = EnvelopeRun::Generate2(LetterKind::Counterparty, s, 10, *db, EnvelopeRun::printedPageLength);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(s.pageBreakRows(), breaks);
        QCOMPARE(PageLayout(s).pageCount(), int(breaks.size()) + 1);
    }

    void threeEnvelopesOfATwelveRowTemplate()
    {
        auto db = accountSet({"engagement"}, tickedBalances(3));
        QVERIFY(db);
        Sheet s = envelopeTemplate(12);
        const RunResult r = EnvelopeRun::Generate2(LetterKind::Counterparty, s, 12, *db, fixedPage(0));
        QVERIFY(r.ok());
        for (int k = 1; k <= 3; ++k) {
            const int top = k * 12;
            QCOMPARE(s.cellText(1, top + 1), QStringLiteral("邮编%1").arg(k));
            QCOMPARE(s.cellText(1, top + 3), QStringLiteral("地址%1").arg(k));
            QCOMPARE(s.cellText(2, top + 4), QStringLiteral("客户%1").arg(k));
            QCOMPARE(s.cellSpan(2, top + 4).span, (SheetSpan{2, top + 4, 4, 1}));
            QCOMPARE(s.cellText(2, top + 5), QStringLiteral("联系人%1 收").arg(k));
            QCOMPARE(s.cellText(5, top + 6), QStringLiteral("明镜会计师事务所"));
            QCOMPARE(s.cellText(6, top + 12), QStringLiteral("000%1").arg(k));
        }
        QCOMPARE(s.rowCount(), 49);
        QVERIFY(s.pageBreakRows().empty());
        // One empty column of ordinary width, then a narrow one.
        QCOMPARE(s.columnCount(), 8);
        QCOMPARE(s.columnWidth(8), Sheet::widthUnitsToTwips(2.0));
        QCOMPARE(s.columnWidth(7), Sheet::DefaultColumnWidth);
    }

    void counterpartyEnvelopes()
    {
        // The orphan balance gets a letter but no envelope; a null address
        // gives an empty field.
        auto db = accountSet({"engagement", "counterparties", "orphan"});
        QVERIFY(db);
        Sheet letters = letterTemplate();
        QCOMPARE(*LetterRun::Generate1(LetterKind::Counterparty, letters, 40, *db), 4);
        Sheet s = envelopeTemplate();
        const RunResult r = EnvelopeRun::Generate2(LetterKind::Counterparty, s, 10, *db, fixedPage(0));
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(*r, 3);
        QCOMPARE(s.cellText(2, 14), QStringLiteral("甲公司"));
        QCOMPARE(s.cellText(1, 11), QStringLiteral("100001"));
        QCOMPARE(s.cellText(2, 24), QStringLiteral("乙公司"));
        QCOMPARE(s.cellText(1, 23), QString());
        QCOMPARE(s.cellText(2, 35), QStringLiteral(" 收"));
        QCOMPARE(s.cellText(6, 40), QStringLiteral("0003"));
    }

    void bankEnvelopesAreNumberedLikeTheLetters()
    {
        auto db = accountSet({"engagement", "banks", "farmbank"});
        QVERIFY(db);
        Sheet letters = letterTemplate(true);
        QVERIFY(LetterRun::Generate1(LetterKind::Bank, letters, 40, *db).ok());
        QStringList letterHeads;
        for (int r = 41; r <= letters.rowCount(); ++r)
            if (letters.cellText(1, r).startsWith(QStringLiteral("编号：")))
                letterHeads << letters.cellText(1, r).mid(3) + letters.cellText(1, r + 1);

        Sheet s = envelopeTemplate();
        const RunResult r = EnvelopeRun::Generate2(LetterKind::Bank, s, 10, *db, fixedPage(0));
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QStringList envelopeHeads;
        for (int k = 1; k <= *r; ++k)
            envelopeHeads << s.cellText(6, k * 10 + 10) + s.cellText(2, k * 10 + 4);
        QCOMPARE(envelopeHeads, QStringList({"0001工商示范行", "0002建设示范行", "0003邮储示范行", "0004农业示范行"}));
        QCOMPARE(letterHeads, envelopeHeads);
        QCOMPARE(s.cellText(1, 11), QStringLiteral("200001"));
        QCOMPARE(s.cellText(2, 15), QStringLiteral("工柜员 收"));
    }

    void generatingTwiceGivesTheSameSheet()
    {
        auto db = accountSet({"engagement", "banks", "farmbank"});
        QVERIFY(db);
        Sheet s = envelopeTemplate();
        QVERIFY(EnvelopeRun::Generate2(LetterKind::Bank, s, 10, *db, fixedPage(20)).ok());
        const QString first = signature(s);
        QVERIFY(EnvelopeRun::Generate2(LetterKind::Bank, s, 10, *db, fixedPage(20)).ok());
        QCOMPARE(signature(s), first);
    }

    void failureKeepsTheRowsMade()
    {
        // The counterparty envelope query names the master's fields itself.
        auto db = accountSet({"engagement", "counterparties", "banks"}, "ALTER TABLE Client DROP COLUMN Receiptor;");
        QVERIFY(db);
        Sheet s = envelopeTemplate();
        bool asked = false;
        const RunResult r = EnvelopeRun::Generate2(LetterKind::Counterparty, s, 10, *db, [&](const Sheet &) {
            asked = true;
            return 20;
        });
        QVERIFY(!r.ok());
        QVERIFY2(r.errorText().contains("Receiptor"), qPrintable(r.errorText()));
        QVERIFY(!asked);
        QCOMPARE(s.rowCount(), 10);
        QVERIFY(hiddenRows(s).empty());

        // Bank envelopes take Client.*: the field is missing at the first bank.
        const RunResult b = EnvelopeRun::Generate2(LetterKind::Bank, s, 10, *db, fixedPage(20));
        QVERIFY(!b.ok());
        QCOMPARE(s.rowCount(), 10); // nothing made before the failure
    }
};

TAVO_TEST_MAIN(TestEnvelopeRun)
#include "tst_enveloperun.moc"
