// tavohz-cli as a user runs it: usage, exit codes, messages, output files.
#include "LetterTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace LetterTestSupport;

namespace {

// Result of one run of the command-line program; exitCode stays -1 when the run times out, fails
// to start or crashes, so a test expecting 0, 1 or 2 fails in each of those cases.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built tavohz-cli from TAVO_PROGRAM_DIR with the given arguments and waits up to 120000
// ms. The child inherits the test's working directory, so a relative path such as x.pdf lands
// where the test later looks for it.
Outcome runCli(const QStringList &args)
{
    QProcess p;
    p.setProgram(QString::fromUtf8(TAVO_PROGRAM_DIR) + QStringLiteral("/tavohz-cli"));
    p.setArguments(args);
    p.start();
    // waitForFinished returns false both on timeout and when the program could not be started, and
    // either way an empty Outcome with exit code -1 comes back.
    if (!p.waitForFinished(120000))
        return {};
    // The exit code is kept only for a normal exit; a crash maps to -1. Both output streams are
    // decoded as UTF-8 so the Chinese messages compare as text.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The demo account set lies beside the program, so the usage and template rows need no fixture of
// their own.
QString demo()
{
    return QString::fromUtf8(TAVO_PROGRAM_DIR) + QStringLiteral("/demo.cfz");
}

} // namespace

// m_dir is one temporary folder for the whole test object, so the files failures_data writes there
// are still present when failures and failureLeavesAnEarlierOutputAsItWas run.
class TestLetterCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Each row is a malformed command line and a fragment the first line of stderr must contain.
    // The rows cover a missing command, an unknown command, a missing account set, a missing or
    // unknown --kind, a missing --out, an option with no value, an empty value, a repeated option,
    // an unknown option and a second account set.
    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString d = demo();
        QTest::newRow("nothing") << QStringList{} << "缺少命令";
        QTest::newRow("unknown command") << QStringList{"print", d} << "未知的命令“print”";
        // The options are all present; only the positional account set is left out.
        QTest::newRow("no account set") << QStringList{"letters", "--kind", "bank", "--out", "x.pdf"} << "缺少帐套文件";
        QTest::newRow("no kind") << QStringList{"letters", d, "--out", "x.pdf"} << "缺少 --kind";
        QTest::newRow("unknown kind") << QStringList{"letters", d, "--kind", "loans", "--out", "x.pdf"}
                                      << "--kind 的取值“loans”无效";
        QTest::newRow("no output") << QStringList{"envelopes", d, "--kind", "bank"} << "缺少 --out";
        // --kind is the last argument, so there is nothing left for it to take as its value.
        QTest::newRow("option without value") << QStringList{"letters", d, "--out", "x.pdf", "--kind"}
                                              << "选项 --kind 缺少取值";
        // The name=value form with nothing after the equals sign gives an empty value rather than
        // a missing one.
        QTest::newRow("empty value") << QStringList{"letters", d, "--kind=", "--out", "x.pdf"} << "不能为空";
        QTest::newRow("option twice") << QStringList{"letters", d, "--kind", "bank", "--kind", "bank", "--out", "x.pdf"}
                                      << "只能给出一次";
        QTest::newRow("unknown option") << QStringList{"letters", d, "--kind", "bank", "--out", "x.pdf", "--fast"}
                                        << "未知的选项“--fast”";
        QTest::newRow("two account sets") << QStringList{"letters", d, d, "--kind", "bank", "--out", "x.pdf"}
                                          << "多余的参数";
    }

    // Usage errors must exit with 2, put the reason first and the usage text after it on stderr,
    // write nothing to stdout and create no output file.
    void wrongUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Outcome o = runCli(args);
        QCOMPARE(o.exitCode, 2);
        // section(u'\n', 0, 0) keeps only the text before the first newline, so the message has to
        // lead the output and cannot merely appear somewhere inside the usage text; all of stderr
        // is printed when it does not.
        QVERIFY2(o.err.section(u'\n', 0, 0).contains(message), qPrintable(o.err));
        QVERIFY(o.err.contains(QStringLiteral("用法：")));
        QVERIFY(o.err.contains(QStringLiteral("tavohz-cli letters   ACCOUNT.cfz --kind receivable|bank")));
        QVERIFY(o.out.isEmpty());
        // A relative check, valid because runCli starts the program in the test's own working
        // directory.
        QVERIFY(!QFile::exists(QStringLiteral("x.pdf")));
    }

    // --help is not an error: the usage goes to stdout with exit code 0 and stderr stays empty,
    // unlike wrongUsage where it goes to stderr.
    void help()
    {
        const Outcome o = runCli({"--help"});
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.out.contains(QStringLiteral("用法：")));
        QVERIFY(o.err.isEmpty());
    }

    // Builds the inputs in m_dir before the rows are listed: plain.cfz holding plain text,
    // broken.cfz with BankLoan's LoadCondition column dropped, and empty.cfz with only the
    // engagement fixture, so it has no ticked counterparty and no bank.
    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString out = m_dir.filePath(QStringLiteral("out.pdf"));
        const QString text = m_dir.filePath(QStringLiteral("plain.cfz"));
        {
            QFile f(text);
            // The result of open is not checked here; a write failure would show up as a different
            // message in the matching row.
            f.open(QIODevice::WriteOnly);
            f.write("这不是帐套");
        }
        auto broken = openAccountSet(m_dir.filePath(QStringLiteral("broken.cfz")), {"engagement", "banks"},
                                     "ALTER TABLE BankLoan DROP COLUMN LoadCondition;");
        // Resetting the handle closes the database, so the child process can open the file and the
        // byte snapshot in failures sees its final contents.
        broken.reset();
        auto empty = openAccountSet(m_dir.filePath(QStringLiteral("empty.cfz")), {"engagement"});
        empty.reset();

        QTest::newRow("no such account set")
            << QStringList{"letters", m_dir.filePath("none.cfz"), "--kind", "bank", "--out", out} << "找不到帐套文件";
        QTest::newRow("not an account set") << QStringList{"letters", text, "--kind", "receivable", "--out", out}
                                            << "不是帐套";
        // A template path inside m_dir that was never created.
        QTest::newRow("template missing")
            << QStringList{"letters", demo(), "--kind", "bank", "--out", out, "--template", m_dir.filePath("no.ss6")}
            << "无法读取模版";
        // The text file exists but cannot be read as a sheet, which gives the same message as a
        // missing file.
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
        // --out names the temporary folder itself.
        QTest::newRow("output is a folder")
            << QStringList{"letters", demo(), "--kind", "bank", "--out", m_dir.path()} << "是一个文件夹";
        // --out is the input file; the byte comparison in failures proves it is left untouched.
        QTest::newRow("output is the account set")
            << QStringList{"letters", m_dir.filePath("empty.cfz"), "--kind", "bank", "--out", m_dir.filePath("empty.cfz")}
            << "不能是输入文件本身";
    }

    // Runtime failures exit with 1, not 2, print a non-empty reason without the usage text and
    // leave no output file. out.pdf is removed first so that its absence afterwards shows this run
    // wrote nothing.
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString out = m_dir.filePath(QStringLiteral("out.pdf"));
        QFile::remove(out);
        // A byte snapshot of empty.cfz taken before the run, compared afterwards; it matters most
        // for the row where that file is also the output.
        const QByteArray before = AccountSetFixture::fileBytes(m_dir.filePath(QStringLiteral("empty.cfz")));
        const Outcome o = runCli(args);
        QCOMPARE(o.exitCode, 1);
        QVERIFY(!o.err.trimmed().isEmpty());
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        QVERIFY(!o.err.contains(QStringLiteral("用法：")));
        QVERIFY(!QFile::exists(out));
        // Inputs are read only.
        QCOMPARE(AccountSetFixture::fileBytes(m_dir.filePath(QStringLiteral("empty.cfz"))), before);
    }

    // An output file already holding "earlier" keeps its bytes when the run fails because nothing
    // is ticked, so the program must not open or truncate --out before it has letters to write.
    void failureLeavesAnEarlierOutputAsItWas()
    {
        const QString out = m_dir.filePath(QStringLiteral("kept.pdf"));
        {
            QFile f(out);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        // A file name of its own, so this test does not depend on failures_data having created
        // empty.cfz first.
        auto empty = openAccountSet(m_dir.filePath(QStringLiteral("none-ticked.cfz")), {"engagement"});
        empty.reset();
        const Outcome o = runCli({"letters", m_dir.filePath("none-ticked.cfz"), "--kind", "receivable", "--out", out});
        QCOMPARE(o.exitCode, 1);
        QCOMPARE(AccountSetFixture::fileBytes(out), QByteArray("earlier"));
    }
};

TAVO_TEST_MAIN(TestLetterCli)
#include "tst_lettercli.moc"
