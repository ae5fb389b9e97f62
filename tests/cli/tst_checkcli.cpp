// tavohz-cli check as a user runs it: usage, exit codes, one finding a line
// and the summary, on the demo engagement and on copies broken in one way or
// in several.
#include "../data/AccountSetFixture.h"
#include "CliTestSupport.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace CliTestSupport;

namespace {

// The demo account set installed beside the program; tests only read it, and demoPasses checks
// that its bytes stay the same.
QString demo()
{
    return QString::fromUtf8(TAVO_PROGRAM_DIR) + QStringLiteral("/demo.cfz");
}

// The lines of standard output, without the empty one after the last newline.
QStringList lines(const QString &out)
{
    QStringList l = out.split(u'\n');
    // The trailing empty piece is dropped: "a\nb\n" gives {"a","b"}, and empty output gives an
    // empty list instead of {""}.
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

class TestCheckCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the copies, so each data row gets its own file: broken1.cfz, broken2.cfz and so on.
    int m_counter = 0;

    // A copy of the demo engagement with sql run on it.
    QString broken(const QString &sql)
    {
        const QString path = m_dir.filePath(QStringLiteral("broken%1.cfz").arg(++m_counter));
        if (!QFile::copy(demo(), path))
            return {};
        // The copy is made owner-writable so the script can change it whatever the permissions of
        // the installed demo.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QString error = AccountSetFixture::runScript(path, sql);
        // A script error is printed and an empty path returned, so the test stops at its QVERIFY
        // instead of checking a copy that was never broken.
        if (!error.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return path;
    }

private slots:
    // Each row gives the arguments and the text the first line of standard error must contain;
    // wrongUsage also wants exit code 2, the usage line and nothing on standard output.
    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString d = demo();
        QTest::newRow("no account set") << QStringList{"check"} << "缺少帐套文件";
        QTest::newRow("no account set, kind given") << QStringList{"check", "--kind", "bank"} << "缺少帐套文件";
        QTest::newRow("unknown kind") << QStringList{"check", d, "--kind", "loans"} << "--kind 的取值“loans”无效";
        QTest::newRow("kind without value") << QStringList{"check", d, "--kind"} << "选项 --kind 缺少取值";
        // The "--kind=bank" form counts as the same option as "--kind bank", so giving both is a
        // repeat.
        QTest::newRow("kind twice") << QStringList{"check", d, "--kind", "bank", "--kind=bank"} << "只能给出一次";
        QTest::newRow("no output to write") << QStringList{"check", d, "--out", "x.txt"} << "未知的选项“--out”";
        QTest::newRow("two account sets") << QStringList{"check", d, d} << "多余的参数";
    }
    void wrongUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Outcome o = runCli(args);
        QCOMPARE(o.exitCode, 2);
        // Only the first line of standard error must hold the reason; the usage line may come
        // anywhere after it.
        QVERIFY2(o.err.section(u'\n', 0, 0).contains(message), qPrintable(o.err));
        QVERIFY(o.err.contains(QStringLiteral("tavohz-cli check ACCOUNT.cfz [--kind receivable|bank]")));
        QVERIFY(o.out.isEmpty());
    }

    void help()
    {
        Outcome o = runCli({"check", "--help"});
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.out.contains(QStringLiteral("tavohz-cli check ACCOUNT.cfz [--kind receivable|bank]")));
        QVERIFY(o.out.contains(QStringLiteral("缺省时两者都检查")));
        QVERIFY(o.out.contains(QStringLiteral("退出码：0 未发现问题；1 发现问题")));
        QVERIFY(o.err.isEmpty());
        // The program's own help leads there.
        o = runCli({"--help"});
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.out.contains(QStringLiteral("发函前检查见 tavohz-cli check --help")));
    }

    // An empty list passes no --kind, which checks both kinds; the bank row uses the "--kind=bank"
    // form.
    void demoPasses_data()
    {
        QTest::addColumn<QStringList>("kind");
        QTest::newRow("both kinds") << QStringList{};
        QTest::newRow("receivable") << QStringList{"--kind", "receivable"};
        QTest::newRow("bank") << QStringList{"--kind=bank"};
    }
    void demoPasses()
    {
        QFETCH(QStringList, kind);
        // Comparing the bytes before and after shows that check only reads the account set.
        const QByteArray before = AccountSetFixture::fileBytes(demo());
        const Outcome o = runCli(QStringList{"check", demo()} + kind);
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(lines(o.out), QStringList{"发函前检查未发现问题。"});
        QVERIFY2(o.err.isEmpty(), qPrintable(o.err));
        QCOMPARE(AccountSetFixture::fileBytes(demo()), before);
    }

    // Each row breaks a copy with sql, passes the --kind arguments and lists the findings in the
    // order the tool prints them.
    void findings_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("kind");
        QTest::addColumn<QStringList>("expected"); // the lines before the summary

        // A missing cut-off date concerns both kinds of letter, yet only one line is expected.
        QTest::newRow("no cut-off date, told once for both kinds")
            << "UPDATE Project SET BusinessYear = NULL;" << QStringList{}
            << QStringList{"项目基本信息中没有业务年度（截止日期），询证函上的截止日期会是空的。"};
        QTest::newRow("postcode") << "UPDATE Client SET Zip = '10002' WHERE ClientID = 2;"
                                  << QStringList{"--kind", "receivable"}
                                  << QStringList{"往来户“北辰钢材贸易有限公司”的邮政编码“10002”不是6位数字。"};
        QTest::newRow("bank without lines")
            << "UPDATE BankSaving SET BankAccount = '' WHERE BankID = 14; DELETE FROM BankWealth WHERE BankID = 14;"
            << QStringList{"--kind", "bank"}
            << QStringList{"银行“示范商业银行高新支行”没有存款、借款，也没有其他事项（没有帐号的存款和借款行不算），"
                           "不会生成询证函。"};
        // The duplicate number is reported from each side, so it counts as two findings; with
        // seven lines the summary must read "发现 7 个问题".
        QTest::newRow("many faults, both kinds")
            << "UPDATE Client SET Address = '', Receiptor = '' WHERE ClientID = 1;"
               "UPDATE ARAP SET \"No\" = '0003' WHERE ARAPID = 7;"
               "UPDATE ARAP SET ClientID = 42 WHERE ARAPID = 8;"
               "UPDATE ARAP SET Money1 = 0 WHERE ARAPID = 5;"
               "DELETE FROM BankLoan WHERE BankID = 14;" // a bank without loan rows has its letter all the same
               "UPDATE Client SET Zip = NULL WHERE ClientID = 15;"
            << QStringList{}
            << QStringList{"往来户“东海精密铸造有限公司”没有地址。",
                           "往来户“东海精密铸造有限公司”没有联系人。",
                           "往来户“北辰钢材贸易有限公司”的发函编号“0003”与往来户“恒通液压件有限公司”重复。",
                           "往来户“恒通液压件有限公司”的发函编号“0003”与往来户“北辰钢材贸易有限公司”重复。",
                           "往来户“新岸电子科技有限公司”的余额已选中，但往来户信息中没有这个往来户（客户编号 42），"
                           "它的询证函不会有信封。",
                           "往来户“远帆物流有限公司”的应收款数和应付款数都为空或零。",
                           "银行“示范农村商业银行江南支行”没有邮政编码。"};
        // The Zip change that gives the bank line in the row above is not reported when only
        // counterparty letters are checked.
        QTest::newRow("a bank fault is not told for counterparty letters")
            << "UPDATE Client SET Zip = NULL WHERE ClientID = 15; UPDATE Client SET Zip = 'abcdef' WHERE ClientID = 3;"
            << QStringList{"--kind", "receivable"}
            << QStringList{"往来户“华岳电气设备有限公司”的邮政编码“abcdef”不是6位数字。"};
    }
    // Exit 1, each finding on a line of its own, the count last; the account
    // set unchanged.
    void findings()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, kind);
        QFETCH(QStringList, expected);
        const QString path = broken(sql);
        QVERIFY(!path.isEmpty());
        const QByteArray before = AccountSetFixture::fileBytes(path);
        const Outcome o = runCli(QStringList{"check", path} + kind);
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(o.err.isEmpty(), qPrintable(o.err));
        // The summary is built from the number of expected lines: one finding makes the last line
        // "发函前检查发现 1 个问题。".
        QCOMPARE(lines(o.out), expected + QStringList{QStringLiteral("发函前检查发现 %1 个问题。").arg(expected.size())});
        QCOMPARE(AccountSetFixture::fileBytes(path), before);
    }

    // An account set that cannot be read: exit 1, the reason on standard
    // error, nothing on standard output.
    void failures_data()
    {
        // accountSet is a file name under the temporary folder, or "dropped" for a demo copy that
        // lacks the Client column Receiptor.
        QTest::addColumn<QString>("accountSet");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "missing.cfz" << "找不到帐套文件";
        QTest::newRow("tables it cannot read") << "dropped" << "往来函证无法检查";
    }
    void failures()
    {
        QFETCH(QString, accountSet);
        QFETCH(QString, message);
        // missing.cfz is never created, so the first row reads a file that does not exist.
        const QString path = accountSet == QLatin1String("dropped")
                                 ? broken(QStringLiteral("ALTER TABLE Client DROP COLUMN Receiptor;"))
                                 : m_dir.filePath(accountSet);
        const Outcome o = runCli({"check", path});
        // Findings also exit with 1, so it is the reason on standard error and the empty standard
        // output that mark a failure to read.
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        QVERIFY(o.out.isEmpty());
    }
};

TAVO_TEST_MAIN(TestCheckCli)
#include "tst_checkcli.moc"
