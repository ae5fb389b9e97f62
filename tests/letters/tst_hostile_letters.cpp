// Letters and envelopes from hostile account sets: values that hold the
// placeholders of other values (so that every merge step multiplies the text),
// texts of a megabyte, text where a number belongs, nulls and missing fields.
// Each run works or stops with a message; none crashes or runs out of memory.
#include "data/Database.h"
#include "letters/EnvelopeRun.h"
#include "letters/LetterRun.h"
#include "letters/MergeMaps.h"
#include "letters/TemplateBlock.h"
#include "LetterTestSupport.h"
#include "TestSupport.h"

#include <QTemporaryDir>

class TestHostileLetters : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_n = 0;

    static qsizetype longestText(const Sheet &s)
    {
        qsizetype longest = 0;
        for (int r = 0; r <= s.rowCount(); ++r)
            for (const SheetCellText &t : s.rowTexts(r))
                longest = std::max(longest, t.text.size());
        return longest;
    }

private slots:
    // Each value holds a thousand placeholders of the next name: without a
    // limit the text would reach a thousand billion characters.
    void mergeOfValuesThatMultiply()
    {
        MergeMaps maps;
        maps.engagement().add(QStringLiteral("甲"), QString(QStringLiteral("{乙}")).repeated(1000));
        maps.engagement().add(QStringLiteral("乙"), QString(QStringLiteral("{丙}")).repeated(1000));
        maps.record().add(QStringLiteral("丙"), QString(1000, u'长'));
        const QString merged = maps.MergeText(QString(QStringLiteral("{甲}")).repeated(1000));
        QCOMPARE(merged.size(), MergeMaps::MaxMergedLength);
        QVERIFY(merged.startsWith(QString(1000, u'长')));
        // Below the limit nothing changes: a megabyte of text merges whole.
        MergeMaps plain;
        plain.record().add(QStringLiteral("客户名称"), QString(1 << 20, u'名'));
        QCOMPARE(plain.MergeText(QStringLiteral("致：{客户名称}！")), QStringLiteral("致：") + QString(1 << 20, u'名') + u'！');
    }

    // A template of long texts for thousands of letters (160 cells of 15,000
    // characters for 6,010 letters would be 14 billion characters) stops with
    // a message long before memory runs out.
    void templateTooLargeForTheRun()
    {
        const QString path = m_dir.filePath(QStringLiteral("many%1.cfz").arg(++m_n));
        auto db = LetterTestSupport::openAccountSet(path, {}, LetterTestSupport::tickedBalances(6010));
        QVERIFY(db);
        Sheet letters(16, 10);
        const QString filler(15000, u'文');
        for (int r = 1; r <= 10; ++r)
            for (int c = 1; c <= 16; ++c)
                letters.setCellText(c, r, QStringLiteral("{客户名称}") + filler);
        const RunResult run = LetterRun::Generate1(LetterKind::Counterparty, letters, 10, *db);
        QVERIFY(!run.ok());
        QCOMPARE(run.errorText(), TemplateBlock::tooMuchTextText());
        QVERIFY(letters.rowCount() > 10 && letters.rowCount() < 10 * 6010); // what was made before the stop stays
    }

    void runOnHostileAccountSet_data()
    {
        QTest::addColumn<QString>("sql");
        const QString ticked = LetterTestSupport::tickedBalances(3);
        QTest::newRow("values that multiply")
            << ticked
                   + QStringLiteral(
                       "INSERT INTO Project (FirmName, ClientName, BusinessYear) VALUES ("
                       "replace(printf('%.*c', 3000, 'x'), 'x', '{公司名称}'),"
                       "replace(printf('%.*c', 3000, 'x'), 'x', '{截止日期}'),"
                       "replace(printf('%.*c', 3000, 'x'), 'x', '{客户名称}'));"
                       "UPDATE ARAP SET ClientName = replace(printf('%.*c', 3000, 'x'), 'x', '{备注}'), "
                       "  Note = printf('%.*c', 3000, 'n');"
                       "UPDATE Client SET ClientName = replace(printf('%.*c', 3000, 'x'), 'x', '{客户地址}'), "
                       "  Address = printf('%.*c', 3000, 'a');");
        QTest::newRow("texts of a megabyte")
            << ticked
                   + QStringLiteral("INSERT INTO Project (FirmName, ClientName, BusinessYear) VALUES "
                                    "(printf('%.*c', 1048576, 'f'), printf('%.*c', 1048576, 'c'), '2024年');"
                                    "UPDATE ARAP SET ClientName = printf('%.*c', 1048576, 'n'), \"No\" = printf('%.*c', 1048576, '9');");
        QTest::newRow("text where a number belongs")
            << ticked
                   + QStringLiteral("INSERT INTO Project (ClientName, BusinessYear) VALUES (1e308, x'00ff');"
                                    "UPDATE ARAP SET Money1 = '一百', Moeny2 = x'ff00', \"No\" = 7.5;"
                                    "UPDATE Client SET Type = '银行', Zip = -0.0;");
        QTest::newRow("nulls everywhere")
            << ticked
                   + QStringLiteral("INSERT INTO Project DEFAULT VALUES;"
                                    "UPDATE ARAP SET \"No\" = NULL, ClientName = NULL, Money1 = NULL, Moeny2 = NULL, "
                                    "  Note = NULL, ClientID = NULL;"
                                    "UPDATE Client SET ClientName = NULL, Address = NULL, Zip = NULL, Receiptor = NULL;");
        QTest::newRow("banks with hostile lines")
            << QStringLiteral("INSERT INTO Project (ClientName) VALUES ('{银行帐号}{银行帐号}');"
                              "INSERT INTO Client (ClientID, ClientName, Type) VALUES (7, '{帐户名称}', 1);"
                              "INSERT INTO BankSaving (BankID, BankName, AccountName, BankAccount, Money) VALUES "
                              "  (7, '行', replace(printf('%.*c', 3000, 'x'), 'x', '{银行帐号}'), "
                              "   replace(printf('%.*c', 3000, 'x'), 'x', '{币种}'), 'x');"
                              "INSERT INTO BankLoan (BankID, BankName, BankAccount, StartDate) VALUES "
                              "  (7, '行', 'L', '不是日期');");
    }

    void runOnHostileAccountSet()
    {
        QFETCH(QString, sql);
        const QString path = m_dir.filePath(QStringLiteral("hostile%1.cfz").arg(++m_n));
        auto db = LetterTestSupport::openAccountSet(path, {}, sql);
        QVERIFY(db);
        for (LetterKind kind : {LetterKind::Counterparty, LetterKind::Bank}) {
            Sheet letters = LetterTestSupport::letterTemplate(kind == LetterKind::Bank);
            const RunResult r = LetterRun::Generate1(kind, letters, 40, *db);
            QVERIFY2(r.ok() || !r.errorText().isEmpty(), "a run failed without a message");
            QVERIFY(longestText(letters) <= MergeMaps::MaxMergedLength);
            Sheet envelopes(6, 10);
            envelopes.setCellText(1, 2, QStringLiteral("{客户地址} {邮政编码}"));
            envelopes.setCellText(1, 4, QStringLiteral("{客户名称} {客户联系人} 收"));
            envelopes.setCellText(1, 8, QStringLiteral("{事务所名称} {事务所地址}"));
            const RunResult e = EnvelopeRun::Generate2(kind, envelopes, 10, *db, [](const Sheet &) { return 30; });
            QVERIFY2(e.ok() || !e.errorText().isEmpty(), "an envelope run failed without a message");
            QVERIFY(longestText(envelopes) <= MergeMaps::MaxMergedLength);
        }
    }
};

TAVO_TEST_MAIN(TestHostileLetters)
#include "tst_hostile_letters.moc"
