// tavohz-cli carry-forward as a user runs it: usage, exit codes, the report
// on standard output, the reason on standard error, and the new account set
// on disk, usable by the tool's other commands.
#include "../data/AccountSetFixture.h"
#include "CliTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace CliTestSupport;

namespace {

QString demo()
{
    return QString::fromUtf8(TAVO_PROGRAM_DIR) + QStringLiteral("/demo.cfz");
}

// The first column of the first row of a query on the file at path.
QString one(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    QString out;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

} // namespace

class TestCarryForwardCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_counter = 0;

    // A copy of the demo engagement (last year's account set) in a folder of its own.
    QString lastYear()
    {
        const QString folder = m_dir.filePath(QStringLiteral("case%1").arg(++m_counter));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/示范（2025）.cfz");
        if (!QFile::copy(demo(), path))
            return {};
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

private slots:
    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString d = demo();
        QTest::newRow("no files") << QStringList{"carry-forward"} << "缺少上年帐套和新帐套的文件名";
        QTest::newRow("no new file") << QStringList{"carry-forward", d} << "缺少新帐套的文件名";
        QTest::newRow("three files") << QStringList{"carry-forward", d, "a.cfz", "b.cfz"} << "多余的参数“b.cfz”";
        QTest::newRow("an option") << QStringList{"carry-forward", d, "a.cfz", "--kind", "bank"}
                                   << "未知的选项“--kind”";
        QTest::newRow("empty name") << QStringList{"carry-forward", d, ""} << "帐套文件名不能为空";
    }
    void wrongUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Outcome o = runCli(args);
        QCOMPARE(o.exitCode, 2);
        QVERIFY2(o.err.section(u'\n', 0, 0).contains(message), qPrintable(o.err));
        QVERIFY(o.err.contains(QStringLiteral("tavohz-cli carry-forward OLD.cfz NEW.cfz")));
        QVERIFY(o.out.isEmpty());
    }

    void help()
    {
        Outcome o = runCli({"carry-forward", "--help"});
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.out.contains(QStringLiteral("tavohz-cli carry-forward OLD.cfz NEW.cfz")));
        QVERIFY(o.out.contains(QStringLiteral("退出码：0 成功；1 出错（信息见标准错误输出）；2 用法错误。")));
        QVERIFY(o.err.isEmpty());
        // The program's own help leads there.
        o = runCli({"--help"});
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.out.contains(QStringLiteral("结转下年帐套见 tavohz-cli carry-forward --help")));
    }

    // Exit 0, the report, the new file in place; the old one unchanged; the
    // new one read by the tool's other commands like any account set.
    void carriesTheDemo()
    {
        const QString old = lastYear();
        QVERIFY(!old.isEmpty());
        const QByteArray before = AccountSetFixture::fileBytes(old);
        const QString next = QFileInfo(old).dir().filePath(QStringLiteral("示范（2026）.cfz"));

        const Outcome o = runCli({"carry-forward", old, next});
        QVERIFY2(o.err.isEmpty(), qPrintable(o.err));
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(o.out.split(u'\n'),
                 QStringList({QStringLiteral("已结转往来户 12 个、银行 3 个；上年未回函 4 个。截止日期：2026年12月31日。"),
                              QStringLiteral("新帐套：") + QDir::toNativeSeparators(next), QString()}));
        QCOMPARE(AccountSetFixture::fileBytes(old), before);
        QCOMPARE(one(next, "PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(one(next, "SELECT BusinessYear FROM Project"), QStringLiteral("2026年12月31日"));
        QCOMPARE(one(next, "SELECT group_concat(ClientID) FROM (SELECT ClientID FROM Client WHERE PriorReply = '未回函' "
                           "ORDER BY ClientID)"),
                 QStringLiteral("5,8,12,14"));
        QCOMPARE(one(next, "SELECT count(*) FROM ARAP"), QStringLiteral("0"));

        // The other commands take it: the check reads it and finds what a
        // new engagement lacks, without an error of its own.
        const Outcome check = runCli({"check", next});
        QVERIFY2(check.err.isEmpty(), qPrintable(check.err));
        QVERIFY(check.exitCode == 0 || check.exitCode == 1);
        QVERIFY(check.out.contains(QStringLiteral("发函前检查")));
        // With this year's balance and deposit typed in, the envelopes of both
        // kinds are addressed from the carried counterparty and bank.
        QCOMPARE(AccountSetFixture::runScript(
                     next, "INSERT INTO ARAP (selected, \"No\", ClientID, ClientName, Money1) "
                           "VALUES (1, '0001', 1, '东海精密铸造有限公司', 100);"
                           "INSERT INTO BankSaving (BankID, BankName, AccountName, BankAccount, CurrencyName, Money) "
                           "VALUES (13, '示范银行示范市分行营业部', '公司', 'A-1', '人民币', 5);"),
                 QString());
        const QList<std::pair<QString, QString>> envelopes{{"receivable", "示范市东海区港城路18号"},
                                                           {"bank", "示范市金融街1号"}};
        for (const auto &[kind, address] : envelopes) {
            const QString out = QFileInfo(next).dir().filePath("envelopes-" + kind + ".txt");
            const Outcome e = runCli({"envelopes", next, "--kind", kind, "--out", out});
            QVERIFY2(e.exitCode == 0, qPrintable(e.err));
            QVERIFY2(AccountSetFixture::readText(out).contains(address), qPrintable(kind));
        }
    }

    // Exit 1, the reason on standard error, nothing on standard output, and
    // a file already at the target kept as it was.
    void failures_data()
    {
        QTest::addColumn<QString>("oldName"); // "<demo>": a copy of the demo
        QTest::addColumn<QString>("newName"); // "<old>": the old file itself
        QTest::addColumn<QString>("message");
        QTest::newRow("same file") << "<demo>" << "<old>" << "新帐套不能与上年帐套是同一个文件";
        QTest::newRow("old file missing") << "missing.cfz" << "new.cfz" << "无法读取上年帐套：找不到帐套文件";
        QTest::newRow("new file inside a plain file") << "<demo>" << "plain.txt/new.cfz" << "无法写入";
    }
    void failures()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QString, message);
        QString old = lastYear();
        QVERIFY(!old.isEmpty());
        const QDir folder = QFileInfo(old).dir();
        if (oldName != QLatin1String("<demo>"))
            old = folder.filePath(oldName);
        {
            QFile plain(folder.filePath(QStringLiteral("plain.txt")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.write("plain");
        }
        const QString next = newName == QLatin1String("<old>") ? old : folder.filePath(newName);
        const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
        const QByteArray demoBytes = AccountSetFixture::fileBytes(demo());

        const Outcome o = runCli({"carry-forward", old, next});
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        QVERIFY(o.out.isEmpty());
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(AccountSetFixture::fileBytes(folder.filePath(QStringLiteral("plain.txt"))), QByteArray("plain"));
        if (oldName == QLatin1String("<demo>"))
            QCOMPARE(AccountSetFixture::fileBytes(old), demoBytes);
    }
};

TAVO_TEST_MAIN(TestCarryForwardCli)
#include "tst_carryforwardcli.moc"
