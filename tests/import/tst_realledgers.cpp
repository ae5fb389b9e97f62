// Ledgers as clients hand them over, imported the way a user does it with
// tavohz-cli and the proposed mapping, then read back from the account set
// with SQLite. The rule each shape checks: every row arrives with the
// closing balance on the side an auditor reads, no total or parent-account
// row becomes a counterparty or bank, a counterparty met twice is added up,
// and the report checks the imported total against the ledger's own.
#include "../cli/CliTestSupport.h"
#include "../data/AccountSetFixture.h"
#include "TestSupport.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace CliTestSupport;
using namespace AccountSetFixture;

namespace {

// A sheet as a test writes it. A cell "n:123.5" is written as a number, "p:0.0435"
// as a number in a per-cent format, anything else as text.
struct SheetSpec
{
    QString name;
    // Each QStringList is one sheet row, indexed by column from A; a shorter row simply leaves the
    // cells to its right empty.
    std::vector<QStringList> rows;
    struct Merge
    {
        // Zero-based and inclusive at both ends, so {2, 2, 2, 3} spans C3:D3 of the sheet.
        int row, column, lastRow, lastColumn;
    };
    // The text of a merge is taken from its top-left cell in rows; the other cells it covers are
    // not written.
    std::vector<Merge> merges;
};

// Writes each sheet in order as a worksheet and reports whether the workbook closed without error;
// nothing reaches the disk until workbook_close, so an earlier failure shows up only in the
// returned flag.
bool writeXlsx(const QString &path, const std::vector<SheetSpec> &sheets)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_format *percent = workbook_add_format(wb);
    // Excel shows 0.0435 as 4.35% in this format while the stored cell value stays 0.0435.
    format_set_num_format(percent, "0.00%");
    for (const SheetSpec &s : sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, s.name.toUtf8().constData());
        for (const SheetSpec::Merge &m : s.merges) {
            // The merged range is written first with the top-left cell's text; value() gives an
            // empty string if that row has no such column.
            const QString text = s.rows[size_t(m.row)].value(m.column);
            worksheet_merge_range(ws, lxw_row_t(m.row), lxw_col_t(m.column), lxw_row_t(m.lastRow), lxw_col_t(m.lastColumn),
                                  text.toUtf8().constData(), nullptr);
        }
        for (size_t r = 0; r < s.rows.size(); ++r) {
            for (int c = 0; c < s.rows[r].size(); ++c) {
                const QString &cell = s.rows[r][c];
                // A cell that lies inside any merge is skipped, including the top-left one,
                // because worksheet_merge_range already wrote its text; writing it again would put
                // a plain cell over the merged range.
                const bool merged = std::any_of(s.merges.begin(), s.merges.end(), [&](const SheetSpec::Merge &m) {
                    return int(r) >= m.row && int(r) <= m.lastRow && c >= m.column && c <= m.lastColumn;
                });
                // Empty cells are left out entirely, so the sheet has truly blank cells rather
                // than empty strings.
                if (cell.isEmpty() || merged)
                    continue;
                // The two-character prefix is cut off with mid(2); "n:-2500" becomes the number
                // -2500, and a prefix whose rest does not parse becomes 0.
                if (cell.startsWith(QStringLiteral("n:")))
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.mid(2).toDouble(), nullptr);
                else if (cell.startsWith(QStringLiteral("p:")))
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.mid(2).toDouble(), percent);
                else
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell.toUtf8().constData(), nullptr);
            }
        }
    }
    // workbook_close both writes the file and frees the workbook and every worksheet and format it
    // owns.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Writes text to path in one named encoding; the two pseudo-names add a byte-order mark, and any
// other name goes to QStringEncoder, for example "GB18030" or "UTF-8".
bool writeText(const QString &path, const QString &text, const QByteArray &encoding)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (encoding == "UTF-8-BOM") {
        // The UTF-8 byte-order mark comes first, so the reader can tell the encoding from the
        // file's first bytes.
        f.write("\xEF\xBB\xBF");
        f.write(text.toUtf8());
    } else if (encoding == "UTF-16LE") {
        f.write("\xFF\xFE");
        // The QString's UTF-16 code units are written as they sit in memory, two bytes each, after
        // the FF FE mark.
        f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    } else {
        QStringEncoder e(encoding.constData());
        f.write(e.encode(text));
    }
    return true;
}

// What an import left in the account set, as an auditor would list it.
QStringList balancesIn(const QString &set)
{
    // Each reader opens the set read-only, so reading back can never change what the import
    // stored; if opening fails, the error text comes back as the single row and the QCOMPARE that
    // follows fails while showing it.
    auto db = Database::open(set, Database::OpenMode::ReadOnly);
    if (!db)
        return {db.errorText()};
    // Rows come in ARAPID order, which is the order the import added them; the expected lists
    // compare against entries such as "name|400000|60000", with an empty field where Money1 or
    // Moeny2 holds nothing.
    return rows(**db, "SELECT c.ClientName, a.Money1, a.Moeny2 FROM ARAP a JOIN Client c USING (ClientID) ORDER BY a.ARAPID");
}

QStringList depositsIn(const QString &set)
{
    auto db = Database::open(set, Database::OpenMode::ReadOnly);
    if (!db)
        return {db.errorText()};
    // Six fields per deposit, so an entry with no account and no term reads
    // "bank||currency|amount|type|".
    return rows(**db, "SELECT BankName, BankAccount, CurrencyName, Money, AccountType, Term FROM BankSaving ORDER BY SavingID");
}

QStringList loansIn(const QString &set)
{
    auto db = Database::open(set, Database::OpenMode::ReadOnly);
    if (!db)
        return {db.errorText()};
    // Dates and rate are read back as stored, so the tests see whether a serial day number became
    // a calendar date and a fraction became a percentage.
    return rows(**db, "SELECT BankName, BankAccount, Money, StartDate, EndDate, Rate FROM BankLoan ORDER BY LoanID");
}

QStringList partiesIn(const QString &set)
{
    auto db = Database::open(set, Database::OpenMode::ReadOnly);
    if (!db)
        return {db.errorText()};
    // Lists every counterparty and bank name, so the tests can check that no total or
    // parent-account caption became one.
    return rows(**db, "SELECT ClientName FROM Client ORDER BY ClientID");
}

// A long counterparty name, used in the trial balance and its expected rows, so the test shows
// that a long name arrives whole.
const QString Long60 = QStringLiteral("江苏省苏州工业园区星湖街华东精密机电设备制造与技术服务股份有限公司第一分公司（苏州）");

// A 科目余额表 as 用友 and 金蝶 export it: a title, the company and period,
// then 科目编码 | 科目名称 | 期初余额 | 本期发生额 | 期末余额, each amount group
// over 借方 and 贷方. Parent accounts carry their children's net balance; the
// same customer stands under 应收账款 and 应付账款.
std::vector<QStringList> trialBalanceRows()
{
    // Row indices 0–3 are the title, company line and the two header rows, 4–10 the accounts, and
    // 11 the total; in the report's one-based numbering the header is rows 3–4 and the total row
    // 12. The parent 1122 closes at 700000 debit = 400000 + 400000 − 100000, and the parent 2202
    // closes at 110000 credit = 60000 + 50000.
    return {
        {"科目余额表"},
        {"编制单位：华东精密股份有限公司", "", "", "", "期间：2026年12月", "", "", "单位：元"},
        {"科目编码", "科目名称", "期初余额", "", "本期发生额", "", "期末余额", ""},
        {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方"},
        {"1122", "应收账款", "500000.00", "", "900000.00", "700000.00", "700000.00", ""},
        {"1122.01", "上海华东机电有限公司", "300000.00", "", "500000.00", "400000.00", "400000.00", ""},
        {"1122.02", Long60, "200000.00", "", "400000.00", "200000.00", "400000.00", ""},
        {"1122.03", "杭州预收客户有限公司", "", "", "", "100000.00", "", "100000.00"},
        {"2202", "应付账款", "", "80000.00", "30000.00", "60000.00", "", "110000.00"},
        {"2202.01", "上海华东机电有限公司", "", "50000.00", "30000.00", "40000.00", "", "60000.00"},
        {"2202.02", "南京供应链管理有限公司", "", "30000.00", "", "20000.00", "", "50000.00"},
        {"", "合计", "500000.00", "80000.00", "930000.00", "760000.00", "700000.00", "110000.00"},
    };
}

// The customer under both 1122.01 (400000 debit) and 2202.01 (60000 credit) becomes one row with
// both sides. The imported amounts net to 800000 − 210000 = 590000, the same as the total row's
// 700000 − 110000.
const QStringList TrialBalanceExpected{"上海华东机电有限公司|400000|60000", Long60 + "|400000|",
                                       "杭州预收客户有限公司||100000", "南京供应链管理有限公司||50000"};

} // namespace

class TestRealLedgers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by fresh() and file(), so every account set and every ledger in the temporary
    // directory has its own name.
    int m_counter = 0;

    // An empty return means building the set failed; callers must check for it before importing.
    QString fresh(const QStringList &fixtures = {})
    {
        const QString path = m_dir.filePath(QStringLiteral("set%1.cfz").arg(++m_counter));
        return build(path, fixtures) ? path : QString();
    }
    // Only builds the path; the caller writes the file.
    QString file(const QString &suffix) { return m_dir.filePath(QStringLiteral("ledger%1.%2").arg(++m_counter).arg(suffix)); }

    // Writes the ledger of a row of the table and returns its path.
    QString ledger(const QString &shape);

private slots:
    void importsRealLedgersRight_data();
    void importsRealLedgersRight();
    void textLedgersOfEveryShape_data();
    void textLedgersOfEveryShape();
    void aNameMergedDownNamesEachRow();
    void aRealChoiceIsNeverGuessed();
    void anUpdateKeepsWhatTheFileDoesNotCarry();
    void aRememberedMappingThatDoesNotFitIsNotUsed();
    void aWrongMapIsAUsageErrorAndNotRemembered();
};

// The shape strings must match the first column of importsRealLedgersRight_data; an unknown shape
// returns an empty path, and the QVERIFY in the test catches it.
QString TestRealLedgers::ledger(const QString &shape)
{
    if (shape == "trial balance xlsx") {
        const QString path = file("xlsx");
        // The title spans A1:H1, the code and name captions each cover two rows, and each amount
        // group spans its 借方 and 贷方 columns. This gives the two-row merged header that the report
        // must find as rows 3–4.
        SheetSpec s{"科目余额表", trialBalanceRows(), {{0, 0, 0, 7}, {2, 0, 3, 0}, {2, 1, 3, 1}, {2, 2, 2, 3}, {2, 4, 2, 5}, {2, 6, 2, 7}}};
        return writeXlsx(path, {s}) ? path : QString();
    }
    if (shape == "trial balance xls") {
        // The same saved by LibreOffice as Excel 97–2003 (see the fixtures' README).
        const QString path = file("xls");
        // The binary .xls is copied from the test data rather than generated, since xlsxwriter
        // writes only .xlsx.
        return QFile::copy(TestSupport::testData(QStringLiteral("import/fixtures/trial-balance.xls")), path) ? path : QString();
    }
    if (shape == "trial balance csv") {
        // The same exported as text: nothing merged, each group caption once, at its left.
        QString text;
        // The rows are joined as they are, so the empty cells left of each group's second column
        // keep every caption above its first column; none of these amounts has a thousands
        // separator, so a plain comma join needs no quoting.
        for (const QStringList &row : trialBalanceRows())
            text += row.join(u',') + QStringLiteral("\r\n");
        const QString path = file("csv");
        return writeText(path, text, "GB18030") ? path : QString();
    }
    if (shape == "balance and direction beside turnover") {
        const QString path = file("csv");
        // Amounts with thousands separators are quoted so their commas stay in one field. The
        // total is 999,999,999,999.99 − 12,345.67 + 0 − 800 = 999,999,986,854.32, which counts 贷
        // and a negative 借 as credits; the 借 row with −800 is expected as a credit of 800.
        const QString text = QStringLiteral(
            "往来单位余额表\n"
            "单位名称,本期借方,本期贷方,期末余额,方向\n"
            "北辰精密铸造有限公司,\"50,000.00\",\"20,000.00\",\"999,999,999,999.99\",借\n"
            "临川五金制品厂,0,\"3,000.00\",\"12,345.67\",贷\n"
            "恒通物流有限公司,100,100,0.00,平\n"
            "安平包装材料有限公司,,,-800.00,借\n"
            "合计,\"50,100.00\",\"23,100.00\",\"999,999,986,854.32\",借\n");
        return writeText(path, text, "UTF-8-BOM") ? path : QString();
    }
    if (shape == "receivable and advance columns") {
        const QString path = file("xlsx");
        // D is the net of B and C (120000 − 20000 = 100000); the expected rows take B and C, so D
        // must be left unimported.
        SheetSpec s{"往来", {{"单位名称", "应收账款", "预收账款", "余额"},
                             {"华岳电子科技有限公司", "n:120000", "n:20000", "n:100000"},
                             {"东海船舶配件有限公司", "n:0", "n:35000.5", "n:-35000.5"},
                             {"合 计", "n:120000", "n:55000.5", "n:64999.5"}}, {}};
        return writeXlsx(path, {s}) ? path : QString();
    }
    if (shape == "text amounts, paths, subtotal, duplicates") {
        const QString path = file("xlsx");
        // Each amount uses a different form: thousands separators, a trailing minus, brackets, a
        // yen sign and full-width digits. Each name carries an account path before it, and one
        // name has a line break that is expected back as a space. The two payable rows for one
        // supplier add up to 8800 + 1200 = 10000, and the receivable total is 1,234,567,890.12 −
        // 5000 − 3000 = 1,234,559,890.12.
        SheetSpec s{"明细",
                    {{"客户名称", "应收余额", "应付余额"},
                     {"应收账款/上海华东机电有限公司", "1,234,567,890.12", ""},
                     {"应收账款—苏州精工模具\n有限公司", "5,000.00-", ""},
                     {"应收账款-无锡恒力轴承有限公司", "(3,000.00)", ""},
                     {"应收账款 小计", "1,234,559,890.12", ""},
                     {"应付账款/宁波港通物流有限公司", "", "¥8,800.00"},
                     {"应付账款/宁波港通物流有限公司", "", "１２００．００"},
                     {"应付账款 小计", "", "10,000.00"},
                     {"总计", "1,234,559,890.12", "10,000.00"}},
                    {}};
        return writeXlsx(path, {s}) ? path : QString();
    }
    if (shape == "utf-16 text with currency") {
        const QString path = file("txt");
        // Tab-separated with CRLF line ends and no total row; the USD row must be skipped, while
        // 人民币 and RMB are both accepted.
        const QString text = QStringLiteral("客户\t币别\t期末余额\t方向\r\n"
                                            "广州穗华贸易有限公司\t人民币\t88,000.00\t借\r\n"
                                            "Pacific Rim Trading Ltd.\tUSD\t12,000.00\t借\r\n"
                                            "深圳前海科技有限公司\tRMB\t6,500.00\t贷\r\n");
        return writeText(path, text, "UTF-16LE") ? path : QString();
    }
    if (shape == "codes in names, balance and direction") {
        const QString path = file("csv");
        // The codes stand inside the name cells; the parents 4500 = 3000 + 1500 and 2000 are
        // skipped, and the total 2500 = 4500 − 2000 nets debit against credit.
        const QString text = QStringLiteral("科目,期末余额,方向\n"
                                            "1122 应收账款,\"4,500.00\",借\n"
                                            "1122.01 上海华东机电有限公司,\"3,000.00\",借\n"
                                            "1122.02 重庆长江仪表有限公司,\"1,500.00\",借\n"
                                            "2202 应付账款,\"2,000.00\",贷\n"
                                            "2202.01 上海华东机电有限公司,\"2,000.00\",贷\n"
                                            "合计,\"2,500.00\",借\n");
        return writeText(path, text, "GB18030") ? path : QString();
    }
    if (shape == "second sheet after a cover") {
        const QString path = file("xlsx");
        // The cover sheet comes first and holds only prose, so the importer has to look past it to
        // the second sheet.
        SheetSpec cover{"说明", {{"本表由财务部编制"}, {"如有疑问请联系 021-12345678 转 8001"}}, {}};
        SheetSpec data{"往来余额", {{"序号", "客户名称", "期末借方余额", "期末贷方余额"},
                                    {"n:1", "成都天府软件有限公司", "n:-2500", ""},
                                    {"n:2", "西安秦川机械有限公司", "n:76543210.98", ""}}, {}};
        return writeXlsx(path, {cover, data}) ? path : QString();
    }
    if (shape == "deposits with sub-accounts") {
        const QString path = file("xlsx");
        // A receivable-looking sheet stands first, so the deposits have to be found by the sheet's
        // name and not by its position.
        SheetSpec other{"往来", {{"客户名称", "余额"}, {"甲", "n:1"}}, {}};
        SheetSpec deposits{"银行存款",
                           {{"开户银行", "账号", "币种", "存款种类", "存款起止日", "期末余额"},
                            {"中国工商银行上海分行营业部", "1001 2345 6789 0123 456", "人民币", "活期", "", "n:1000000000.55"},
                            {"中国工商银行上海分行营业部", "1001 2345 6789 0123 456", "人民币", "定期", "2026-01-01至2027-01-01", "n:50000000"},
                            {"中国工商银行上海分行营业部", "1001 2345 6789 0123 456", "人民币", "定期", "2026-06-01至2026-12-01", "n:20000000"},
                            {"中国银行上海分行", "4567 8901 2345", "美元", "活期", "", "n:85230.55"},
                            {"汇丰银行（中国）有限公司上海分行", "", "港币", "活期", "", "n:-1234.5"},
                            {"人民币小计", "", "", "", "", "n:1070000000.55"},
                            {"合计", "", "", "", "", "n:1070084000"}},
                           {}};
        return writeXlsx(path, {other, deposits}) ? path : QString();
    }
    if (shape == "loans with serial dates") {
        const QString path = file("xlsx");
        // 45658 and 46022 are number cells expected back as 2025-01-01 and 2025-12-31, the rate
        // cell 0.0435 in per-cent format as 4.35%, and the second loan keeps its text dates and
        // formula-like rate as written. The total 24,800,000 = 24,000,000 + 800,000 checks against
        // 期末余额, not 借款金额.
        SheetSpec loans{"借款",
                        {{"贷款银行", "借款合同号", "借款金额", "期末余额", "借款日期", "到期日", "年利率", "担保方式"},
                         {"招商银行上海分行", "2025沪借字第0088号", "n:30000000", "n:24000000", "n:45658", "n:46022", "p:0.0435", "保证"},
                         {"兴业银行上海分行", "XY-2026-015", "n:800000", "n:800000", "2026/3/15", "2027/3/14", "LPR(1Y)+35BP=3.4500%",
                          "抵押"},
                         {"合计", "", "n:30800000", "n:24800000", "", "", "", ""}},
                        {}};
        return writeXlsx(path, {loans}) ? path : QString();
    }
    return {};
}

void TestRealLedgers::importsRealLedgersRight_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("kind");
    // Each entry matches one row of the reader for kind, in insertion order.
    QTest::addColumn<QStringList>("expected"); // read back from the account set
    // Each text must appear somewhere in standard output; their order is not checked.
    QTest::addColumn<QStringList>("report");   // texts the report must hold

    // Five merges give 合并 1 行 in the report, which the .xls and .csv rows do not require.
    QTest::newRow("科目余额表 xlsx, two-row merged header") << "trial balance xlsx" << "receivable" << TrialBalanceExpected
        << QStringList{"表头在第 3-4 行", "应收 ← G 列 期末余额·借方", "应付 ← H 列 期末余额·贷方", "合并 1 行",
                       "第 5 行 应收账款：跳过，上级科目行", "导入合计与表内合计（第 12 行）相符"};
    QTest::newRow("科目余额表 xls, as Excel 97–2003 keeps it") << "trial balance xls" << "receivable" << TrialBalanceExpected
        << QStringList{"表头在第 3-4 行", "应收 ← G 列 期末余额·借方", "应付 ← H 列 期末余额·贷方", "导入合计与表内合计（第 12 行）相符"};
    QTest::newRow("科目余额表 csv, GB18030, captions at the left") << "trial balance csv" << "receivable" << TrialBalanceExpected
        << QStringList{"应收 ← G 列 期末余额·借方", "应付 ← H 列 期末余额·贷方", "导入合计与表内合计（第 12 行）相符"};
    QTest::newRow("余额 + 方向 beside 本期借方/贷方, UTF-8 BOM") << "balance and direction beside turnover" << "receivable"
        << QStringList{"北辰精密铸造有限公司|999999999999.99|", "临川五金制品厂||12345.67", "恒通物流有限公司|0|",
                       "安平包装材料有限公司||800"}
        << QStringList{"余额 ← D 列 期末余额", "借贷方向 ← E 列 方向", "期初数和本期发生额不是余额，未导入：B 列 本期借方、C 列 本期贷方",
                       "导入合计与表内合计（第 7 行）相符"};
    QTest::newRow("应收 and 预收 columns beside 余额") << "receivable and advance columns" << "receivable"
        << QStringList{"华岳电子科技有限公司|120000|20000", "东海船舶配件有限公司|0|35000.5"}
        << QStringList{"应收 ← B 列 应收账款", "应付 ← C 列 预收账款", "按应收、应付两列导入；D 列 余额未导入",
                       "导入合计与表内合计（第 4 行）相符"};
    QTest::newRow("text amounts, account paths, subtotals, the same name twice")
        << "text amounts, paths, subtotal, duplicates" << "receivable"
        << QStringList{"上海华东机电有限公司|1234567890.12|", "苏州精工模具 有限公司||5000", "无锡恒力轴承有限公司||3000",
                       "宁波港通物流有限公司||10000"}
        << QStringList{"第 5 行 应收账款 小计：跳过", "第 7 行 宁波港通物流有限公司：合并，与第 6 行是同一往来户",
                       "导入合计与表内合计（第 9 行）相符"};
    // With no total row, nothing is checked against a total, and the report says so.
    QTest::newRow("UTF-16 text, a row in dollars refused") << "utf-16 text with currency" << "receivable"
        << QStringList{"广州穗华贸易有限公司|88000|", "深圳前海科技有限公司||6500"}
        << QStringList{"第 3 行 Pacific Rim Trading Ltd.：跳过，币种为“USD”：往来余额以人民币记录", "表内没有合计行"};
    QTest::newRow("account codes in names, the same customer under 1122 and 2202")
        << "codes in names, balance and direction" << "receivable"
        << QStringList{"上海华东机电有限公司|3000|2000", "重庆长江仪表有限公司|1500|"}
        << QStringList{"第 2 行 应收账款：跳过，上级科目行", "第 5 行 应付账款：跳过，上级科目行", "导入合计与表内合计（第 7 行）相符"};
    QTest::newRow("the ledger on the second sheet, a negative debit balance") << "second sheet after a cover" << "receivable"
        << QStringList{"成都天府软件有限公司||2500", "西安秦川机械有限公司|76543210.98|"}
        << QStringList{"工作表“往来余额”", "表内没有合计行"};
    // The two currencies in the imported rows are why the total at row 8 goes unchecked, as the
    // last report text says.
    QTest::newRow("deposits: the sheet named for them, fixed-term sub-accounts, a line without account")
        << "deposits with sub-accounts" << "deposits"
        << QStringList{"中国工商银行上海分行营业部|1001 2345 6789 0123 456|人民币|1000000000.55|活期|",
                       "中国工商银行上海分行营业部|1001 2345 6789 0123 456|人民币|50000000|定期|2026-01-01至2027-01-01",
                       "中国工商银行上海分行营业部|1001 2345 6789 0123 456|人民币|20000000|定期|2026-06-01至2026-12-01",
                       "中国银行上海分行|4567 8901 2345|美元|85230.55|活期|", "汇丰银行（中国）有限公司上海分行||港币|-1234.5|活期|"}
        << QStringList{"工作表“银行存款”", "第 7 行 人民币小计：跳过", "账号为空", "第 8 行是合计行，但其中没有导入的金额列的合计，或导入的行有多种币种，未核对合计"};
    QTest::newRow("loans: 期末余额 over 借款金额, day numbers, a per-cent rate") << "loans with serial dates" << "loans"
        << QStringList{"招商银行上海分行|2025沪借字第0088号|24000000|2025-01-01|2025-12-31|4.35%",
                       "兴业银行上海分行|XY-2026-015|800000|2026-03-15|2027-03-14|LPR(1Y)+35BP=3.4500%"}
        << QStringList{"余额 ← D 列 期末余额", "导入合计与表内合计（第 4 行）相符"};
}

// Each row imports into a fresh set, so amounts from earlier rows can never be merged into this
// one.
void TestRealLedgers::importsRealLedgersRight()
{
    QFETCH(QString, shape);
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, report);
    const QString set = fresh();
    const QString path = ledger(shape);
    QVERIFY(!set.isEmpty() && !path.isEmpty());
    // The import runs through the command line, as a user would run it, with no --map; the column
    // choice comes from the header alone.
    const Outcome o = runCli({"import", set, "--kind", kind, path});
    // On failure, the message shows both streams, so the importer's own explanation is visible.
    QVERIFY2(o.exitCode == 0, qPrintable(o.err + o.out));
    for (const QString &text : report)
        QVERIFY2(o.out.contains(text), qPrintable(QStringLiteral("missing “%1” in:\n%2").arg(text, o.out)));
    // Picks the reader that matches the kind, so loans fall through as the last choice.
    const QStringList stored = kind == "receivable" ? balancesIn(set) : kind == "deposits" ? depositsIn(set) : loansIn(set);
    QCOMPARE(stored, expected);
    // No total and no parent account became a counterparty or bank.
    for (const QString &party : partiesIn(set))
        QVERIFY2(!party.contains(QStringLiteral("计")) && !party.contains(QStringLiteral("账款")), qPrintable(party));
}

// Small text ledgers, one rule each: what the auditor reads is what is stored.
void TestRealLedgers::textLedgersOfEveryShape_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QStringList>("expected");
    // An empty report checks only the stored rows.
    QTest::addColumn<QString>("report"); // a text the report must hold; empty: none

    QTest::newRow("the closing direction, not the opening one") << "receivable"
        << "科目名称,期初方向,期初余额,期末方向,期末余额\n宁波港城物流有限公司,贷,\"1,000.00\",借,\"4,000.00\"\n"
           "余姚塑料机械有限公司,借,\"4,000.00\",贷,\"4,000.00\"\n"
        << QStringList{"宁波港城物流有限公司|4000|", "余姚塑料机械有限公司||4000"} << "借贷方向 ← D 列 期末方向";
    // In a list titled 应付账款 a positive balance is a payable and a negative one a receivable, so
    // −20 is stored as 20 in Money1.
    QTest::newRow("a payables list's balance is a payable") << "receivable"
        << "应付账款明细表\n供应商名称,期末余额\n温州丙有限公司,500\n温州丁有限公司,-20\n"
        << QStringList{"温州丙有限公司||500", "温州丁有限公司|20|"} << "正数记为应付";
    QTest::newRow("a receivables list's balance is a receivable") << "receivable"
        << "客户名称,期末余额\n温州甲有限公司,1000\n"
        << QStringList{"温州甲有限公司|1000|"} << "余额没有方向列：正数记为应收，负数记为应付";
    QTest::newRow("借贷 as the direction's caption") << "receivable"
        << "单位名称,期末余额,借贷\n甲有限公司,100,贷\n乙有限公司,50,借\n"
        << QStringList{"甲有限公司||100", "乙有限公司|50|"} << "借贷方向 ← C 列 借贷";
    // The signature line under the total must be neither imported nor taken for a counterparty.
    QTest::newRow("lines under the total") << "receivable"
        << "客户名称,期末余额\n甲有限公司,100\n乙有限公司,200\n合计,300\n制表人：张三      审核：李四\n"
        << QStringList{"甲有限公司|100|", "乙有限公司|200|"} << "导入合计与表内合计（第 4 行）相符";
    QTest::newRow("a note line above the total") << "deposits"
        << "银行名称,账号,币种,期末余额\n工商银行西湖支行,1202020109900012345,人民币,100\n注：外币余额为原币金额,,,\n合计,,,100\n"
        << QStringList{"工商银行西湖支行|1202020109900012345|人民币|100||"} << "表尾的说明，不导入";
    // The first total, written with a full-width space, is skipped; the bracketed one on row 4 is
    // the one checked.
    QTest::newRow("totals written every way") << "receivable"
        << "客户名称,期末余额\n甲有限公司,100\n小　计,100\n【合计】,100\n"
        << QStringList{"甲有限公司|100|"} << "导入合计与表内合计（第 4 行）相符";
    // Each section's total covers only its own rows, and the check is reported against the last
    // one, at row 7.
    QTest::newRow("sections, each with its total") << "receivable"
        << "客户名称,期末余额\n一、应收账款,\n东风汽车配件有限公司,10000\n合计,10000\n二、预收账款,\n北海船舶有限公司,-3000\n合计,-3000\n"
        << QStringList{"东风汽车配件有限公司|10000|", "北海船舶有限公司||3000"} << "导入合计与表内合计（第 7 行）相符";
    QTest::newRow("a note that ends in 合计 is no total") << "receivable"
        << "客户名称,期末余额,备注\n东风汽车配件有限公司,10000,货款与质保金合计\n北海船舶有限公司,3000,累计\n"
        << QStringList{"东风汽车配件有限公司|10000|", "北海船舶有限公司|3000|"} << "";
    QTest::newRow("a 方向 before each amount") << "receivable"
        << "科目名称,方向,年初余额,本期借方,本期贷方,方向,期末余额\n北京乙公司,借,2000,100,1900,贷,200\n"
        << QStringList{"北京乙公司||200"} << "借贷方向 ← F 列 方向";
    QTest::newRow("a 方向 after each amount") << "receivable"
        << "科目名称,年初余额,方向,本期借方,本期贷方,期末余额,方向\n北京乙公司,2000,借,100,1900,200,贷\n"
        << QStringList{"北京乙公司||200"} << "借贷方向 ← G 列 方向";
    // The parent 應收帳款 is skipped, Dr counts as a debit and 貸 as a credit, and the total is 250 −
    // 300 = −50.
    QTest::newRow("traditional characters, Dr and Cr") << "receivable"
        << "客戶名稱,期末餘額,方向\n應收帳款,550,借\n香港東亞貿易有限公司,250,Dr\n台灣聯華電子股份有限公司,300,貸\n合計,-50,借\n"
        << QStringList{"香港東亞貿易有限公司|250|", "台灣聯華電子股份有限公司||300"} << "导入合计与表内合计（第 5 行）相符";
    QTest::newRow("footer lines without a total") << "receivable"
        << "客户名称,期末余额\n甲有限公司,100\n制单：孙八,\n出纳：吴十,\n打印日期：2026-01-10,\n第1页 共1页,\n"
        << QStringList{"甲有限公司|100|"} << "";
    QTest::newRow("a deposit's own currency in brackets") << "deposits"
        << "银行名称,账号,币种,期末余额（原币）,期末余额（本位币）\n中国银行西湖支行,456351234567890,美元,\"10,000.00\",\"71,884.00\"\n"
        << QStringList{"中国银行西湖支行|456351234567890|美元|10000||"} << "（原币）";
    QTest::newRow("customer codes are no account codes") << "receivable"
        << "客户编码,客户名称,期末余额\n1,客户一有限公司,100\n10,客户十有限公司,1000\n2,客户二有限公司,200\n20,客户二十有限公司,2000\n"
        << QStringList{"客户一有限公司|100|", "客户十有限公司|1000|", "客户二有限公司|200|", "客户二十有限公司|2000|"} << "";
    // 112201 and 112202 begin with 1122, so row 2 is taken as their parent and skipped.
    QTest::newRow("account codes sorted as text are") << "receivable"
        << "科目编码,科目名称,期末余额\n1122,应收账款,300\n112201,甲有限公司,100\n112202,乙有限公司,200\n"
        << QStringList{"甲有限公司|100|", "乙有限公司|200|"} << "上级科目行";
    QTest::newRow("paths with a full-width hyphen, codes against the name") << "receivable"
        << "客户名称,期末余额\n应收账款－上海青浦物资有限公司,10\n112203上海虹口物资有限公司,20\n2024年度合作社,30\n"
        << QStringList{"上海青浦物资有限公司|10|", "上海虹口物资有限公司|20|", "2024年度合作社|30|"} << "";
    // 12,345.678 has a digit below a fen and is refused, while 5.5000 has only trailing zeros and
    // is kept as 5.5.
    QTest::newRow("less than a fen is refused") << "receivable"
        << "客户名称,期末余额\n甲有限公司,\"12,345.678\"\n乙有限公司,5.5000\n"
        << QStringList{"乙有限公司|5.5|"} << "有分以下的小数";
    // The original-currency amount, 10000, is stored rather than the yuan 71,884.00 or the rate.
    QTest::newRow("a deposit in dollars beside its yuan") << "deposits"
        << "银行名称,账号,币种,原币金额,汇率,期末余额\n中国银行西湖支行,456351234567890,美元,\"10,000.00\",7.1884,\"71,884.00\"\n"
        << QStringList{"中国银行西湖支行|456351234567890|美元|10000||"} << "金额取自D 列 原币金额（原币）";
    QTest::newRow("an apostrophe keeping a number as text, a rate in per cent") << "deposits"
        << "银行名称,账号,利率(%),期末余额\n工商银行西湖支行,'6222021202001234567,0.35,100\n"
        << QStringList{"工商银行西湖支行|6222021202001234567||100||"} << "";
    // Under a per-cent caption, 4.35 and 3.85％ become 4.35% and 3.85%, but 0.0435 is stored as
    // written and the report asks which was meant.
    QTest::newRow("rates under a per-cent caption") << "loans"
        << "贷款银行,借款合同号,期末余额,利率(%)\n甲银行,L1,100,4.35\n乙银行,L2,200,0.0435\n丙银行,L3,300,3.85％\n"
        << QStringList{"甲银行|L1|100|||4.35%", "乙银行|L2|200|||0.0435", "丙银行|L3|300|||3.85%"}
        << "请核对是 0.0435% 还是 4.35%";
    QTest::newRow("a total row with no amount checks nothing") << "deposits"
        << "银行名称,账号,币种,期末余额\n甲银行,1,人民币,100\n乙银行,2,美元,50\n合计,,,\n"
        << QStringList{"甲银行|1|人民币|100||", "乙银行|2|美元|50||"} << "未核对合计";
}

// The text is written as UTF-8 without a byte-order mark, unlike the BOM shape in the table above.
void TestRealLedgers::textLedgersOfEveryShape()
{
    QFETCH(QString, kind);
    QFETCH(QString, csv);
    QFETCH(QStringList, expected);
    QFETCH(QString, report);
    const QString set = fresh();
    const QString path = file("csv");
    QVERIFY(writeText(path, csv, "UTF-8"));
    const Outcome o = runCli({"import", set, "--kind", kind, path});
    QVERIFY2(o.exitCode == 0, qPrintable(o.err + o.out));
    if (!report.isEmpty())
        QVERIFY2(o.out.contains(report), qPrintable(QStringLiteral("missing “%1” in:\n%2").arg(report, o.out)));
    QCOMPARE(kind == "receivable" ? balancesIn(set) : kind == "deposits" ? depositsIn(set) : loansIn(set), expected);
    // Besides totals, a footer such as 制单： or an English Total must never become a counterparty.
    for (const QString &party : partiesIn(set))
        QVERIFY2(!party.contains(QStringLiteral("计")) && !party.contains(QStringLiteral("：")) && !party.contains("Total"), qPrintable(party));
}

void TestRealLedgers::aNameMergedDownNamesEachRow()
{
    const QString path = file("xlsx");
    // The merge covers A2:A3, so the second amount row has no name cell of its own and must take
    // the merged name; 100 + 200 then add up to the 300 that row 4 states.
    SheetSpec s{"往来", {{"客户名称", "期末余额"}, {"绍兴柯桥纺织有限公司", "n:100"}, {"", "n:200"}, {"合计", "n:300"}}, {{1, 0, 2, 0}}};
    QVERIFY(writeXlsx(path, {s}));
    const QString set = fresh();
    const Outcome o = runCli({"import", set, "--kind", "receivable", path});
    QVERIFY2(o.exitCode == 0, qPrintable(o.err));
    QVERIFY2(o.out.contains("导入合计与表内合计（第 4 行）相符"), qPrintable(o.out));
    QCOMPARE(balancesIn(set), QStringList{"绍兴柯桥纺织有限公司|300|"});
}

void TestRealLedgers::aRealChoiceIsNeverGuessed()
{
    // Two closing debit balances, in the original currency and in yuan.
    const QString path = file("csv");
    QVERIFY(writeText(path,
                      QStringLiteral("客户名称,期末余额,,\n,借方（原币）,借方（本位币）,贷方\n甲公司,100,700,\n乙公司,,,50\n"), "UTF-8"));
    const QString set = fresh();
    const Outcome stopped = runCli({"import", set, "--kind", "receivable", path});
    // Exit code 1 with the two candidate columns named in the error; the QCOMPARE after it shows
    // that nothing was stored.
    QCOMPARE(stopped.exitCode, 1);
    QVERIFY2(stopped.err.contains("“应收”有多列可选：B 列 期末余额·借方（原币）、C 列 期末余额·借方（本位币）"), qPrintable(stopped.err));
    QCOMPARE(balancesIn(set), QStringList{});

    // The same file again with column C chosen explicitly; 乙公司's 50 comes from the 贷方 column D,
    // which was never in doubt.
    const Outcome told = runCli({"import", set, "--kind", "receivable", path, "--map", "receivable=C"});
    QVERIFY2(told.exitCode == 0, qPrintable(told.err));
    QCOMPARE(balancesIn(set), (QStringList{"甲公司|700|", "乙公司||50"}));
}

void TestRealLedgers::anUpdateKeepsWhatTheFileDoesNotCarry()
{
    const QString set = fresh();
    // The row already holds a payable of 60000 and a note, which the file below cannot express.
    QVERIFY(runScript(set, "INSERT INTO Client (ClientID, ClientName, Type) VALUES (1, '上海华东机电有限公司', 0);"
                           "INSERT INTO ARAP (ClientID, ClientName, Money1, Moeny2, Note) VALUES (1, '上海华东机电有限公司', 10, 60000, '质保金');")
                .isEmpty());
    // A 余额 + 方向 list says the receivable only: the kept payable and note stay.
    const QString path = file("csv");
    QVERIFY(writeText(path, QStringLiteral("客户名称,期末余额,方向\n上海华东机电有限公司,\"400,000.00\",借\n"), "UTF-8"));
    const Outcome o = runCli({"import", set, "--kind", "receivable", path});
    QVERIFY2(o.exitCode == 0, qPrintable(o.err));
    // Only Money1 changes, from 10 to 400000; Moeny2 keeps 60000, because a balance-and-direction
    // file states just one side.
    QCOMPARE(balancesIn(set), QStringList{"上海华东机电有限公司|400000|60000"});
    auto db = Database::open(set, Database::OpenMode::ReadOnly);
    // Database::open is not checked here, because the set was just read successfully by
    // balancesIn.
    QCOMPARE(rows(**db, "SELECT Note FROM ARAP"), QStringList{"质保金"});
}

void TestRealLedgers::aRememberedMappingThatDoesNotFitIsNotUsed()
{
    const QString set = fresh();
    const QString first = file("csv");
    QVERIFY(writeText(first, QStringLiteral("对方单位,结欠金额\n甲公司,100\n"), "UTF-8"));
    // The explicit mapping is stored in the set, so a later import of the same set can reuse it.
    QVERIFY(runCli({"import", set, "--kind", "receivable", first, "--map", "receivable=B"}).exitCode == 0);
    // Next year's ledger shares the name column only.
    const QString second = file("csv");
    QVERIFY(writeText(second, QStringLiteral("对方单位,期初余额,期末余额,方向\n甲公司,100,250,借\n乙公司,0,40,贷\n"), "UTF-8"));
    // No --map: the importer must see that the stored column 结欠金额 is missing and propose columns
    // from the new header.
    const Outcome o = runCli({"import", set, "--kind", "receivable", second});
    QVERIFY2(o.exitCode == 0, qPrintable(o.err));
    QVERIFY2(o.out.contains("上次导入的列对应不适用于这个文件（找不到：结欠金额），已按表头重新推测"), qPrintable(o.out));
    QCOMPARE(balancesIn(set), (QStringList{"甲公司|250|", "乙公司||40"}));

    // A ledger with the kept columns and more: the kept mapping, and the new
    // columns as the header proposes them.
    const QString set2 = fresh();
    // A second set, so the mapping remembered by the first part of this test plays no part here.
    const QString a = file("csv");
    QVERIFY(writeText(a, QStringLiteral("客户名称,应收余额\n甲有限公司,100\n"), "UTF-8"));
    QVERIFY(runCli({"import", set2, "--kind", "receivable", a}).exitCode == 0);
    const QString b = file("csv");
    QVERIFY(writeText(b, QStringLiteral("客户名称,应收余额,应付余额,地址\n乙有限公司,,200,杭州市\n"), "UTF-8"));
    // The kept 应收 mapping still fits, and the report names the extra columns C and D as proposed
    // from the header.
    const Outcome more = runCli({"import", set2, "--kind", "receivable", b});
    QVERIFY2(more.exitCode == 0, qPrintable(more.err));
    QVERIFY2(more.out.contains("这个文件多出的列按表头推测：地址 ← D 列 地址、应付 ← C 列 应付余额"), qPrintable(more.out));
    QCOMPARE(balancesIn(set2), (QStringList{"甲有限公司|100|", "乙有限公司||200"}));
}

void TestRealLedgers::aWrongMapIsAUsageErrorAndNotRemembered()
{
    const QString set = fresh();
    const QString path = file("csv");
    QVERIFY(writeText(path, QStringLiteral("客户名称,应收余额\n甲公司,100\n"), "UTF-8"));
    // Q and ZZ name columns the two-column file lacks, 99 is not a column letter, and the last map
    // names fields the importer does not accept.
    for (const QString &map : {QStringLiteral("receivable=Q"), QStringLiteral("receivable=ZZ"), QStringLiteral("receivable=99"),
                               QStringLiteral("name=A,名称=B")}) {
        const Outcome o = runCli({"import", set, "--kind", "receivable", path, "--map", map});
        // Exit code 2, not the 1 used for an ambiguous column, marks a usage error in the command
        // line itself.
        QVERIFY2(o.exitCode == 2, qPrintable(map + ": " + o.err));
    }
    auto db = Database::open(set, Database::OpenMode::ReadOnly);
    // No ImportMapping table exists afterwards, which shows that none of the rejected maps was
    // stored, not even in a new table.
    QCOMPARE(rows(**db, "SELECT count(*) FROM sqlite_master WHERE name = 'ImportMapping'"), QStringList{"0"});
    QCOMPARE(balancesIn(set), QStringList{});
}

TAVO_TEST_MAIN(TestRealLedgers)
#include "tst_realledgers.moc"
