// tavohz-cli control as a user runs it: usage, exit codes, messages, and the
// control sheet in every output format.
#include "../data/AccountSetFixture.h"
#include "CliTestSupport.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace CliTestSupport;

// Runs the CLI as a separate process through runCli for each case and checks only what a user
// sees: the exit code, stdout, stderr and the files left in the temporary directory.
class TestControlCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The account set built once in initTestCase from the fixture's replies data; pdf and exports
    // both read it, and exports expects it to hold 5 letters sent and 2 replied.
    QString m_set;

    // Maps a bare file name into the temporary directory, so every output lands where
    // QTemporaryDir deletes it together with the test object.
    QString out(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        m_set = m_dir.filePath(QStringLiteral("replies.cfz"));
        // If the build fails, initTestCase fails, and QtTest then runs no other slot, so no case
        // runs against a missing set.
        QVERIFY(AccountSetFixture::build(m_set, {QStringLiteral("replies")}));
    }

    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Each row pairs arguments with a fragment of the expected stderr message; paths such as
        // a.cfz need not exist, because all of these are usage errors reported with exit 2.
        QTest::newRow("no account set") << QStringList{"control", "--kind", "bank", "--out", "x.pdf"} << "缺少帐套文件";
        QTest::newRow("no kind") << QStringList{"control", "a.cfz", "--out", "x.pdf"} << "缺少 --kind";
        QTest::newRow("wrong kind") << QStringList{"control", "a.cfz", "--kind", "loans", "--out", "x.pdf"}
                                    << "--kind 的取值“loans”无效";
        QTest::newRow("no out") << QStringList{"control", "a.cfz", "--kind", "bank"} << "缺少 --out";
        // The format is taken from the output's extension, so an unknown extension such as .docx
        // is a usage error rather than a run failure.
        QTest::newRow("unknown format") << QStringList{"control", "a.cfz", "--kind", "bank", "--out", "x.docx"}
                                        << "无法从文件名“x.docx”看出输出格式";
        QTest::newRow("unknown option") << QStringList{"control", "a.cfz", "--kind", "bank", "--out", "x.pdf", "--fast"}
                                        << "未知的选项“--fast”";
        QTest::newRow("two account sets") << QStringList{"control", "a.cfz", "b.cfz", "--kind", "bank", "--out", "x.pdf"}
                                          << "多余的参数“b.cfz”";
    }
    void wrongUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Outcome o = runCli(args);
        // Exit code 2 marks usage errors, where failures and successes below expect 1 and 0;
        // stderr must also repeat the control usage line, and stdout stays empty.
        QCOMPARE(o.exitCode, 2);
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        QVERIFY(o.err.contains(QStringLiteral("tavohz-cli control ACCOUNT.cfz")));
        QVERIFY(o.out.isEmpty());
    }

    void help()
    {
        const Outcome o = runCli({"control", "--help"});
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.out.contains(QStringLiteral("生成回函情况表")));
    }

    // Failures leave no file behind and say why.
    void failures_data()
    {
        QTest::addColumn<QString>("accountSet");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing account set") << "missing.cfz" << "bank" << "找不到帐套文件";
        // "empty" is a marker, not a file name: failures swaps it for a freshly built account set
        // with no fixture parts, so the sheet has no letters to list.
        QTest::newRow("no letters at all") << "empty" << "receivable" << "回函情况表是空的";
    }
    void failures()
    {
        QFETCH(QString, accountSet);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString path = m_dir.filePath(accountSet);
        // missing.cfz is only a path in the temporary directory that nothing ever creates.
        if (accountSet == QLatin1String("empty")) {
            path = m_dir.filePath(QStringLiteral("empty.cfz"));
            QVERIFY(AccountSetFixture::build(path));
        }
        const QString target = out(QStringLiteral("failed.pdf"));
        const Outcome o = runCli({"control", path, "--kind", kind, "--out", target});
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        // Both rows share failed.pdf and neither may create it, so finding it would mean a failing
        // run still wrote output.
        QVERIFY(!QFileInfo::exists(target));
    }

    // The PDF: one A3 landscape page per kind, the lines and the summary readable.
    void pdf_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        // The rate by count works out as 2 replies out of 5 letters sent, which gives 40.00%.
        QTest::newRow("receivable") << "receivable"
                                    << QStringList{"往来函证回函情况表", "测试被审计公司", "被询证单位", "A公司",
                                                   "回函不符", "在途货款200元", "已删除公司", "已取消发函",
                                                   "回函率：按笔数 40.00%，按金额 64.95%",
                                                   "未回函且未执行替代程序：2 封（0003、0005）"};
        QTest::newRow("bank") << "bank"
                              << QStringList{"银行回函情况表", "银行名称", "0001", "戊银行", "500,987.50",
                                             "987.50", "差异合计：存款 0.00，借款 987.50（回函不符 1 封）"};
    }
    void pdf()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        const QString target = out(kind + QStringLiteral(".pdf"));
        const Outcome o = runCli({"control", m_set, "--kind", kind, "--out", target});
        QVERIFY2(o.exitCode == 0, qPrintable(o.err));
        QVERIFY2(o.out.startsWith(QStringLiteral("已生成")), qPrintable(o.out));
        QVERIFY(o.out.contains(QStringLiteral("共 1 页")));
        // The page count read back from the file must agree with the count reported on stdout.
        QCOMPARE(pdfInfo(target, QStringLiteral("Pages")), QStringLiteral("1"));
        // A3 landscape: 1191 x 842 points.
        const QString size = pdfInfo(target, QStringLiteral("Page size"));
        QVERIFY2(size.startsWith(QStringLiteral("1191 x 842")) && size.contains(QStringLiteral("(A3)")), qPrintable(size));
        const QString text = pdfText(target, 0, true);
        for (const QString &e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + "\n" + text));
    }

    // The exports: the same table and summary, by the output's extension.
    void exports_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("text") << "control.txt";
        QTest::newRow("html") << "control.html";
        // An upper-case .HTM must still be recognised, so the extension has to be matched without
        // regard to case.
        QTest::newRow("htm") << "control.HTM";
        QTest::newRow("xml") << "control.xml";
        QTest::newRow("excel") << "control.xlsx";
    }
    void exports()
    {
        QFETCH(QString, file);
        const QString target = out(file);
        const Outcome o = runCli({"control", m_set, "--kind", "receivable", "--out", target});
        QVERIFY2(o.exitCode == 0, qPrintable(o.err));
        // For the receivable sheet, stdout reports 5 sent and 2 replied, the same counts behind
        // the PDF's 40.00% rate.
        QVERIFY2(o.out.startsWith(QStringLiteral("已导出往来函证回函情况表（发函 5 封，回函 2 封）")), qPrintable(o.out));
        QString text;
        // An xlsx is a zip archive, so the first worksheet's XML entry is unpacked and searched;
        // the check passes only if the strings are written into that entry itself.
        if (file.endsWith(QStringLiteral(".xlsx")))
            text = unzipEntry(target, QStringLiteral("xl/worksheets/sheet1.xml"));
        else
            text = AccountSetFixture::readText(target);
        for (const QString &e : {QStringLiteral("往来函证回函情况表"), QStringLiteral("回函确认应收款"),
                                 QStringLiteral("在途货款200元"), QStringLiteral("发函 5 封，回函 2 封")})
            QVERIFY2(text.contains(e), qPrintable(e));
    }

    // The demo engagement, as shipped.
    void demo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("receivable") << "receivable";
        QTest::newRow("bank") << "bank";
    }
    void demo()
    {
        QFETCH(QString, kind);
        const QString target = out(QStringLiteral("demo-") + kind + QStringLiteral(".pdf"));
        // The demo file is located through the TAVO_PROGRAM_DIR build-time path, so this case
        // needs the demo file to be present there.
        const Outcome o = runCli({"control", QString::fromUtf8(TAVO_PROGRAM_DIR) + QStringLiteral("/demo.cfz"),
                                  "--kind", kind, "--out", target});
        QVERIFY2(o.exitCode == 0, qPrintable(o.err));
        QVERIFY(pdfText(target, 0, true).contains(QStringLiteral("示范市江南机械制造有限公司")));
    }
};

TAVO_TEST_MAIN(TestControlCli)
#include "tst_controlcli.moc"
