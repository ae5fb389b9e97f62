// The standard bank letter on real account sets: which banks get a letter
// and under which number, and in every letter every item either listed line
// by line or struck through, never left blank; older account sets, before
// and after they gain the item tables.
#include "data/BankItemTables.h"
#include "letters/LetterRun.h"
#include "letters/LetterTemplates.h"
#include "letters/TemplateBuilder.h"
#include "replies/AccountSetSchema.h"
#include "LetterTestSupport.h"

#include <QMap>

using namespace LetterTestSupport;

namespace {

// One letter of a run: its rows and whom it is to.
struct Letter
{
    QString number;
    QString bank;
    int first = 0;
    int last = 0;
};

// The standard form as a letter window holds it.
Sheet standardTemplate(int *t)
{
    Sheet s = TemplateBuilder::bankLetterStandard();
    *t = LetterTemplates::prepareTemplate(s);
    return s;
}

// The letters of a run: a letter starts after the template and at every page
// break that is not a letter's own continuation.
std::vector<Letter> lettersOf(const Sheet &s, int t)
{
    std::vector<int> starts{t + 1};
    for (int row : s.pageBreakRows())
        if (row > t + 1 && !s.rowBreakContinues(row))
            starts.push_back(row);
    std::vector<Letter> out;
    for (size_t i = 0; i < starts.size(); ++i) {
        Letter l;
        l.first = starts[i];
        l.last = i + 1 < starts.size() ? starts[i + 1] - 1 : s.rowCount();
        for (int r = l.first; r <= l.last; ++r) {
            for (const SheetCellText &c : s.rowTexts(r)) {
                if (c.text.startsWith(QStringLiteral("编号：")) && l.number.isEmpty())
                    l.number = c.text.mid(3);
                if (c.text.endsWith(QStringLiteral("：")) && l.bank.isEmpty() && r > l.first)
                    l.bank = c.text.chopped(1);
            }
        }
        out.push_back(l);
    }
    return out;
}

bool ruledBelow(const Sheet &s, int col, int row)
{
    return s.cellStyle(col, row).borders[BorderBottom].line != BorderLine::None;
}

// The texts of a table row, one per cell or span, from column 2.
QStringList cellsOf(const Sheet &s, int row)
{
    QStringList cells;
    for (int c = 2; c <= s.columnCount(); ++c) {
        const SheetSpanInfo span = s.cellSpan(c, row);
        if (span.inSpan() && !span.isAnchor())
            continue;
        if (!ruledBelow(s, c, row))
            continue;
        cells << s.cellText(c, row);
    }
    return cells;
}

// The lines of the table under heading in a letter: the ruled rows after
// its header (or right after the heading, for item 14, which has none), a
// continuation heading and the header repeated under it left out.
QList<QStringList> linesUnder(const Sheet &s, const Letter &l, const QString &heading, bool hasHeader)
{
    int title = 0;
    for (int r = l.first; r <= l.last && title == 0; ++r)
        if (s.cellText(2, r) == heading)
            title = r;
    if (title == 0)
        return {{QStringLiteral("no heading ") + heading}};
    QList<QStringList> lines;
    const int header = hasHeader ? title + 1 : title;
    for (int r = header + 1; r <= l.last; ++r) {
        if (s.rowBreakContinues(r)) {
            // Under the continuation heading, the table's header again; or
            // the table ended at the foot of the page before.
            if (r + 1 > l.last || s.rowTexts(r + 1).size() != s.rowTexts(header).size()
                || s.cellText(2, r + 1) != s.cellText(2, header))
                break;
            ++r;
            continue;
        }
        if (!ruledBelow(s, 2, r))
            break;
        lines << cellsOf(s, r);
    }
    return lines;
}

// Item heading -> the first cells of the lines a letter lists under it.
using Listed = QMap<QString, QStringList>;

struct ItemOf
{
    QString heading;
    bool hasHeader = true;
};

// Every item of the standard letter: its heading and whether it has a header row.
QList<ItemOf> items()
{
    QList<ItemOf> out{{QStringLiteral("1．银行存款")}, {QStringLiteral("2．银行借款")}};
    for (const BankItemTables::Table &t : BankItemTables::all())
        out.push_back({TemplateBuilder::bankItemHeading(t), QLatin1String(t.number) != QLatin1String("14")});
    return out;
}

} // namespace

class TestBankLetters : public QObject
{
    Q_OBJECT

    ScratchAccountSets accountSet{QStringLiteral("bank")};

private slots:
    // Which banks get a letter, in which order, under which number.
    void everyBankWithALineGetsItsLetter()
    {
        auto db = accountSet({"engagement", "bankitems"});
        QVERIFY(db);
        int t = 0;
        Sheet s = standardTemplate(&t);
        const RunResult r = LetterRun::Generate1(LetterKind::Bank, s, t, *db);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(*r, 4);
        QStringList got;
        for (const Letter &l : lettersOf(s, t))
            got << l.number + u' ' + l.bank;
        QCOMPARE(got, (QStringList{"0001 甲行", "0002 乙行", "0003 丙行", "0004 丁行"}));
    }

    // For each bank, each item: its lines listed, or one line struck
    // through ("/" in every cell; item 14 "无"); no cell of any item blank.
    void everyItemListedOrStruckThrough_data()
    {
        QTest::addColumn<QString>("bank");
        // heading -> first cells of the lines expected; an item not named is struck through.
        QTest::addColumn<Listed>("listed");
        QTest::newRow("deposits only") << "0001"
                                       << Listed{{"1．银行存款", {"星河制造", "星河制造"}}};
        QTest::newRow("loans only") << "0002" << Listed{{"2．银行借款", {"星河制造有限公司"}}};
        QTest::newRow("both") << "0003"
                              << Listed{{"1．银行存款", {"星河制造"}},
                                                            {"2．银行借款", {"星河制造有限公司"}}};
        QTest::newRow("item lines only")
            << "0004"
            << Listed{{"3．本期内在贵行注销的帐户", {"星河制造"}},
                                          {"（2）贵行为本公司提供的担保（如保函、备用信用证）", {"星河制造有限公司"}},
                                          {"14．其他", {"保管箱一个（编号 S-12）"}}};
    }
    void everyItemListedOrStruckThrough()
    {
        QFETCH(QString, bank);
        QFETCH(Listed, listed);
        auto db = accountSet({"engagement", "bankitems"});
        QVERIFY(db);
        int t = 0;
        Sheet s = standardTemplate(&t);
        QVERIFY(LetterRun::Generate1(LetterKind::Bank, s, t, *db).ok());
        const std::vector<Letter> letters = lettersOf(s, t);
        const auto it = std::find_if(letters.begin(), letters.end(), [&](const Letter &l) { return l.number == bank; });
        QVERIFY(it != letters.end());
        for (const ItemOf &item : items()) {
            const QList<QStringList> lines = linesUnder(s, *it, item.heading, item.hasHeader);
            QVERIFY2(!lines.isEmpty(), qPrintable(item.heading));
            if (listed.contains(item.heading)) {
                QStringList first;
                for (const QStringList &line : lines) {
                    first << line.value(0);
                    for (const QString &cell : line)
                        QVERIFY2(!cell.trimmed().isEmpty(), qPrintable(item.heading + u' ' + line.join(u'|')));
                }
                QCOMPARE(first, listed.value(item.heading));
            } else {
                QVERIFY2(lines.size() == 1, qPrintable(item.heading + QString::number(lines.size())));
                const QString strike = item.hasHeader ? QStringLiteral("/") : QStringLiteral("无");
                for (const QString &cell : lines.first())
                    QVERIFY2(cell == strike, qPrintable(item.heading + u' ' + lines.first().join(u'|')));
            }
        }
        // No marker and no placeholder reaches the letter.
        for (int r = it->first; r <= it->last; ++r) {
            QVERIFY2(s.cellText(1, r).isEmpty(), qPrintable(s.cellText(1, r)));
            for (const SheetCellText &c : s.rowTexts(r))
                QVERIFY2(!c.text.contains(u'{'), qPrintable(c.text));
        }
    }

    // Values as the letter prints them: amounts grouped with two decimals
    // (loans as deposits), rates and dates as entered, a missing value "/".
    void lineValues()
    {
        auto db = accountSet({"engagement", "bankitems"});
        QVERIFY(db);
        int t = 0;
        Sheet s = standardTemplate(&t);
        QVERIFY(LetterRun::Generate1(LetterKind::Bank, s, t, *db).ok());
        const std::vector<Letter> letters = lettersOf(s, t);
        QCOMPARE(linesUnder(s, letters[2], QStringLiteral("1．银行存款"), true),
                 (QList<QStringList>{{"星河制造", "C-1", "人民币", "1.10%", "定期存款", "3.00", "2024-07-01至2025-06-30",
                                      "否", "质押", "定期"}}));
        QCOMPARE(linesUnder(s, letters[1], QStringLiteral("2．银行借款"), true),
                 (QList<QStringList>{{"星河制造有限公司", "L-2", "人民币", "800,000.00", "2024-02-01", "2025-01-31",
                                      "3.60%", "星河控股", "/"}}));
        QCOMPARE(linesUnder(s, letters[3], QStringLiteral("（2）贵行为本公司提供的担保（如保函、备用信用证）"), true),
                 (QList<QStringList>{{"星河制造有限公司", "保函", "人民币", "250,000.00", "2025-03-31", "BH-7", "/"}}));
    }

    // An account set of the first format, opened read-only, has no item
    // tables: its letters come out with the items struck through. Brought
    // up to date, it gives the same letters.
    void olderAccountSet()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.cfz"));
        QVERIFY(AccountSetFixture::buildOlder(path, {QStringLiteral("engagement"), QStringLiteral("banks")}));
        int t = 0;
        const Sheet base = standardTemplate(&t);
        auto lettersOfSet = [&](Database &db) {
            Sheet s = base;
            const RunResult r = LetterRun::Generate1(LetterKind::Bank, s, t, db);
            QStringList out;
            if (!r)
                return QStringList{r.errorText()};
            for (const Letter &l : lettersOf(s, t)) {
                out << l.number + u' ' + l.bank;
                const QList<QStringList> closed = linesUnder(s, l, QStringLiteral("3．本期内在贵行注销的帐户"), true);
                out << closed.value(0).join(u'|');
                out << linesUnder(s, l, QStringLiteral("14．其他"), false).value(0).join(u'|');
            }
            return out;
        };
        const QStringList expected{"0001 甲银行", "/|/|/|/", "无", "0002 乙银行", "/|/|/|/", "无",
                                   "0003 丁银行", "/|/|/|/", "无"};
        {
            auto db = Database::open(path, Database::OpenMode::ReadOnly).valueOr(nullptr);
            QVERIFY(db);
            QVERIFY(!AccountSetSchema::hasBankItems(*db));
            QCOMPARE(lettersOfSet(*db), expected);
        }
        auto db = Database::open(path).valueOr(nullptr);
        QVERIFY(db);
        AccountSetSchema::bringUpToDate(*db);
        QVERIFY(AccountSetSchema::hasBankItems(*db));
        QCOMPARE(lettersOfSet(*db), expected);
    }
};

TAVO_TEST_MAIN(TestBankLetters)
#include "tst_bankletters.moc"
