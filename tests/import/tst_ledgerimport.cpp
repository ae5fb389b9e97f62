// Bringing a client's ledger into an account set: which columns fill which
// fields, how rows are read and marked, how names find the counterparties
// already kept, and what the account set holds on disk afterwards.
#include "import/CsvReader.h"
#include "data/Database.h"
#include "import/LedgerHeader.h"
#include "import/LedgerImporter.h"
#include "import/LedgerAmount.h"
#include "import/LedgerMappingStore.h"
#include "import/LedgerNames.h"
#include "import/XlsxReader.h"
#include "../data/AccountSetFixture.h"
#include "TestSupport.h"

#include <xlsxwriter.h>

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace AccountSetFixture;

// Registers ImportKind with the meta-type system so it can serve as a QTest data column in
// addColumn and QFETCH, as the mapping tests do.
Q_DECLARE_METATYPE(ImportKind)

namespace {

// Gives a table with rows only and no merged cells; tests that need merges push them onto the
// returned table's merges afterwards.
LedgerTable tableOf(const std::vector<QStringList> &rows)
{
    LedgerTable t;
    t.rows = rows;
    return t;
}

// The mapping as "key=column" for the mapped fields, in field order.
QString mappingText(const LedgerFields::Mapping &m)
{
    QStringList out;
    // Columns below zero count as unmapped and are left out, so a mapping with nothing mapped
    // prints as the empty string, as the "nothing known" row expects.
    for (const auto &[key, column] : m.columns)
        if (column >= 0)
            out << QStringLiteral("%1=%2").arg(key, LedgerFields::columnLetters(column));
    return out.join(u',');
}

// Reads data rows the same way an import would, from the proposed header row and mapping, without
// any account set, so row-level rules can be checked on their own.
std::vector<ImportRow> rowsOf(const LedgerTable &t, ImportKind kind)
{
    // The proposal carries the header row index, the mapping and the captions, and all later steps
    // take them from it.
    const LedgerHeader::Proposal p = LedgerHeader::propose(t, kind);
    return LedgerRows::read(t, p.headerRow, kind, p.mapping);
}

// Runs the whole import as a user would accept the proposal unchanged; options default to empty,
// and the header row and captions go to run alongside the mapping, which
// remembersTheMappingInTheAccountSet later finds stored.
Result<ImportReport> importTable(Database &db, const LedgerTable &t, ImportKind kind, LedgerImporter::Options options = {})
{
    const LedgerHeader::Proposal p = LedgerHeader::propose(t, kind);
    return LedgerImporter(db, kind).run(LedgerRows::read(t, p.headerRow, kind, p.mapping), p.mapping, options, p.headerRow,
                                        p.captions);
}

// Every row of every table and the schema, read back from the file.
QStringList contents(const QString &path)
{
    // Opened read-only so that taking the snapshot cannot itself change the file being compared.
    auto db = Database::open(path, Database::OpenMode::ReadOnly);
    // On a failed open the error text becomes the whole snapshot, so a comparison shows the reason
    // instead of two equal empty lists.
    if (!db)
        return {db.errorText()};
    // The schema comes first, ordered by name for a stable order; a changed index, trigger or
    // table definition therefore also breaks equality.
    QStringList out = rows(**db, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
    // Each table's name is followed by its rows in rowid order, so two snapshots match only if no
    // row was added, removed or altered anywhere.
    for (const QString &table : rows(**db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
        out << table << rows(**db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
    return out;
}

} // namespace

// Each slot ending in _data fills the rows that QtTest feeds, one by one, to the slot of the same
// name without the suffix.
class TestLedgerImport : public QObject
{
    Q_OBJECT

private slots:
    void proposesMappingFromHeaders_data();
    void proposesMappingFromHeaders();
    void mappingFromTheCommandLine_data();
    void mappingFromTheCommandLine();
    void findsTheHeaderRowUnderTitlesAndMergedCells();
    void marksEveryProblemOfARow_data();
    void marksEveryProblemOfARow();
    void splitsABalanceByItsDirection_data();
    void splitsABalanceByItsDirection();
    void matchesNames_data();
    void matchesNames();
    void importsCounterpartiesAndBalances();
    void choicesKeepAddressesAndBalances();
    void ambiguousNamesAreSkippedNotGuessed();
    void failureHalfWayLeavesTheAccountSetAsItWas();
    void dryRunChangesNothing();
    void remembersTheMappingInTheAccountSet();
    void importsDepositsAndLoansByBankAndAccount();
    void refusesReadOnlyAndUnmappedNames();
    void gb18030CsvToBalances();
    void workbookWithMergedHeaderAndBlankRows();
    void amountsByOneRule_data();
    void amountsByOneRule();
    void namesAsLettersPrintThem_data();
    void namesAsLettersPrintThem();
    void rowsThatAreNotCounterparties_data();
    void rowsThatAreNotCounterparties();
    void captionsOfTwoRowHeaders_data();
    void captionsOfTwoRowHeaders();
    void hugeCellsCostNothingPerRow();
};

void TestLedgerImport::proposesMappingFromHeaders_data()
{
    // The expected text is mappingText of the proposal: field keys in field order, not column
    // order, so an empty string means nothing was recognised.
    QTest::addColumn<ImportKind>("kind");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("expected");
    const auto R = ImportKind::Receivable;
    QTest::newRow("plain") << R << QStringList{"单位名称", "地址", "邮编", "联系人", "应收余额", "应付余额", "备注"}
                           << "name=A,address=B,zip=C,contact=D,receivable=E,payable=F,note=G";
    QTest::newRow("customer ledger") << R << QStringList{"序号", "客户名称", "期末借方余额", "期末贷方余额"}
                                     << "name=B,receivable=C,payable=D";
    // The output order shows field order at work: zip from column D is listed before balance from
    // C and direction from B.
    QTest::newRow("supplier, balance with direction") << R << QStringList{"供应商名称", "方向", "期末余额（元）", "邮政编码"}
                                                      << "name=A,zip=D,balance=C,direction=B";
    // The trailing full-width colon, the surrounding spaces and the space inside the address
    // caption are all ignored; the full-width letters in C match no field and stay unmapped.
    QTest::newRow("full-width, spaces, colons") << R << QStringList{"往来单位：", " 应收账款 ", "ＡＢ", "地 址"}
                                                << "name=A,address=D,receivable=B";
    QTest::newRow("account spelled 帐") << R << QStringList{"名称", "应收帐款余额", "应付帐款余额"} << "name=A,receivable=B,payable=C";
    // The long receivable caption in A wins for receivable, and the shorter customer caption in B
    // becomes the name.
    QTest::newRow("longest spelling wins") << R << QStringList{"应收账款期末余额", "客户"} << "name=B,receivable=A";
    QTest::newRow("nothing known") << R << QStringList{"甲", "乙"} << "";
    const auto D = ImportKind::Deposits;
    // Deposits have their own field set: the same caption words that mean nothing for receivables
    // map to bank, account, currency and restriction here.
    QTest::newRow("deposits") << D << QStringList{"开户行", "户名", "账号", "币种", "余额", "利率", "账户性质", "是否受限"}
                              << "bank=A,accountName=B,account=C,currency=D,amount=E,rate=F,accountType=G,restriction=H";
    QTest::newRow("deposits, 银行账户名称") << D << QStringList{"银行名称", "银行帐号", "银行账户名称", "期末余额(人民币)"}
                                             << "bank=A,accountName=C,account=B,amount=D";
    const auto L = ImportKind::Loans;
    QTest::newRow("loans") << L << QStringList{"贷款银行", "借款合同号", "借款金额", "借款日期", "到期日", "年利率", "担保方式", "抵押物"}
                           << "bank=A,account=B,amount=C,start=D,end=E,rate=F,condition=G,collateral=H";
}

void TestLedgerImport::proposesMappingFromHeaders()
{
    QFETCH(ImportKind, kind);
    QFETCH(QStringList, headers);
    QFETCH(QString, expected);
    // Works from the captions alone, with no table, so only caption matching is under test.
    QCOMPARE(mappingText(LedgerHeader::proposeFromCaptions(kind, headers).mapping), expected);
}

void TestLedgerImport::mappingFromTheCommandLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // or "!" and the start of the message
    // Letters and one-based numbers both name columns: "2" is the second column, B; payable keeps
    // D from the proposal because the text does not mention it.
    QTest::newRow("letters and numbers") << "name=C,receivable=2" << "name=C,receivable=B,payable=D";
    // Fields may be given by their Chinese caption and columns by header text: the customer header
    // is A and the debit header is B, so the result equals the proposal.
    QTest::newRow("captions and header text") << "名称=客户,应收=借方" << "name=A,receivable=B,payable=D";
    // Moving payable onto B takes B away from receivable, which is then left unmapped instead of
    // sharing the column.
    QTest::newRow("a column moves") << "payable=B" << "name=A,payable=B";
    // A dash clears a field, so payable drops out and the rest of the proposal stands.
    QTest::newRow("unmapped") << "payable=-" << "name=A,receivable=B";
    QTest::newRow("lower-case letter") << "note=c" << "name=A,receivable=B,payable=D,note=C";
    QTest::newRow("no such field") << "amount=B" << "!没有字段“amount”";
    QTest::newRow("no such column") << "name=供应商" << "!找不到列“供应商”";
    QTest::newRow("no equals sign") << "name" << "!“name”不是 字段=列";
    // The table here has four columns (the 4 passed to parseMapping), so E lies one past the last
    // column, D.
    QTest::newRow("past the last column") << "note=E" << "!列“E”超出了表格：这张表只到 D 列";
    QTest::newRow("past the last column, by number") << "note=99" << "!列“99”超出了表格";
    // The same field named once by key and once by caption counts as given twice and is refused.
    QTest::newRow("a field twice") << "name=A,名称=C" << "!字段“名称”给出了两次";
}

void TestLedgerImport::mappingFromTheCommandLine()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Headers A to D; the proposal from them is name=A, receivable=B, payable=D, with C unknown,
    // and each case applies its text on top of that.
    const QStringList headers{"客户", "借方", "甲", "贷方"};
    const Result<LedgerFields::Mapping> m = LedgerFields::parseMapping(
        ImportKind::Receivable, text, headers, 4, LedgerHeader::proposeFromCaptions(ImportKind::Receivable, headers).mapping);
    // A leading "!" marks an expected refusal; only the start of the message is compared, with the
    // "!" cut off by mid(1).
    if (expected.startsWith(u'!')) {
        QVERIFY(!m);
        QVERIFY2(m.errorText().startsWith(expected.mid(1)), qPrintable(m.errorText()));
    } else {
        QVERIFY2(m, qPrintable(m.errorText()));
        QCOMPARE(mappingText(*m), expected);
    }
}

void TestLedgerImport::findsTheHeaderRowUnderTitlesAndMergedCells()
{
    // A title merged over the columns, the company and period, a blank row,
    // then the header with a merged "往来单位" over two columns.
    LedgerTable t = tableOf({{"应收账款明细表"},
                             {"编制单位：某公司", "", "期间：2025年"},
                             {},
                             {"往来单位", "", "期末余额", "方向"},
                             {"甲公司", "", "1,000.00", "借"}});
    // Each merge reads as first row, first column, rows spanned, columns spanned, matching the two
    // merges described above: the title over four columns and the header cell over two.
    t.merges.push_back({0, 0, 1, 4});
    t.merges.push_back({3, 0, 1, 2});
    // The header row index is zero-based: the title, the preparer line and the blank row above it
    // are passed over to reach row 3.
    QCOMPARE(LedgerHeader::propose(t, ImportKind::Receivable).headerRow, 3);
    // The merged header's text is repeated into every column it covers, so column B also gets a
    // caption instead of an empty one.
    QCOMPARE(LedgerHeader::captions(t, 3), (QStringList{"往来单位", "往来单位", "期末余额", "方向"}));

    // No known header at all: the first row of texts without amounts.
    QCOMPARE(LedgerHeader::propose(tableOf({{"1", "2"}, {"甲", "乙"}, {"x", "5"}}), ImportKind::Receivable).headerRow, 1);
}

void TestLedgerImport::marksEveryProblemOfARow_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("problems");
    QTest::addColumn<bool>("skipped");
    QTest::newRow("good") << QStringList{"甲公司", "100000", "1,234.50"} << "" << false;
    QTest::newRow("amount not a number") << QStringList{"甲公司", "100000", "12a"} << "应收“12a”不是金额" << true;
    // A bad postcode is noted but the row is still imported; only a bad amount or a bad name skips
    // the row.
    QTest::newRow("postcode not six digits") << QStringList{"甲公司", "1000", "1"} << "邮编“1000”不是六位数字" << false;
    // Full-width digits are accepted as a six-digit postcode and give no problem.
    QTest::newRow("full-width postcode") << QStringList{"甲公司", "１０００００", "1"} << "" << false;
    QTest::newRow("empty name") << QStringList{"", "100000", "5"} << "名称为空" << true;
    // 101 characters is one over the 100-character limit named in the message.
    QTest::newRow("name too long") << QStringList{QString(101, u'名'), "", "5"} << "名称超过 100 个字" << true;
}

void TestLedgerImport::marksEveryProblemOfARow()
{
    QFETCH(QStringList, row);
    QFETCH(QString, problems);
    QFETCH(bool, skipped);
    const std::vector<ImportRow> rows = rowsOf(tableOf({{"名称", "邮编", "应收"}, row}), ImportKind::Receivable);
    // One header and one data row must give exactly one row, so the header is never returned as
    // data.
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].problemText(), problems);
    QCOMPARE(rows[0].isSkipped(), skipped);
}

void TestLedgerImport::splitsABalanceByItsDirection_data()
{
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QVariant>("receivable");
    QTest::addColumn<QVariant>("payable");
    // A debit balance is receivable and a credit balance payable; the other side stays an empty
    // QVariant, not zero.
    QTest::newRow("debit") << "1,234.50" << "借" << QVariant(1234.5) << QVariant();
    QTest::newRow("credit") << "88.00" << "贷" << QVariant() << QVariant(88.0);
    // A negative amount stands on the other side, with a direction or without.
    QTest::newRow("negative credit") << "(88.00)" << "贷" << QVariant(88.0) << QVariant();
    QTest::newRow("negative debit") << "-88" << "借" << QVariant() << QVariant(88.0);
    QTest::newRow("credit written out") << "88" << "贷方" << QVariant() << QVariant(88.0);
    // Without a direction the sign alone decides: negative goes to payable, positive to
    // receivable.
    QTest::newRow("no direction, negative") << "-50" << "" << QVariant() << QVariant(50.0);
    QTest::newRow("no direction, positive") << "50" << "" << QVariant(50.0) << QVariant();
    // Settled: the ledger's own side is nil, the other side it does not speak of.
    QTest::newRow("settled") << "0" << "平" << QVariant(0.0) << QVariant();
    // A dash is no amount at all, so neither side is filled, yet the row is not skipped for it.
    QTest::newRow("nothing") << "—" << "借" << QVariant() << QVariant();
}

void TestLedgerImport::splitsABalanceByItsDirection()
{
    QFETCH(QString, balance);
    QFETCH(QString, direction);
    QFETCH(QVariant, receivable);
    QFETCH(QVariant, payable);
    const std::vector<ImportRow> rows =
        rowsOf(tableOf({{"客户名称", "余额", "方向"}, {"甲", balance, direction}}), ImportKind::Receivable);
    QCOMPARE(rows.size(), size_t(1));
    // Every case above must import cleanly; the problem text is printed if one does not.
    QVERIFY2(!rows[0].isSkipped(), qPrintable(rows[0].problemText()));
    QCOMPARE(rows[0].values.value("receivable"), receivable);
    QCOMPARE(rows[0].values.value("payable"), payable);

    // A direction other than debit, credit or settled is reported with the text found.
    const std::vector<ImportRow> wrong = rowsOf(tableOf({{"客户名称", "余额", "方向"}, {"甲", "5", "东"}}), ImportKind::Receivable);
    QCOMPARE(wrong[0].problemText(), QString("方向“东”应为借、贷或平"));
    // Settled with a non-zero balance contradicts itself and is reported instead of silently
    // taking either.
    const std::vector<ImportRow> settledNot = rowsOf(tableOf({{"客户名称", "余额", "方向"}, {"甲", "5", "平"}}), ImportKind::Receivable);
    QCOMPARE(settledNot[0].problemText(), QString("方向为“平”，余额却不为零"));
}

void TestLedgerImport::matchesNames_data()
{
    QTest::addColumn<QString>("ledger");
    QTest::addColumn<int>("expected"); // kept id; 0 none; -n ambiguous among n
    QTest::newRow("exact") << "北方贸易有限公司" << 1;
    // Letter case is ignored: the lower-case ledger name finds kept id 2.
    QTest::newRow("letter case") << "alpha ltd" << 2;
    // Full-width letters and a full-width space normalise to the same as the kept half-width name.
    QTest::newRow("full-width letters") << "ＡＬＰＨＡ　Ｌｔｄ" << 2;
    QTest::newRow("half-width brackets") << "南方(上海)有限公司" << 3;
    QTest::newRow("spaces") << " 南方 （上海） 有限公司 " << 3;
    QTest::newRow("square brackets") << "南方【上海】有限公司" << 3;
    // The full-width space normalises so that both kept ids 4 and 5 match, and the matcher reports
    // two candidates instead of picking one.
    QTest::newRow("kept twice") << "东方　公司" << -2;
    // Ids 6 and 7 normalise alike, but the ledger text equals id 6 exactly, so the exact match
    // wins and no ambiguity is reported.
    QTest::newRow("exact beats normalised") << "西方(公司)" << 6;
    // Dropping part of a kept name is not close enough: no match, id 0.
    QTest::newRow("other name") << "北方贸易公司" << 0;
}

void TestLedgerImport::matchesNames()
{
    QFETCH(QString, ledger);
    QFETCH(int, expected);
    NameMatcher m;
    m.add(1, "北方贸易有限公司");
    m.add(2, "Alpha Ltd");
    m.add(3, "南方（上海）有限公司");
    m.add(4, "东方公司");
    m.add(5, "东方 公司");
    m.add(6, "西方(公司)");
    m.add(7, "西方（公司）");
    // The match carries an id when one counterparty is found, or ambiguous with a candidate count
    // when several are.
    const NameMatcher::Match found = m.find(ledger);
    if (expected < 0) {
        QVERIFY(found.ambiguous);
        QCOMPARE(found.candidates, -expected);
    } else {
        QVERIFY(!found.ambiguous);
        QCOMPARE(found.id, qint64(expected));
    }
}

void TestLedgerImport::importsCounterpartiesAndBalances()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfz");
    // The "balances" fixture holds four counterparties (ids 1 to 4, id 4 a bank of type 1) and
    // balance rows, as the expected tables below show.
    QVERIFY(build(path, {"balances"}));
    {
        auto db = Database::open(path);
        QVERIFY2(db, qPrintable(db.errorText()));
        const LedgerTable t = tableOf({{"单位名称", "地址", "邮编", "应收余额", "应付余额", "备注"},
                                       {"ＡＬＰＨＡ ｌｔｄ", "New Road 9", "", "1,500.00", "", ""},
                                       {"北方公司", "", "", "—", "(20.00)", "新备注"},
                                       {"新公司（一）", "新路1号", "1234", "300", "", ""},
                                       {"新公司(一)", "", "", "1", "", ""},
                                       {"合计", "", "", "1,800.00", "", ""},
                                       {"坏金额公司", "", "", "abc", "", ""}});
        const Result<ImportReport> r = importTable(**db, t, ImportKind::Receivable);
        QVERIFY2(r, qPrintable(r.errorText()));
        // Traced: rows 1 and 2 match kept counterparties (2 updated); row 3 is new; row 4
        // normalises to row 3's name and is merged; the total row and the bad amount are skipped
        // (2).
        QCOMPARE(r->summary(ImportKind::Receivable), QString("新增 1 行（新往来户 1 个），更新 2 行，合并 1 行，跳过 2 行。"));
        const QString text = r->text(ImportKind::Receivable);
        // Row numbers in the report are sheet rows counting the header as 1, so the first new
        // company is row 4; its short postcode is noted while the row is still added.
        QVERIFY2(text.contains("第 4 行 新公司（一）：新增；请核对：邮编“1234”不是六位数字"), qPrintable(text));
        // The half-width brackets normalise to the full-width ones of row 4, so the two rows are
        // one counterparty and 300 + 1 = 301 lands on row 4's balance.
        QVERIFY2(text.contains("第 5 行 新公司(一)：合并，与第 4 行是同一往来户，金额已加到第 4 行"), qPrintable(text));
        QVERIFY2(text.contains("第 7 行 坏金额公司：跳过，应收“abc”不是金额"), qPrintable(text));
        // The total row's 1,800.00 against what was taken: 1,500 + 20 + 300 + 1.
        QVERIFY2(text.contains("表内合计 1,800.00，导入合计 1,821.00，相差 21.00"), qPrintable(text));
    }
    // On disk: the matched counterparty keeps its name and gets the address;
    // the amounts follow the ledger (an empty mapped cell clears); nothing
    // kept is deleted.
    auto db = Database::open(path, Database::OpenMode::ReadOnly);
    // The matched counterparty keeps its kept name rather than the ledger's full-width spelling,
    // and gets the ledger's address; the new one is id 5 with its postcode as written.
    QCOMPARE(rows(**db, "SELECT ClientID, ClientName, Address, Zip, Type FROM Client ORDER BY ClientID"),
             (QStringList{"1|Alpha Ltd|New Road 9|300001|0", "2|北方公司|北方路2号|300002|0", "3|东方公司||300003|0",
                          "4|Bank X|X Street|300004|1", "5|新公司（一）|新路1号|1234|0"}));
    // Row 2's payable of (20.00) is negative, so it moves to the receivable side as 20; row 4
    // belongs to id 99, which has no counterparty, and is still kept.
    QCOMPARE(rows(**db, "SELECT ARAPID, selected, \"No\", ClientID, ClientName, Money1, Moeny2, Note FROM ARAP ORDER BY ARAPID"),
             (QStringList{"1|1|0002|1|Alpha Ltd|1500||", "2|1|0001|2|北方公司|20||新备注", "3|0||3|东方公司|5|5|",
                          "4|1|0003|99|已删除公司|7||", "5|0||5|新公司（一）|301||"}));
}

void TestLedgerImport::choicesKeepAddressesAndBalances()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfz");
    QVERIFY(build(path, {"balances"}));
    auto db = Database::open(path);
    LedgerImporter::Options keep;
    // With both updates switched off, an existing address or balance is left as it is.
    keep.updateAddresses = false;
    keep.updateBalances = false;
    const Result<ImportReport> r = importTable(**db, tableOf({{"名称", "地址", "应收"}, {"Alpha Ltd", "Elsewhere", "9"}}),
                                               ImportKind::Receivable, keep);
    QVERIFY2(r, qPrintable(r.errorText()));
    // The matched counterparty already has a balance, so its row counts as skipped, and the report
    // gives that reason.
    QCOMPARE(r->skipped, 1);
    QVERIFY(r->text(ImportKind::Receivable).contains("已有余额，按选择未更新余额"));
    // Address and balance equal the fixture's values, proving neither was written.
    QCOMPARE(rows(**db, "SELECT Address FROM Client WHERE ClientID = 1"), QStringList{"Alpha Road 1"});
    QCOMPARE(rows(**db, "SELECT Money1 FROM ARAP WHERE ARAPID = 1"), QStringList{"100"});

    // A counterparty kept without a balance gets one even so: that adds, it
    // does not overwrite.
    QVERIFY((*db)->execute("DELETE FROM ARAP WHERE ClientID = 3"));
    const Result<ImportReport> added =
        importTable(**db, tableOf({{"名称", "应收"}, {"东方公司", "42"}}), ImportKind::Receivable, keep);
    // A new balance row is added for it even with updateBalances off, because nothing existing is
    // overwritten.
    QCOMPARE(added->added, 1);
    QCOMPARE(rows(**db, "SELECT ClientID, Money1 FROM ARAP WHERE ClientID = 3"), QStringList{"3|42"});
}

void TestLedgerImport::ambiguousNamesAreSkippedNotGuessed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfz");
    QVERIFY(build(path, {"balances"}));
    auto db = Database::open(path);
    // A second counterparty whose name differs from the fixture's id 3 only by a space, so both
    // normalise alike.
    QVERIFY((*db)->execute("INSERT INTO Client (ClientName, Type) VALUES ('东方 公司', 0)"));
    const Result<ImportReport> r = importTable(**db, tableOf({{"名称", "应收"}, {"东 方公司", "1"}}), ImportKind::Receivable);
    QVERIFY2(r, qPrintable(r.errorText()));
    // The ledger name normalises to both kept names; the row is skipped with the count of 2
    // instead of being assigned to either.
    QCOMPARE(r->skipped, 1);
    QVERIFY2(r->text(ImportKind::Receivable).contains("帐套中有 2 个往来户与这个名称相同或相近，无法确定是哪一个"),
             qPrintable(r->text(ImportKind::Receivable)));
}

void TestLedgerImport::failureHalfWayLeavesTheAccountSetAsItWas()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfz");
    QVERIFY(build(path, {"balances"}));
    const QStringList before = contents(path);
    std::vector<QStringList> ledger{{"名称", "地址", "应收"}};
    // 200 new counterparties plus one change to a kept address, so a failure at row 150 falls
    // between written and unwritten rows.
    for (int i = 0; i < 200; ++i)
        ledger.push_back({QStringLiteral("公司%1").arg(i), "路", QString::number(i)});
    ledger.push_back({"Alpha Ltd", "Changed", "1"});
    {
        auto db = Database::open(path);
        // Makes the run fail after 150 rows; it is set through the class, not this importer, so it
        // is reset straight after the run, before any check that could end the test early.
        LedgerImporter::setFailureAfterRowsForTesting(150);
        const Result<ImportReport> r = importTable(**db, tableOf(ledger), ImportKind::Receivable);
        LedgerImporter::setFailureAfterRowsForTesting(0);
        QVERIFY(!r);
        // Through the same connection the counterparty count is still the fixture's four, so none
        // of the 150 rows stayed.
        QCOMPARE(rows(**db, "SELECT count(*) FROM Client"), QStringList{"4"});
    }
    // After closing, the whole file, schema and rows alike, matches the snapshot taken before.
    QCOMPARE(contents(path), before);
}

void TestLedgerImport::dryRunChangesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfz");
    QVERIFY(build(path, {"balances"}));
    const QStringList before = contents(path);
    {
        auto db = Database::open(path);
        LedgerImporter::Options dry;
        dry.dryRun = true;
        const Result<ImportReport> r =
            importTable(**db, tableOf({{"名称", "应收"}, {"新甲", "1"}, {"Alpha Ltd", "2"}}), ImportKind::Receivable, dry);
        QVERIFY2(r, qPrintable(r.errorText()));
        // The report still counts what would happen, one new and one updated, with a prefix saying
        // nothing was changed.
        QCOMPARE(r->summary(ImportKind::Receivable), QString("试导入，帐套未改动：新增 1 行（新往来户 1 个），更新 1 行，跳过 0 行。"));
    }
    // The file matches the snapshot taken before the dry run, row for row.
    QCOMPARE(contents(path), before);
}

void TestLedgerImport::remembersTheMappingInTheAccountSet()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfz");
    QVERIFY(build(path));
    {
        auto db = Database::open(path);
        // load yields a Result holding an optional; a fresh account set loads successfully with
        // nothing stored.
        QVERIFY(!*LedgerMappingStore::load(**db, ImportKind::Receivable));
        // The user maps "对方" (not a known header) to the name.
        const QStringList headers{"序号", "对方", "结欠"};
        LedgerFields::Mapping m = LedgerFields::emptyMapping(ImportKind::Receivable);
        // set takes zero-based column indices: name is column 1 (B, the unknown header) and
        // receivable column 2 (C).
        m.set("name", 1);
        m.set("receivable", 2);
        const LedgerTable t = tableOf({{"序号", "对方", "结欠"}, {"1", "甲", "5"}});
        const Result<ImportReport> r =
            LedgerImporter(**db, ImportKind::Receivable).run(LedgerRows::read(t, 0, ImportKind::Receivable, m), m, {}, 0, headers);
        QVERIFY2(r, qPrintable(r.errorText()));
    }
    // Next year the columns moved: the kept mapping follows the header texts.
    auto db = Database::open(path);
    const Result<std::optional<LedgerMappingStore::Stored>> stored = LedgerMappingStore::load(**db, ImportKind::Receivable);
    QVERIFY(stored && *stored);
    QCOMPARE((*stored)->headerRow, 0);
    // The kept mapping is matched by header text: receivable follows its header to A and name
    // follows its header to C.
    const LedgerMappingStore::Applied applied = LedgerMappingStore::apply(**stored, ImportKind::Receivable, {"结欠", "备注", "对方"});
    QVERIFY(applied.fits);
    QCOMPARE(mappingText(applied.mapping), QString("name=C,receivable=A"));
    // A ledger that shares one header text with the kept layout is another layout.
    const LedgerMappingStore::Applied partly = LedgerMappingStore::apply(**stored, ImportKind::Receivable, {"对方", "余额"});
    QVERIFY(!partly.fits);
    QCOMPARE(partly.missing, QStringList{"结欠"});
    // Mappings are kept per import kind: the receivable mapping gives nothing for deposits.
    QVERIFY(!*LedgerMappingStore::load(**db, ImportKind::Deposits));
}

void TestLedgerImport::importsDepositsAndLoansByBankAndAccount()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfz");
    // The "banks" fixture holds bank counterparties and six deposit lines, so new lines here get
    // SavingID 7 onwards.
    QVERIFY(build(path, {"banks"}));
    auto db = Database::open(path);
    const Result<ImportReport> deposits = importTable(
        **db,
        tableOf({{"开户行", "户名", "账号", "币种", "余额", "受限情况"},
                 {"甲银行", "公司", "B 002", "人民币", "1,000.00", "否"},  // the kept B-002 line
                 {"甲银行", "公司", "A-001", "人民币", "5", ""},           // A-001 is kept in 美元: a new line
                 {"戊银行", "公司", "E-1", "人民币", "7", "冻结"},          // a new bank
                 {"戊银行", "公司", "E-1", "人民币", "8", ""}}),            // the same line twice: added up
        ImportKind::Deposits);
    QVERIFY2(deposits, qPrintable(deposits.errorText()));
    // Traced: the spaced account number matches the kept hyphenated line (1 updated); A-001 in
    // another currency and E-1 at a new bank are new (2 added, 1 new bank); the second E-1 row is
    // merged.
    QCOMPARE(deposits->summary(ImportKind::Deposits), QString("新增 2 行（新银行 1 个），更新 1 行，合并 1 行，跳过 0 行。"));
    // The updated line takes the ledger's spelling of the account number; the merged E-1 line sums
    // 7 + 8 = 15 and keeps the restriction from its first row.
    QCOMPARE(rows(**db, "SELECT SavingID, BankID, BankName, BankAccount, CurrencyName, Money, Restriction FROM BankSaving "
                        "WHERE SavingID = 1 OR SavingID > 6 ORDER BY SavingID"),
             (QStringList{"1|11|甲银行|B 002|人民币|1000|否", "7|11|甲银行|A-001|人民币|5|", "8|16|戊银行|E-1|人民币|15|冻结"}));
    // A new bank is stored as a counterparty of type 1, the same type the fixture's bank carries.
    QCOMPARE(rows(**db, "SELECT ClientName, Type FROM Client WHERE ClientID = 16"), QStringList{"戊银行|1"});

    const Result<ImportReport> loans = importTable(
        **db,
        tableOf({{"贷款银行", "借款合同号", "借款金额", "借款日期", "到期日"},
                 {"戊银行", "L-9", "2,000,000.00", "2025年1月5日", "2026/1/4"},
                 {"戊银行", "L-9", "500000", "20250601", "2026.5.31"},
                 {"戊银行", "L-10", "1", "2025-13-01", ""}}),
        ImportKind::Loans);
    QVERIFY2(loans, qPrintable(loans.errorText()));
    // No new bank because the deposit import above already added it; unlike deposits, the two rows
    // for contract L-9 are both added, not merged.
    QCOMPARE(loans->summary(ImportKind::Loans), QString("新增 2 行（新银行 0 个），更新 0 行，跳过 1 行。"));
    // Month 13 is no date, so that row is skipped with the reason.
    QVERIFY(loans->text(ImportKind::Loans).contains("借款日“2025-13-01”不是日期"));
    // Dates written in several forms are all stored in year-month-day form with zero padding.
    QCOMPARE(rows(**db, "SELECT BankID, BankAccount, Money, StartDate, EndDate FROM BankLoan WHERE BankID = 16 ORDER BY LoanID"),
             (QStringList{"16|L-9|2000000|2025-01-05|2026-01-04", "16|L-9|500000|2025-06-01|2026-05-31"}));
}

void TestLedgerImport::refusesReadOnlyAndUnmappedNames()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfz");
    QVERIFY(build(path));
    // The first header is unknown, so no column is proposed for the name.
    const LedgerTable t = tableOf({{"甲", "应收"}, {"x", "1"}});
    {
        auto db = Database::open(path);
        const Result<ImportReport> r = importTable(**db, t, ImportKind::Receivable);
        QVERIFY(!r);
        // Without a name column the import is refused as a whole instead of skipping every row.
        QCOMPARE(r.errorText(), QString("请为“名称”选择一列：没有它无法导入。"));
    }
    auto db = Database::open(path, Database::OpenMode::ReadOnly);
    const Result<ImportReport> r = importTable(**db, tableOf({{"名称", "应收"}, {"x", "1"}}), ImportKind::Receivable);
    QVERIFY(!r);
    // A read-only account set is refused even with a usable mapping.
    QCOMPARE(r.errorText(), QString("帐套以只读方式打开，不能导入。"));
}

void TestLedgerImport::gb18030CsvToBalances()
{
    // The skip depends on the Qt build's codecs, not on the reader's own code.
    if (!CsvReader::canDecodeGb18030())
        QSKIP("this Qt cannot decode GB18030");
    QTemporaryDir dir;
    // As Chinese Excel saves a CSV: GB18030, CRLF, a quoted amount with a
    // comma, a name with a quoted line break.
    const QString csv = QStringLiteral("客户名称,地址,邮政编码,期末余额,方向\r\n"
                                       "上海甲方贸易有限公司,上海市浦东新区1号,200120,\"12,345.60\",借\r\n"
                                       "\"乙方\n实业\",北京市,100010,800,贷\r\n");
    QStringEncoder gb("GB18030");
    QFile f(dir.filePath("ledger.csv"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The text is written through a GB18030 encoder so the reader must detect the encoding instead
    // of assuming UTF-8.
    f.write(gb.encode(csv));
    f.close();
    const Result<CsvReader::Text> read = CsvReader::readFile(f.fileName());
    QVERIFY2(read, qPrintable(read.errorText()));
    // The reader reports the encoding it detected along with the table.
    QCOMPARE(read->encoding, CsvReader::Encoding::Gb18030);

    const QString path = dir.filePath("a.cfz");
    QVERIFY(build(path));
    auto db = Database::open(path);
    const Result<ImportReport> r = importTable(**db, read->table, ImportKind::Receivable);
    QVERIFY2(r, qPrintable(r.errorText()));
    QCOMPARE(r->added, 2);
    // The quoted amount loses its group comma (12345.6), the credit row goes to payable, and the
    // quoted line break in the name becomes a space.
    QCOMPARE(rows(**db, "SELECT c.ClientName, c.Address, c.Zip, a.Money1, a.Moeny2 FROM ARAP a JOIN Client c USING (ClientID) "
                        "ORDER BY a.ARAPID"),
             (QStringList{"上海甲方贸易有限公司|上海市浦东新区1号|200120|12345.6|", "乙方 实业|北京市|100010||800"}));
}

void TestLedgerImport::workbookWithMergedHeaderAndBlankRows()
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("ledger.xlsx");
    {
        // libxlsxwriter rows and columns are zero-based, so the title is row 0 and the header row
        // 2, with row 1 left empty.
        lxw_workbook *wb = workbook_new(QFile::encodeName(xlsx).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "应收");
        worksheet_merge_range(ws, 0, 0, 0, 3, "应收账款余额表", nullptr);
        worksheet_write_string(ws, 2, 0, "客户名称", nullptr);
        worksheet_merge_range(ws, 2, 1, 2, 2, "地址", nullptr);
        worksheet_write_string(ws, 2, 3, "应收余额", nullptr);
        worksheet_write_string(ws, 3, 0, "甲公司", nullptr);
        worksheet_write_string(ws, 3, 1, "甲路1号", nullptr);
        // The amount is written as a number cell, not text, so the reader's handling of numeric
        // cells is exercised.
        worksheet_write_number(ws, 3, 3, 1234.5, nullptr);
        // a blank row, then the second counterparty and the total
        worksheet_write_string(ws, 5, 0, "乙公司", nullptr);
        worksheet_write_number(ws, 5, 3, -20, nullptr);
        worksheet_write_string(ws, 6, 0, "合计", nullptr);
        worksheet_write_number(ws, 6, 3, 1214.5, nullptr);
        // Closing writes the file to disk; it must happen before XlsxReader opens it.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
    }
    const Result<LedgerWorkbook> book = XlsxReader::readFile(xlsx);
    QVERIFY2(book, qPrintable(book.errorText()));
    const LedgerTable &t = book->sheets.at(0);
    // Row 2 is found under the merged title and the empty row 1.
    QCOMPARE(LedgerHeader::propose(t, ImportKind::Receivable).headerRow, 2);
    const std::vector<ImportRow> read = rowsOf(t, ImportKind::Receivable);
    // The blank sheet row 4 gives no row, so three rows come back: two counterparties and the
    // total.
    QCOMPARE(read.size(), size_t(3));
    // The address merged over B and C is read from B, the column the mapping took.
    QCOMPARE(read[0].value("address"), QString("甲路1号"));
    QCOMPARE(read[0].values.value("receivable"), QVariant(1234.5));
    // sourceRow keeps the zero-based sheet row, so the empty row before it shows as a gap from 3
    // to 5.
    QCOMPARE(read[1].sourceRow, 5);
    // The negative receivable of -20 stands on the payable side as 20.
    QCOMPARE(read[1].values.value("payable"), QVariant(20.0));
    // The total row is returned with its role instead of dropped, so the report can compare it.
    QCOMPARE(read[2].role, ImportRow::Role::Total);
    QVERIFY(read[2].grandTotal);
}

void TestLedgerImport::amountsByOneRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // "value currency", "none", or "!" for refused
    QTest::newRow("trailing minus") << "5,000.00-" << "-5000 ";
    QTest::newRow("minus inside parentheses") << "(-5)" << "-5 ";
    QTest::newRow("minus outside parentheses") << "-(5)" << "-5 ";
    QTest::newRow("full-width parentheses, trailing minus") << "（5）-" << "-5 ";
    // Twelve integer digits with two decimals are accepted, while the sixteen-digit case below is
    // refused.
    QTest::newRow("twelve digits, negative") << "-999,999,999,999.99" << "-999999999999.99 ";
    QTest::newRow("full-width digits") << "１２３４．５６" << "1234.56 ";
    QTest::newRow("dollar sign") << "US$85,230.55" << "85230.55 USD";
    QTest::newRow("code after") << "1,000.00 HKD" << "1000 HKD";
    QTest::newRow("yuan words") << "人民币 8,800.00 元" << "8800 CNY";
    QTest::newRow("euro, negative") << "(€12.50)" << "-12.5 EUR";
    QTest::newRow("nothing") << "——" << "none";
    // Group commas must separate groups of exactly three digits; any other grouping makes the
    // whole text refused, not read leniently.
    QTest::newRow("Indian grouping") << "1,23,4.5" << "!";
    QTest::newRow("group of four") << "1,2345.00" << "!";
    QTest::newRow("commas and spaces") << "1,234 567" << "!";
    QTest::newRow("two currencies") << "$5 元" << "!";
    QTest::newRow("two minus signs") << "-5-" << "!";
    QTest::newRow("sixteen digits") << "1234567890123456" << "!";
    // Exponent notation is refused outright instead of being read as a large number.
    QTest::newRow("exponent") << "6.22848E+18" << "!";
    QTest::newRow("a sentence") << "请见附件中的对账单，金额以对方确认为准" << "!";
}

void TestLedgerImport::amountsByOneRule()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const Result<std::optional<LedgerAmount::Amount>> a = LedgerAmount::read(text);
    // "!" marks a refusal, and every refusal message ends with the same "not an amount" wording.
    if (expected == u'!') {
        QVERIFY2(!a, qPrintable(text));
        QVERIFY(a.errorText().endsWith(QStringLiteral("不是金额。")));
        return;
    }
    QVERIFY2(a, qPrintable(a.errorText()));
    // "none" means the text is understood as no amount: success holding an empty optional, which
    // differs from a refusal.
    if (expected == "none") {
        QVERIFY(!a->has_value());
        return;
    }
    QVERIFY(a->has_value());
    // Fifteen significant digits with 'g' print 1234.56 as such and 8800.00 as 8800, so the
    // expected strings carry no trailing zeros.
    QCOMPARE(QStringLiteral("%1 %2").arg(QString::number((*a)->value, 'g', 15)).arg((*a)->currency), expected);
}

void TestLedgerImport::namesAsLettersPrintThem_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    // A leading account code, with a point, a hyphen or none, is split off into code and the rest
    // becomes the name.
    QTest::newRow("code with a point") << "1122.01 上海华东机电有限公司" << "上海华东机电有限公司" << "1122.01";
    QTest::newRow("code with a hyphen") << "1122-01 上海华东机电有限公司" << "上海华东机电有限公司" << "1122-01";
    QTest::newRow("code, full-width space") << "112201　上海华东机电有限公司" << "上海华东机电有限公司" << "112201";
    // An account path before a slash or dash is dropped without yielding a code.
    QTest::newRow("account path") << "应收账款/上海华东机电有限公司" << "上海华东机电有限公司" << "";
    QTest::newRow("account path, dash") << "其他应付款—上海华东机电有限公司" << "上海华东机电有限公司" << "";
    QTest::newRow("code and path") << "1122 应收账款 - 上海华东机电有限公司" << "上海华东机电有限公司" << "1122";
    // Line breaks and runs of spaces become single spaces, and the trailing space is cut.
    QTest::newRow("line break and spaces") << "上海华东\n机电   有限公司 " << "上海华东 机电 有限公司" << "";
    // Digits joined to the name with no space are part of the name, not a code.
    QTest::newRow("a name that starts with a number") << "360安全科技股份有限公司" << "360安全科技股份有限公司" << "";
    QTest::newRow("a short number and a space") << "3M 中国有限公司" << "3M 中国有限公司" << "";
    // An account word alone is still split into code and name; rowsThatAreNotCounterparties shows
    // such a row becoming a parent.
    QTest::newRow("an account alone") << "1122 应收账款" << "应收账款" << "1122";
    QTest::newRow("a zero-width space") << "上海\u200B华东" << "上海华东" << "";
    // A NUL character leaves no name at all, unlike the zero-width space above, which is simply
    // removed.
    QTest::newRow("NUL inside") << QStringLiteral("上海") + QChar(0) + QStringLiteral("华东") << "" << "";
}

void TestLedgerImport::namesAsLettersPrintThem()
{
    QFETCH(QString, cell);
    QFETCH(QString, name);
    QFETCH(QString, code);
    const LedgerNames::Cleaned c = LedgerNames::cleaned(cell);
    QCOMPARE(c.name, name);
    QCOMPARE(c.code, code);
    // A problem is reported exactly when cleaning leaves an empty name.
    QCOMPARE(c.problem.isEmpty(), !name.isEmpty());
}

void TestLedgerImport::rowsThatAreNotCounterparties_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("role"); // data, total, grand total, parent
    QTest::newRow("合计 alone") << QStringList{"合计", "9"} << "grand total";
    QTest::newRow("spaced 合 计") << QStringList{"合 计", "9"} << "grand total";
    QTest::newRow("总计 with a colon") << QStringList{"总计：", "9"} << "grand total";
    QTest::newRow("subtotal after an account") << QStringList{"应付账款 小计", "9"} << "total";
    QTest::newRow("subtotal of a currency") << QStringList{"人民币小计", "9"} << "total";
    QTest::newRow("page total") << QStringList{"本页合计", "9"} << "total";
    QTest::newRow("running total") << QStringList{"本年累计", "9"} << "total";
    // Total words are found in other columns too, even with the name cell empty.
    QTest::newRow("total in another column") << QStringList{"", "9", "合计"} << "grand total";
    QTest::newRow("total with a bracket") << QStringList{"合计（人民币）", "9"} << "grand total";
    QTest::newRow("full-width space") << QStringList{"合　计", "9"} << "grand total";
    QTest::newRow("in brackets") << QStringList{"【合计】", "9"} << "grand total";
    QTest::newRow("in stars") << QStringList{"＊总计＊", "9"} << "grand total";
    QTest::newRow("in English") << QStringList{"Total", "9"} << "grand total";
    QTest::newRow("subtotal in English") << QStringList{"Sub-total", "9"} << "total";
    QTest::newRow("traditional") << QStringList{"合計", "9"} << "grand total";
    // A numbered section heading with no amount is a parent row.
    QTest::newRow("a section's heading") << QStringList{"二、预收账款", ""} << "parent";
    // A name that merely starts with total-like characters but goes on stays data.
    QTest::newRow("a company named for a plan") << QStringList{"总计划研究院", "9"} << "data";
    QTest::newRow("parent account") << QStringList{"应收账款", "9"} << "parent";
    QTest::newRow("parent account with code") << QStringList{"1122 应收账款", "9"} << "parent";
    QTest::newRow("other receivables") << QStringList{"其他应收款", "9"} << "parent";
    QTest::newRow("a company with 计 in its name") << QStringList{"合计通信设备有限公司", "9"} << "data";
    QTest::newRow("a company named for accounting") << QStringList{"会计师事务所", "9"} << "data";
}

void TestLedgerImport::rowsThatAreNotCounterparties()
{
    QFETCH(QStringList, row);
    QFETCH(QString, role);
    // The header is name, receivable balance, note, so the second cell is always an amount and the
    // third a note.
    const std::vector<ImportRow> rows = rowsOf(tableOf({{"客户名称", "应收余额", "备注"}, row}), ImportKind::Receivable);
    QCOMPARE(rows.size(), size_t(1));
    const ImportRow &r = rows[0];
    // grandTotal is consulted only for rows that are neither data nor parent.
    const QString found = r.role == ImportRow::Role::Data     ? QStringLiteral("data")
                          : r.role == ImportRow::Role::Parent ? QStringLiteral("parent")
                          : r.grandTotal                      ? QStringLiteral("grand total")
                                                              : QStringLiteral("total");
    QCOMPARE(found, role);
    // Every role other than data is skipped, so totals and parents never become counterparties.
    QCOMPARE(r.isSkipped(), role != "data");

    // A code the next row's code extends is a parent account, whatever its name.
    const std::vector<ImportRow> coded = rowsOf(tableOf({{"科目编码", "客户名称", "应收余额"},
                                                         {"1122.01", "华东集团", "300"},
                                                         {"1122.01.01", "华东集团上海公司", "100"},
                                                         {"1122.01.02", "华东集团苏州公司", "200"},
                                                         {"1122.1", "甲", "1"},
                                                         {"1122.10", "乙", "2"}}),
                                                ImportKind::Receivable);
    // 1122.01 is followed by 1122.01.01, which extends it, so it is a parent whatever its name;
    // its two children stay data.
    QCOMPARE(coded[0].role, ImportRow::Role::Parent);
    QCOMPARE(coded[1].role, ImportRow::Role::Data);
    QCOMPARE(coded[2].role, ImportRow::Role::Data);
    // Extension is by whole code segments: 1122.10 only shares leading characters with 1122.1, so
    // both stay data.
    QCOMPARE(coded[3].role, ImportRow::Role::Data); // 1122.10 is no child of 1122.1
}

void TestLedgerImport::captionsOfTwoRowHeaders_data()
{
    QTest::addColumn<QVariant>("table"); // rows, then the header row
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("mapping");
    const auto add = [](const char *name, const std::vector<QStringList> &rows, const QStringList &captions, const QString &mapping) {
        QVariantList list;
        for (const QStringList &r : rows)
            list << r;
        QTest::newRow(name) << QVariant(list) << captions << mapping;
    };
    // The upper header row spreads over the empty cell to its right and joins the lower captions
    // with a middle dot; only the closing debit and credit columns F and G are mapped.
    add("periods over sides",
        {{"客户", "期初余额", "", "本期发生额", "", "期末余额", ""}, {"", "借方", "贷方", "借方", "贷方", "借方", "贷方"}, {"甲", "1", "", "2", "3", "0", ""}},
        {"客户", "期初余额·借方", "期初余额·贷方", "本期发生额·借方", "本期发生额·贷方", "期末余额·借方", "期末余额·贷方"},
        "name=A,receivable=F,payable=G");
    add("closing only, with direction",
        {{"单位名称", "期末", ""}, {"", "方向", "余额"}, {"甲", "借", "5"}},
        {"单位名称", "期末·方向", "期末·余额"}, "name=A,balance=C,direction=B");
    // A preparer line above the header is not taken as a group row, so the captions stay single.
    add("a company line above is no group",
        {{"编制单位：甲公司", "", "单位：元"}, {"客户名称", "期末余额", "方向"}, {"甲", "5", "借"}},
        {"客户名称", "期末余额", "方向"}, "name=A,balance=B,direction=C");
    // Debit and credit with no balance column are read as the balance sides.
    add("bare sides with no balance are the balance",
        {{"客户名称", "借方", "贷方"}, {"甲", "5", ""}}, {"客户名称", "借方", "贷方"}, "name=A,receivable=B,payable=C");
    // Next to a balance column, debit and credit are turnover and stay unmapped; only the balance
    // D is mapped.
    add("bare sides beside a balance are turnover",
        {{"客户名称", "借方", "贷方", "余额"}, {"甲", "5", "", "5"}}, {"客户名称", "借方", "贷方", "余额"}, "name=A,balance=D");
}

void TestLedgerImport::captionsOfTwoRowHeaders()
{
    QFETCH(QVariant, table);
    QFETCH(QStringList, captions);
    QFETCH(QString, mapping);
    std::vector<QStringList> rows;
    for (const QVariant &r : table.toList())
        rows.push_back(r.toStringList());
    const LedgerHeader::Proposal p = LedgerHeader::propose(tableOf(rows), ImportKind::Receivable);
    QCOMPARE(p.captions, captions);
    QCOMPARE(mappingText(p.mapping), mapping);
    // None of these layouts leaves a choice open in the proposal.
    QVERIFY(p.choices.empty());
}

void TestLedgerImport::hugeCellsCostNothingPerRow()
{
    // One enormous text in every cell of 2,000 rows: each row is refused
    // before the text is read, the proposal reads only a cut of it.
    const QString huge(1'000'000, u'9');
    std::vector<QStringList> ledger{{"客户名称", "应收余额", "地址"}};
    for (int i = 0; i < 2000; ++i)
        ledger.push_back({huge, huge, huge});
    const std::vector<ImportRow> rows = rowsOf(tableOf(ledger), ImportKind::Receivable);
    // Every row comes back, so the size of the cells never drops rows.
    QCOMPARE(rows.size(), size_t(2000));
    QVERIFY(rows[0].isSkipped());
    // The message gives the length of the cell, 1000000 characters, instead of repeating its text.
    QVERIFY2(rows[0].problemText().contains("应收不是金额（1000000 个字）"), qPrintable(rows[0].problemText()));
}

TAVO_TEST_MAIN(TestLedgerImport)
#include "tst_ledgerimport.moc"
