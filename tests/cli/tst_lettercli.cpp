// tavohz-cli as a user runs it: usage, exit codes, messages, output files.
#include "../letters/LetterTestSupport.h"
#include "CliTestSupport.h"
#include "grid/SheetFile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace CliTestSupport;
using namespace LetterTestSupport;

namespace {

// Path of the demo account set in the program directory, built from the TAVO_PROGRAM_DIR
// compile-time string.
QString demo()
{
    return QString::fromUtf8(TAVO_PROGRAM_DIR) + QStringLiteral("/demo.cfz");
}

} // namespace

// Covers the letters and envelopes commands and the general command line: usage errors, run
// failures, and the PDF and export output for the demo data.
class TestLetterCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString d = demo();
        // With no arguments at all, the first complaint is the missing command.
        QTest::newRow("nothing") << QStringList{} << "缺少命令";
        QTest::newRow("unknown command") << QStringList{"print", d} << "未知的命令“print”";
        QTest::newRow("no account set") << QStringList{"letters", "--kind", "bank", "--out", "x.pdf"} << "缺少帐套文件";
        QTest::newRow("no kind") << QStringList{"letters", d, "--out", "x.pdf"} << "缺少 --kind";
        QTest::newRow("unknown kind") << QStringList{"letters", d, "--kind", "loans", "--out", "x.pdf"}
                                      << "--kind 的取值“loans”无效";
        QTest::newRow("no output") << QStringList{"envelopes", d, "--kind", "bank"} << "缺少 --out";
        // --kind as the last argument has no value to take, while --kind= gives an explicit empty
        // value; both are usage errors with different messages.
        QTest::newRow("option without value") << QStringList{"letters", d, "--out", "x.pdf", "--kind"}
                                              << "选项 --kind 缺少取值";
        QTest::newRow("empty value") << QStringList{"letters", d, "--kind=", "--out", "x.pdf"} << "不能为空";
        QTest::newRow("option twice") << QStringList{"letters", d, "--kind", "bank", "--kind", "bank", "--out", "x.pdf"}
                                      << "只能给出一次";
        QTest::newRow("unknown option") << QStringList{"letters", d, "--kind", "bank", "--out", "x.pdf", "--fast"}
                                        << "未知的选项“--fast”";
        QTest::newRow("two account sets") << QStringList{"letters", d, d, "--kind", "bank", "--out", "x.pdf"}
                                          << "多余的参数";
        // .doc is refused by its extension while the arguments are checked, so this case gets exit
        // 2, where the failures rows expect 1.
        QTest::newRow("unknown output format") << QStringList{"letters", d, "--kind", "bank", "--out", "x.doc"}
                                               << "--out 的扩展名须为";
    }

    void wrongUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Outcome o = runCli(args);
        QCOMPARE(o.exitCode, 2);
        // Only the first line of stderr is matched, so the specific message must come before the
        // usage text.
        QVERIFY2(o.err.section(u'\n', 0, 0).contains(message), qPrintable(o.err));
        QVERIFY(o.err.contains(QStringLiteral("用法：")));
        QVERIFY(o.err.contains(QStringLiteral("tavohz-cli letters   ACCOUNT.cfz --kind receivable|bank")));
        QVERIFY(o.out.isEmpty());
        // x.pdf is a relative path, so this checks the working directory: a usage error must not
        // create the output.
        QVERIFY(!QFile::exists(QStringLiteral("x.pdf")));
    }

    void help()
    {
        const Outcome o = runCli({"--help"});
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.out.contains(QStringLiteral("用法：")));
        // --help alone prints the usage to stdout with exit 0 and leaves stderr empty, unlike the
        // usage errors, which write to stderr.
        QVERIFY(o.err.isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Every failure row writes to this one path; failures removes it before each run, so
        // finding it afterwards means that run created it.
        const QString out = m_dir.filePath(QStringLiteral("out.pdf"));
        const QString text = m_dir.filePath(QStringLiteral("plain.cfz"));
        {
            QFile f(text);
            f.open(QIODevice::WriteOnly);
            // A file of plain text, used both as an input that is not an account set and as a
            // template that is not a sheet.
            f.write("这不是帐套");
        }
        // broken.cfz has the engagement and banks data, but its BankLoan table lacks the
        // LoadCondition column; empty.cfz has only the engagement, so nothing is ticked for
        // letters or envelopes.
        auto broken = openAccountSet(m_dir.filePath(QStringLiteral("broken.cfz")), {"engagement", "banks"},
                                     "ALTER TABLE BankLoan DROP COLUMN LoadCondition;");
        // reset drops each returned object at once, before any CLI process reads these files.
        broken.reset();
        auto empty = openAccountSet(m_dir.filePath(QStringLiteral("empty.cfz")), {"engagement"});
        empty.reset();

        // Hostile and damaged account sets: refused before anything is made.
        const QString generated = m_dir.filePath(QStringLiteral("generated.cfz"));
        // QFile::copy does not overwrite an existing file, and these fixtures may remain from an
        // earlier pass, so each target is removed first.
        QFile::remove(generated);
        QVERIFY(AccountSetFixture::build(generated, {}));
        // Adds a virtual generated column whose value is a 900,000,000-character string; the CLI
        // must reject the set as holding content an account set would not have, before any output
        // is made.
        QVERIFY(AccountSetFixture::runScript(generated, QStringLiteral(
                    "ALTER TABLE ARAP ADD COLUMN big TEXT GENERATED ALWAYS AS (printf('%.*c', 900000000, 'x')) VIRTUAL;"))
                    .isEmpty());
        const QString damaged = m_dir.filePath(QStringLiteral("damaged.cfz"));
        QFile::remove(damaged);
        QVERIFY(QFile::copy(demo(), damaged));
        // Makes the copy writable by its owner, so the ReadWrite open below can succeed whatever
        // permissions the copy came with.
        QFile::setPermissions(damaged, QFile::ReadOwner | QFile::WriteOwner);
        {
            QFile f(damaged);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Cuts the file to 99 % of its size, rounded down to a multiple of 4096 bytes by
            // integer division; for 1,000,000 bytes, 1,000,000 × 99 / 100 = 990,000, then 990,000
            // / 4096 = 241, and 241 × 4096 = 987,136.
            QVERIFY(f.resize(f.size() * 99 / 100 / 4096 * 4096));
        }
        // A template whose every cell carries 15,000 characters, for 6,010 letters.
        const QString many = m_dir.filePath(QStringLiteral("many.cfz"));
        QFile::remove(many);
        // An account set with tickedBalances(6010) as its script, released at once.
        openAccountSet(many, {}, tickedBalances(6010)).reset();
        const QString bulky = m_dir.filePath(QStringLiteral("bulky.ss6"));
        {
            Sheet letters(16, 10);
            // 16 × 10 = 160 cells of about 15,000 characters each comes to 2.4 million characters
            // per letter, or about 14.4 billion over 6,010 letters; for this, the run must stop
            // with a message.
            const QString filler(15000, u'文');
            for (int r = 1; r <= 10; ++r)
                for (int c = 1; c <= 16; ++c)
                    letters.setCellText(c, r, QStringLiteral("{客户名称}") + filler);
            QVERIFY(SheetFile::save(letters, bulky));
        }
        QTest::newRow("template too large for the run")
            << QStringList{"letters", many, "--kind", "receivable", "--out", out, "--template", bulky} << "已停止";
        QTest::newRow("generated column of 900 MB")
            << QStringList{"letters", generated, "--kind", "receivable", "--out", out} << "帐套不会有的内容";
        // This row runs the truncated file through the control command, and the message must call
        // the set damaged.
        QTest::newRow("cut at 99 %") << QStringList{"control", damaged, "--kind", "bank", "--out", out} << "已损坏";
        QTest::newRow("no such account set")
            << QStringList{"letters", m_dir.filePath("none.cfz"), "--kind", "bank", "--out", out} << "找不到帐套文件";
        QTest::newRow("not an account set") << QStringList{"letters", text, "--kind", "receivable", "--out", out}
                                            << "不是帐套";
        QTest::newRow("template missing")
            << QStringList{"letters", demo(), "--kind", "bank", "--out", out, "--template", m_dir.filePath("no.ss6")}
            << "无法读取模版";
        QTest::newRow("template is no sheet")
            << QStringList{"envelopes", demo(), "--kind", "bank", "--out", out, "--template", text} << "无法读取模版";
        QTest::newRow("field missing from the account set")
            << QStringList{"letters", m_dir.filePath("broken.cfz"), "--kind", "bank", "--out", out}
            << "找不到字段 'LoadCondition'";
        QTest::newRow("nothing ticked") << QStringList{"letters", m_dir.filePath("empty.cfz"), "--kind", "receivable",
                                                       "--out", out}
                                        << "没有要生成的询证函";
        QTest::newRow("no bank") << QStringList{"envelopes", m_dir.filePath("empty.cfz"), "--kind", "bank", "--out", out}
                                 << "没有要生成的信封";
        // The output pointed at the temporary directory itself, and in the next row at the input
        // account set, must be refused rather than written.
        QTest::newRow("output is a folder")
            << QStringList{"letters", demo(), "--kind", "bank", "--out", m_dir.path()} << "是一个文件夹";
        QTest::newRow("output is the account set")
            << QStringList{"letters", m_dir.filePath("empty.cfz"), "--kind", "bank", "--out", m_dir.filePath("empty.cfz")}
            << "不能是输入文件本身";
    }

    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString out = m_dir.filePath(QStringLiteral("out.pdf"));
        QFile::remove(out);
        // empty.cfz is the input of several rows, one of which also names it as the output; its
        // bytes must be the same before and after every run.
        const QByteArray before = AccountSetFixture::fileBytes(m_dir.filePath(QStringLiteral("empty.cfz")));
        const Outcome o = runCli(args);
        QCOMPARE(o.exitCode, 1);
        QVERIFY(!o.err.trimmed().isEmpty());
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        // Run failures must not print the usage text, which belongs to exit code 2.
        QVERIFY(!o.err.contains(QStringLiteral("用法：")));
        QVERIFY(!QFile::exists(out));
        // Inputs are read only.
        QCOMPARE(AccountSetFixture::fileBytes(m_dir.filePath(QStringLiteral("empty.cfz"))), before);
    }

    void demoCounterpartyLetters()
    {
        // One letter per page, in letter-number order, names and amounts as the letters print them.
        const QString out = m_dir.filePath(QStringLiteral("往来询证函.pdf"));
        const Outcome o = runCli({"letters", demo(), "--kind", "receivable", "--out", out});
        QCOMPARE(o.exitCode, 0);
        QVERIFY2(o.err.isEmpty(), qPrintable(o.err));
        // 10 letters, one per page, so page n carries letter number n padded to four digits: page
        // 4 shows 0004.
        QVERIFY(o.out.contains(QStringLiteral("已生成 10 封询证函")));
        QCOMPARE(pdfPages(out), 10);
        const QStringList names{"东海精密铸造有限公司", "临川涂料化工有限公司", "北辰钢材贸易有限公司",
                                "华岳电气设备有限公司", "恒通液压件有限公司", "新岸电子科技有限公司",
                                "星原工业自动化有限公司", "远帆物流有限公司", "金穗五金制品厂", "青禾包装材料有限公司"};
        for (int page = 1; page <= 10; ++page) {
            const QString text = pdfText(out, page);
            QVERIFY2(text.contains(QStringLiteral("企业询证函")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("编号：%1").arg(page, 4, 10, QLatin1Char('0'))));
            QVERIFY2(text.contains(names[page - 1]), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("衡信会计师事务所（示范）")));
            QVERIFY(text.contains(QStringLiteral("2025年12月31日")));
            // No placeholder in braces may be left unreplaced on any page.
            QVERIFY(!text.contains(u'{'));
        }
        QVERIFY(pdfText(out, 1).contains(QStringLiteral("1,285,600.00")));
        const QString fourth = pdfText(out, 4);
        QVERIFY(fourth.contains(QStringLiteral("452,000.00")));
        QVERIFY(fourth.contains(QStringLiteral("12,000.50")));
        // A receivable of zero prints as 0.00 on its own.
        static const QRegularExpression zero(QStringLiteral("(^|\\s)0\\.00(\\s|$)"));
        QVERIFY(zero.match(pdfText(out, 9)).hasMatch());
        QVERIFY(!zero.match(pdfText(out, 1)).hasMatch());
    }

    // The standard form: two pages a letter, every item listed or struck
    // through; the form the bank fills in: one page, deposits and loans only.
    void demoBankLetters()
    {
        const QString out = m_dir.filePath(QStringLiteral("bank.pdf"));
        // Uses the --kind=bank and --out=path forms of the options.
        const Outcome o = runCli({"letters", demo(), "--kind=bank", "--out=" + out});
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(pdfPages(out), 6);
        // Letter k spans pages 2k−1 and 2k, so letter 2 is pages 3 and 4, and the 6 pages hold 3
        // letters.
        const auto letter = [&](int k) { return pdfText(out, 2 * k - 1) + pdfText(out, 2 * k); };
        const QString first = letter(1);
        QVERIFY(first.contains(QStringLiteral("银行询证函")));
        QVERIFY(first.contains(QStringLiteral("编号：0001")));
        QVERIFY(first.contains(QStringLiteral("示范银行示范市分行营业部")));
        QVERIFY(first.contains(QStringLiteral("3,568,420.16")));
        QVERIFY(first.contains(QStringLiteral("6200 0001 0000 2001")));
        QVERIFY(first.contains(QStringLiteral("5,000,000.00"))); // loans read as deposits do
        QVERIFY(first.contains(QStringLiteral("6200 0001 0000 3001"))); // item 3, a closed account
        QVERIFY(first.contains(QStringLiteral("hanzheng@hengxin-demo.example")));
        const QString second = letter(2);
        QVERIFY(second.contains(QStringLiteral("编号：0002")));
        QVERIFY(second.contains(QStringLiteral("987.50")));
        QVERIFY(second.contains(QStringLiteral("稳盈90天理财"))); // item 13
        const QString third = letter(3);
        QVERIFY(third.contains(QStringLiteral("编号：0003")));
        QVERIFY(third.contains(QStringLiteral("JN-LN-2025-033")));
        QVERIFY(third.contains(QStringLiteral("JNBZ-2025-011"))); // item 6 (1)
        const QString all = pdfText(out);
        QVERIFY(!all.contains(u'{'));
        QVERIFY(!all.contains(QStringLiteral("第3项")));

        const QString bankFills = m_dir.filePath(QStringLiteral("bank2.pdf"));
        // The second bank form lies beside the demo file; with it, each of the 3 letters fits on
        // one page, so page n is letter n.
        const QString form2 = QFileInfo(demo()).dir().filePath(QStringLiteral("template_bletter2.ss6"));
        QCOMPARE(runCli({"letters", demo(), "--kind=bank", "--template=" + form2, "--out=" + bankFills}).exitCode, 0);
        QCOMPARE(pdfPages(bankFills), 3);
        QVERIFY(pdfText(bankFills, 2).contains(QStringLiteral("无贷款")));
        QVERIFY(pdfText(bankFills, 3).contains(QStringLiteral("无存款")));
        QVERIFY(pdfText(bankFills, 1).contains(QStringLiteral("5,000,000.00")));
        QVERIFY(!pdfText(bankFills).contains(u'{'));
    }

    void demoEnvelopes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("firstPage");
        QTest::newRow("counterparties: three to a page")
            << "receivable" << 4
            << QStringList{"东海精密铸造有限公司", "临川涂料化工有限公司", "北辰钢材贸易有限公司", "函证编号：0003"};
        // All 3 banks fit on a single page.
        QTest::newRow("banks") << "bank" << 1
                               << QStringList{"示范银行示范市分行营业部", "示范商业银行高新支行",
                                              "示范农村商业银行江南支行", "函证编号：0003", "朱主任"};
    }

    void demoEnvelopes()
    {
        QFETCH(QString, kind);
        QFETCH(int, pages);
        QFETCH(QStringList, firstPage);
        const QString out = m_dir.filePath(QStringLiteral("envelopes-%1.pdf").arg(kind));
        const Outcome o = runCli({"envelopes", demo(), "--kind", kind, "--out", out});
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(pdfPages(out), pages);
        const QString text = pdfText(out, 1);
        for (const QString &t : firstPage)
            QVERIFY2(text.contains(t), qPrintable(t + "\n" + text));
        // When there are several pages, the first must stop after three envelopes, so a later
        // counterparty's name must not appear on it.
        if (pages > 1)
            QVERIFY(!text.contains(QStringLiteral("恒通液压件有限公司")));
    }

    void demoLettersInEveryExportFormat_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("start"); // the first bytes of a good file
        QTest::newRow("excel") << "xlsx" << QByteArray("PK");
        QTest::newRow("html") << "html" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("xml") << "xml" << QByteArray("<?xml");
        // The text export must begin with the UTF-8 byte order mark, just as the xlsx must begin
        // with the zip signature PK.
        QTest::newRow("text") << "txt" << QByteArray("\xEF\xBB\xBF");
    }

    void demoLettersInEveryExportFormat()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, start);
        const QString out = m_dir.filePath(QStringLiteral("letters.") + suffix);
        const Outcome o = runCli({"letters", demo(), "--kind", "receivable", "--out", out});
        QCOMPARE(o.exitCode, 0);
        QVERIFY2(!o.out.contains(QStringLiteral("页")), qPrintable(o.out)); // pages belong to PDF only
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY2(bytes.startsWith(start), bytes.left(40).constData());
        // Only the text formats are decoded and searched; the xlsx is compressed, so for it only
        // the signature is checked.
        if (suffix != QLatin1String("xlsx")) {
            const QString text = QString::fromUtf8(bytes);
            QVERIFY(text.contains(QStringLiteral("企业询证函")));
            QVERIFY(text.contains(QStringLiteral("0001")));
        }
    }

    void ownTemplate()
    {
        // A 3-by-2 template with two placeholders; with the demo's 3 banks it gives one page per
        // letter, so page 2 carries the second bank and the number 0002.
        Sheet t(3, 2);
        t.setCellText(1, 1, QStringLiteral("致{客户名称}"));
        t.setCellText(1, 2, QStringLiteral("编号{发函编号}"));
        const QString path = m_dir.filePath(QStringLiteral("own.ss6"));
        QVERIFY(SheetFile::save(t, path));
        const QString out = m_dir.filePath(QStringLiteral("own.pdf"));
        const Outcome o = runCli({"letters", demo(), "--kind", "bank", "--out", out, "--template", path});
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(pdfPages(out), 3);
        QVERIFY(pdfText(out, 2).contains(QStringLiteral("致示范商业银行高新支行")));
        QVERIFY(pdfText(out, 2).contains(QStringLiteral("编号0002")));
    }

    void failureLeavesAnEarlierOutputAsItWas()
    {
        const QString out = m_dir.filePath(QStringLiteral("kept.pdf"));
        {
            QFile f(out);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        auto empty = openAccountSet(m_dir.filePath(QStringLiteral("none-ticked.cfz")), {"engagement"});
        empty.reset();
        // Nothing is ticked in this set, so the run fails, and the earlier file must still hold
        // exactly its 7 bytes: a failed run neither truncates nor replaces an existing output.
        const Outcome o = runCli({"letters", m_dir.filePath("none-ticked.cfz"), "--kind", "receivable", "--out", out});
        QCOMPARE(o.exitCode, 1);
        QCOMPARE(AccountSetFixture::fileBytes(out), QByteArray("earlier"));
    }
};

TAVO_TEST_MAIN(TestLetterCli)
#include "tst_lettercli.moc"
