// Placeholder substitution and the text forms of inserted values.
#include "letters/LetterValues.h"
#include "letters/MergeMaps.h"
#include "TestSupport.h"

using Pairs = QList<QPair<QString, QString>>;
// Lets QTest::addColumn and QFETCH carry lists of name/value pairs in the data rows below.
Q_DECLARE_METATYPE(Pairs)

class TestMergeText : public QObject
{
    Q_OBJECT

    static Pairs engagement()
    {
        // Names and values for the engagement map; several rows below expect exactly these values
        // back in place of their placeholders.
        return {{"事务所名称", "明镜会计师事务所"}, {"截止日期", "2024年12月31日"}, {"公司名称", "星河制造"}};
    }
    static Pairs record()
    {
        // Names and values for the record map; "备注" maps to an empty string so the empty-value row
        // can show the placeholder removed with nothing left in its place.
        return {{"客户名称", "甲公司"}, {"发函编号", "0007"}, {"备注", ""}};
    }

private slots:
    void mergeText_data()
    {
        // Each row puts "vars" into the engagement map and "fields" into the record map, then
        // expects MergeText to turn "text" into "expected".
        QTest::addColumn<Pairs>("vars");
        QTest::addColumn<Pairs>("fields");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        const Pairs e = engagement();
        const Pairs r = record();
        QTest::newRow("no brace: unchanged") << e << r << "客户名称 发函编号" << "客户名称 发函编号";
        QTest::newRow("empty text") << e << r << "" << "";
        QTest::newRow("one record placeholder") << e << r << "{客户名称}" << "甲公司";
        QTest::newRow("one engagement placeholder") << e << r << "{事务所名称}" << "明镜会计师事务所";
        QTest::newRow("text around two placeholders") << e << r << "致：{客户名称}（{发函编号}）"
                                                      << "致：甲公司（0007）";
        QTest::newRow("same placeholder twice") << e << r << "{客户名称}{客户名称}" << "甲公司甲公司";
        QTest::newRow("engagement and record in one cell")
            << e << r << "{公司名称}致{客户名称}，截至{截止日期}" << "星河制造致甲公司，截至2024年12月31日";
        // These rows show that only an exact name between ASCII braces is replaced: a near name,
        // blanks, a lone brace, an unclosed brace or full-width braces all leave the text
        // untouched.
        QTest::newRow("unknown name stays") << e << r << "{客户名}" << "{客户名}";
        QTest::newRow("blank inside the braces stays") << e << r << "{ 客户名称}" << "{ 客户名称}";
        QTest::newRow("blank after the name stays") << e << r << "{客户名称 }" << "{客户名称 }";
        QTest::newRow("single opening brace") << e << r << "金额{" << "金额{";
        QTest::newRow("single closing brace") << e << r << "金额}" << "金额}";
        QTest::newRow("unclosed placeholder") << e << r << "{客户名称" << "{客户名称";
        // The inner "{客户名称}" is the placeholder, so the outer braces stay as literal characters.
        QTest::newRow("doubled braces keep the outer ones") << e << r << "{{客户名称}}" << "{甲公司}";
        QTest::newRow("full-width braces are no placeholder") << e << r << "｛客户名称｝" << "｛客户名称｝";
        QTest::newRow("no case folding") << Pairs{{"Name", "x"}} << Pairs{} << "{name}{Name}" << "{name}x";
        QTest::newRow("empty value removes the placeholder") << e << r << "备注：{备注}。" << "备注：。";
        QTest::newRow("name of the other run stays") << e << r << "{应收款数}" << "{应收款数}";
        // The expected outputs fit engagement names being replaced before record names: an
        // engagement value's record placeholder is filled in the later pass, while a record
        // value's engagement placeholder, inserted after that pass, stays.
        QTest::newRow("engagement value holding a record placeholder is filled")
            << Pairs{{"事务所名称", "所（函{发函编号}）"}} << r << "{事务所名称}" << "所（函0007）";
        QTest::newRow("record value holding an engagement placeholder is not")
            << e << Pairs{{"客户名称", "{事务所名称}"}} << "{客户名称}" << "{事务所名称}";
        // Within one map names are taken in the order added: "{A}" becomes "<{B}>", which the
        // later name B then fills, but in the next row B's value brings "{A}" after A is already
        // done.
        QTest::newRow("earlier value searched by a later name of the same map")
            << Pairs{{"A", "<{B}>"}, {"B", "b"}} << Pairs{} << "{A}" << "<b>";
        QTest::newRow("later value not searched by an earlier name")
            << Pairs{{"A", "a"}, {"B", "<{A}>"}} << Pairs{} << "{B}" << "<{A}>";
        // Each name is replaced once, so the braces inside the inserted value are not substituted
        // again.
        QTest::newRow("a value is not searched by its own name")
            << Pairs{} << Pairs{{"客户名称", "【{客户名称}】"}} << "{客户名称}/{客户名称}"
            << "【{客户名称}】/【{客户名称}】";
        // The engagement pass puts "{客户" in front of "名称}", forming a record placeholder that the
        // record pass then fills.
        QTest::newRow("a value may complete a later placeholder")
            << Pairs{{"X", "{客户"}} << r << "{X}名称}" << "甲公司";
        QTest::newRow("empty maps leave every placeholder") << Pairs{} << Pairs{} << "{客户名称}" << "{客户名称}";
        QTest::newRow("line breaks kept") << e << r << "{客户名称}\n{发函编号}" << "甲公司\n0007";
    }

    void mergeText()
    {
        QFETCH(Pairs, vars);
        QFETCH(Pairs, fields);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // MergeMaps holds both maps; they are filled in each row's order because the
        // order-dependent rows above rely on it.
        MergeMaps maps;
        for (const auto &p : vars)
            maps.engagement().add(p.first, p.second);
        for (const auto &p : fields)
            maps.record().add(p.first, p.second);
        QCOMPARE(maps.MergeText(text), expected);
    }

    // Adding a name a second time replaces its value but keeps its first position, so names()
    // stays ["b","a"]; placeholder(1) gives the second name in braces and an absent name reads as
    // a null QString.
    void mapKeepsOrderAndOneEntryPerName()
    {
        MergeMap map;
        map.add("b", "1");
        map.add("a", "2");
        map.add("b", "3");
        QCOMPARE(map.names(), QStringList({"b", "a"}));
        QCOMPARE(map.value("b"), QString("3"));
        QCOMPARE(map.placeholder(1), QString("{a}"));
        QVERIFY(map.contains("a"));
        QVERIFY(!map.contains("c"));
        QCOMPARE(map.value("c"), QString());
        map.clear();
        QVERIFY(map.isEmpty());
    }

    // Amounts gain thousands separators and two decimals, rounded to cents; empty input stays
    // empty and text that is not a number comes back unchanged.
    void amount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null stays empty") << "" << "";
        QTest::newRow("zero") << "0" << "0.00";
        QTest::newRow("twelve thousand and a half") << "12000.5" << "12,000.50";
        QTest::newRow("below a thousand") << "987.5" << "987.50";
        QTest::newRow("whole millions") << "1285600" << "1,285,600.00";
        QTest::newRow("rounded to cents") << "1234567.891" << "1,234,567.89";
        QTest::newRow("negative") << "-1234.5" << "-1,234.50";
        QTest::newRow("not a number stays") << "待定" << "待定";
    }

    void amount()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(LetterValues::amount(text), expected);
    }

    // Sequence numbers are zero-padded to four digits, and a longer number keeps all its digits.
    void sequence_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1") << 1 << "0001";
        QTest::newRow("12") << 12 << "0012";
        QTest::newRow("9999") << 9999 << "9999";
        QTest::newRow("12345") << 12345 << "12345";
    }

    void sequence()
    {
        QFETCH(int, number);
        QFETCH(QString, expected);
        QCOMPARE(LetterValues::sequence(number), expected);
    }

    // Whole-valued doubles lose their decimal point, fractions keep only the digits they have, and
    // dates come out as year-month-day with dashes.
    void text_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("text") << QVariant("甲") << "甲";
        QTest::newRow("whole number") << QVariant(5000000.0) << "5000000";
        QTest::newRow("fraction") << QVariant(987.5) << "987.5";
        QTest::newRow("date") << QVariant(QDate(2025, 3, 15)) << "2025-03-15";
    }

    void text()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(LetterValues::text(value), expected);
    }
};

TAVO_TEST_MAIN(TestMergeText)
#include "tst_mergetext.moc"
