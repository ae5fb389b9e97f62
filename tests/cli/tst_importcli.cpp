// tavohz-cli import as a user runs it: a ledger saved by Chinese Excel goes
// into an account set, a second run updates what the first added, a dry run
// and every failure leave the file as it was.
#include "../data/AccountSetFixture.h"
#include "CliTestSupport.h"
#include "data/AccountSetLock.h"
#include "TestSupport.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace CliTestSupport;
using namespace AccountSetFixture;

// Each case imports into its own account set made by freshAccountSet, so one case's import never
// changes the data another case reads.
class TestImportCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // freshAccountSet and gbCsv both use this counter with pre-increment, so every file made
    // during one run gets a distinct name: set1.cfz, ledger2.csv, set3.cfz and so on.
    int m_counter = 0;

    QString freshAccountSet()
    {
        const QString path = m_dir.filePath(QStringLiteral("set%1.cfz").arg(++m_counter));
        // Returns an empty path when the fixture cannot be built, instead of a path to a set that
        // was never made.
        return build(path, {QStringLiteral("balances")}) ? path : QString();
    }

    // What the account set holds, read back with SQLite.
    static QStringList balances(const QString &path)
    {
        auto db = Database::open(path, Database::OpenMode::ReadOnly);
        // When the open fails, the error text becomes the single result row, so a QCOMPARE against
        // the expected rows fails and shows the reason.
        if (!db)
            return {db.errorText()};
        // Rows are ordered by ARAPID so the comparison does not depend on the order in which
        // SQLite happens to scan them.
        return rows(**db, "SELECT c.ClientName, c.Address, a.Money1, a.Moeny2 FROM ARAP a JOIN Client c USING (ClientID) "
                          "ORDER BY a.ARAPID");
    }

    QString gbCsv(const QString &text)
    {
        const QString path = m_dir.filePath(QStringLiteral("ledger%1.csv").arg(++m_counter));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // The ledger bytes are GB18030 rather than UTF-8, so names and headers only match if the
        // importer decodes them as such.
        QStringEncoder gb("GB18030");
        // The write result is not checked; a short write would only show up later as a wrong
        // import.
        f.write(gb.encode(text));
        return path;
    }

private slots:
    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << QStringList{"import"} << "缺少帐套文件";
        QTest::newRow("no ledger") << QStringList{"import", "a.cfz", "--kind", "receivable"} << "缺少要导入的明细表文件";
        QTest::newRow("no kind") << QStringList{"import", "a.cfz", "b.csv"} << "缺少 --kind";
        QTest::newRow("bank is no import kind") << QStringList{"import", "a.cfz", "b.csv", "--kind", "bank"}
                                                << "--kind 的取值“bank”无效";
        // --sheet counts from 1, so 0 is a usage error; --kind=loans also shows that the equals
        // form of an option is accepted alongside --kind loans.
        QTest::newRow("sheet zero") << QStringList{"import", "a.cfz", "b.csv", "--kind=loans", "--sheet", "0"}
                                    << "--sheet 的取值“0”无效";
        QTest::newRow("unknown option") << QStringList{"import", "a.cfz", "b.csv", "--kind=loans", "--force"}
                                        << "未知的选项“--force”";
        QTest::newRow("three files") << QStringList{"import", "a.cfz", "b.csv", "c.csv", "--kind=loans"} << "多余的参数“c.csv”";
    }

    void wrongUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Outcome o = runCli(args);
        QCOMPARE(o.exitCode, 2);
        // Unlike the control test, the message here must open stderr, ahead of the usage line.
        QVERIFY2(o.err.startsWith(message), qPrintable(o.err));
        QVERIFY(o.err.contains("tavohz-cli import ACCOUNT.cfz --kind receivable|deposits|loans FILE"));
    }

    void importsThenUpdatesAGb18030Ledger()
    {
        const QString set = freshAccountSet();
        // Row 1 is a title, row 2 the header, rows 3 and 4 are data with a quoted thousands
        // separator, and row 5 is a total: 1,200.00 debit minus 300 credit gives the 900.00 that
        // row states, which is why the totals are reported as agreeing.
        const QString csv = gbCsv(QStringLiteral("往来明细\r\n客户名称,地址,期末余额,方向\r\n"
                                                 "北方公司,北京路9号,\"1,200.00\",借\r\n"
                                                 "南方（上海）公司,上海路1号,300,贷\r\n"
                                                 "合计,,900.00,借\r\n"));
        const Outcome first = runCli({"import", set, "--kind", "receivable", csv});
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QVERIFY2(first.out.startsWith("工作表“ledger"), qPrintable(first.out));
        QVERIFY2(first.out.contains("表头在第 2 行。\n"), qPrintable(first.out));
        QVERIFY2(first.out.contains("  名称 ← A 列 客户名称\n"), qPrintable(first.out));
        // The first data row matches a counterparty already in the fixture and is updated, the
        // second is new (one new counterparty), and the total row is skipped.
        QVERIFY2(first.out.contains("新增 1 行（新往来户 1 个），更新 1 行，跳过 1 行。"), qPrintable(first.out));
        QVERIFY2(first.out.contains("导入合计与表内合计（第 5 行）相符。"), qPrintable(first.out));
        QVERIFY2(first.out.contains("第 5 行 合计：跳过，合计行"), qPrintable(first.out));
        // The kept balance of 北方公司 is updated (the direction puts it on the
        // receivable side; the ledger says nothing of its payable side, which
        // keeps what it had), not doubled.
        QCOMPARE(balances(set), (QStringList{"Alpha Ltd|Alpha Road 1|100|", "北方公司|北京路9号|1200|12000.5", "东方公司||5|5",
                                             "南方（上海）公司|上海路1号||300"}));

        // The same ledger again, spelled in half-width brackets: nothing new.
        const QString again = gbCsv(QStringLiteral("往来明细\r\n客户名称,地址,期末余额,方向\r\n"
                                                   "北方公司,北京路9号,\"1,250.00\",借\r\n"
                                                   "南方(上海)公司,上海路1号,300,贷\r\n"));
        // The second run uses the --kind=receivable spelling, and stdout must say it reuses the
        // column mapping of the previous import.
        const Outcome second = runCli({"import", set, "--kind=receivable", again});
        QVERIFY2(second.exitCode == 0, qPrintable(second.err));
        QVERIFY2(second.out.contains("，沿用上次导入的对应"), qPrintable(second.out));
        // Both rows match existing counterparties, the full-width and half-width bracket spellings
        // counting as one name, so 1,250.00 replaces 1,200 instead of adding a row; count(*)
        // staying at 5 confirms it.
        QVERIFY2(second.out.contains("新增 0 行（新往来户 0 个），更新 2 行，跳过 0 行。"), qPrintable(second.out));
        QCOMPARE(rows(**Database::open(set, Database::OpenMode::ReadOnly), "SELECT count(*), sum(Money1) FROM ARAP"),
                 QStringList{"5|1362"});
    }

    void mapsSheetsRowsAndColumnsAsTold()
    {
        const QString set = freshAccountSet();
        const QString xlsx = m_dir.filePath("book.xlsx");
        // Builds the workbook with libxlsxwriter: an empty cover sheet first, then the data sheet;
        // rows and columns are zero-based, so index 1 is spreadsheet row 2 and index 2 is row 3.
        lxw_workbook *wb = workbook_new(QFile::encodeName(xlsx).constData());
        workbook_add_worksheet(wb, "封面");
        lxw_worksheet *ws = workbook_add_worksheet(wb, "银行");
        const char *header[] = {"对方", "号码", "钱"};
        for (int c = 0; c < 3; ++c)
            worksheet_write_string(ws, 1, lxw_col_t(c), header[c], nullptr);
        worksheet_write_string(ws, 2, 0, "新银行", nullptr);
        worksheet_write_string(ws, 2, 1, "6222 0001", nullptr);
        worksheet_write_number(ws, 2, 2, 88.5, nullptr);
        // workbook_close writes the file, and its status must be LXW_NO_ERROR before the CLI reads
        // the file.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        // --sheet 2 picks the second worksheet, and --header-row 2 picks the row written at index
        // 1; --map names a column three ways: by header text, by letter (B) and by 1-based number
        // (3, the amount column).
        const Outcome o = runCli({"import", set, "--kind", "deposits", xlsx, "--sheet", "2", "--header-row", "2", "--map",
                                  "bank=对方,account=B,余额=3"});
        QVERIFY2(o.exitCode == 0, qPrintable(o.err));
        QVERIFY2(o.out.contains("新增 1 行（新银行 1 个）"), qPrintable(o.out));
        // The account number keeps its inner space as text, and 88.5 comes back unchanged as the
        // saving's Money.
        QCOMPARE(rows(**Database::open(set, Database::OpenMode::ReadOnly),
                      "SELECT s.BankName, s.BankAccount, s.Money, c.Type FROM BankSaving s JOIN Client c ON c.ClientID = s.BankID"),
                 QStringList{"新银行|6222 0001|88.5|1"});
    }

    void failuresLeaveTheAccountSetAsItWas_data()
    {
        QTest::addColumn<QString>("ledger");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("exitCode");
        // An empty message marks the dry-run row, which must succeed; the other rows give the
        // expected stderr fragment and exit code, with 2 only for the bad --map, which is a usage
        // error.
        QTest::newRow("dry run") << "名称,应收\n新公司,1\n" << QStringList{"--dry-run"} << "" << 0;
        QTest::newRow("no name column") << "甲,应收\n新公司,1\n" << QStringList{} << "请为“名称”选择一列" << 1;
        QTest::newRow("no amount column") << "名称,地址\n新公司,路\n" << QStringList{} << "没有金额列" << 1;
        QTest::newRow("wrong map") << "名称,应收\n新公司,1\n" << QStringList{"--map", "名称=Z9"} << "找不到列“Z9”" << 2;
        // A CSV has one sheet, so asking for sheet 2 is a run failure with exit 1, not a usage
        // error.
        QTest::newRow("sheet beyond") << "名称,应收\n新公司,1\n" << QStringList{"--sheet", "2"} << "只有 1 个工作表" << 1;
        // An empty ledger means no CSV is written and the path absent.csv is passed instead, so
        // the failure comes from an unreadable input.
        QTest::newRow("missing file") << "" << QStringList{} << "无法读取" << 1;
    }

    void failuresLeaveTheAccountSetAsItWas()
    {
        QFETCH(QString, ledger);
        QFETCH(QStringList, extra);
        QFETCH(QString, message);
        QFETCH(int, exitCode);
        const QString set = freshAccountSet();
        const QStringList before = balances(set);
        // The raw bytes are kept as well as the rows, because the dry run must leave the file
        // unchanged byte for byte, which a row comparison alone cannot show.
        const QByteArray bytesBefore = [&set] {
            QFile f(set);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const QString file = ledger.isEmpty() ? m_dir.filePath("absent.csv") : gbCsv(ledger);
        const Outcome o = runCli(QStringList{"import", set, "--kind", "receivable", file} + extra);
        if (message.isEmpty()) {
            QCOMPARE(o.exitCode, 0);
            QVERIFY2(o.out.contains("试导入，帐套未改动：新增 1 行"), qPrintable(o.out));
            // Not a byte of the file changed, not even SQLite's count of changes.
            QFile after(set);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QVERIFY(after.readAll() == bytesBefore);
        } else {
            QCOMPARE(o.exitCode, exitCode);
            QVERIFY2(o.err.contains(message), qPrintable(o.err));
        }
        // Every row, the dry run included, must read back the same balances as before the run.
        QCOMPARE(balances(set), before);
    }

    void refusesAnAccountSetTheProgramHasOpen()
    {
        const QString set = freshAccountSet();
        AccountSetLock lock;
        // Holds the account set's lock while the CLI runs; the CLI must then refuse with exit 1
        // and some message on stderr, whatever its wording.
        QVERIFY(lock.acquire(set));
        const QStringList before = balances(set);
        const Outcome o = runCli({"import", set, "--kind", "receivable", gbCsv("名称,应收\n新公司,1\n")});
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(!o.err.trimmed().isEmpty(), "no message");
        lock.release();
        QCOMPARE(balances(set), before);
    }
};

TAVO_TEST_MAIN(TestImportCli)
#include "tst_importcli.moc"
