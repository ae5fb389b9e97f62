// Next year's account set from last year's: the cut-off date one year on in
// every spelling, the counterparties and banks under their own numbers with
// the mark of last year's replies, nothing of last year's figures, the old
// file untouched, and a file already at the target replaced only when the
// whole run succeeded. Every new file is read back with SQLite from disk.
#include "../data/AccountSetFixture.h"
#include "data/AccountSetFiles.h"
#include "data/Database.h"
#include "replies/CarryForward.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

// The rows of a query on the file at path, fields joined by "|", null as "<null>".
QStringList query(const QString &path, const QString &sql)
{
    return AccountSetFixture::fileRows(path, sql, QStringLiteral("<null>"));
}

QString one(const QString &path, const QString &sql)
{
    const QStringList rows = query(path, sql);
    return rows.isEmpty() ? QString() : rows.first();
}

// Every file of a folder, hidden ones included.
QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// Addresses, postcodes and contacts on some of the replies fixture's
// counterparties and banks, so that their carrying is seen.
const QString Addresses = QStringLiteral(
    "UPDATE Client SET Address = 'A路1号', Zip = '100001', Receiptor = '甲联系人' WHERE ClientID = 1;"
    "UPDATE Client SET Address = '丁银行路', Zip = '400014', Receiptor = '丁柜员' WHERE ClientID = 14;"
    "INSERT INTO BankClosed (BankID, BankName, AccountName, BankAccount) VALUES (11, '甲银行', '公司', 'X-1');");

} // namespace

class TestCarryForward : public QObject
{
    Q_OBJECT

    QTemporaryDir m_program;
    QTemporaryDir m_work;
    int m_counter = 0;

    // A folder of its own for one case, so that what is left in it is seen.
    QString folder()
    {
        const QString f = m_work.filePath(QStringLiteral("case%1").arg(++m_counter));
        QDir().mkpath(f);
        return f;
    }

    // Last year's account set: the replies fixture (letters in every state)
    // with addresses and a bank item line.
    QString lastYear(const QString &dir)
    {
        const QString path = dir + QStringLiteral("/甲公司（2024）.cfz");
        if (!AccountSetFixture::build(path, {QStringLiteral("replies")}))
            return {};
        if (const QString e = AccountSetFixture::runScript(path, Addresses); !e.isEmpty()) {
            qWarning("%s", qPrintable(e));
            return {};
        }
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(!TestSupport::makeProgramFolder(m_program).isEmpty()); }

    void nextCutOff_data()
    {
        QTest::addColumn<QString>("cutOff");
        QTest::addColumn<QString>("expected"); // "" for a failure
        QTest::addColumn<QString>("message");  // part of the failure's text
        QTest::newRow("Chinese date") << "2025年12月31日" << "2026年12月31日" << "";
        QTest::newRow("dashes") << "2025-12-31" << "2026-12-31" << "";
        QTest::newRow("dots, no leading zero") << "2025.6.30" << "2026.6.30" << "";
        QTest::newRow("dots, leading zero") << "2025.06.30" << "2026.06.30" << "";
        QTest::newRow("slashes") << "2025/12/31" << "2026/12/31" << "";
        QTest::newRow("leap day to month end") << "2024年2月29日" << "2025年2月28日" << "";
        QTest::newRow("month end to leap day") << "2023-02-28" << "2024-02-29" << "";
        QTest::newRow("middle of February") << "2023年2月14日" << "2024年2月14日" << "";
        QTest::newRow("business year") << "2025年度" << "2026年度" << "";
        QTest::newRow("year and month") << "2025年12月" << "2026年12月" << "";
        QTest::newRow("text around it") << " 截至2025年6月30日止 " << " 截至2026年6月30日止 " << "";
        QTest::newRow("a range") << "2025年1月1日至2025年12月31日" << "2026年1月1日至2026年12月31日" << "";
        QTest::newRow("no year") << "年末" << "" << "找不到四位数的年份";
        QTest::newRow("two-digit year") << "25年12月31日" << "" << "找不到四位数的年份";
        QTest::newRow("digits run on") << "20251231" << "" << "找不到四位数的年份";
        QTest::newRow("empty") << "" << "" << "截止日期为空";
        QTest::newRow("blank") << "   " << "" << "截止日期为空";
        QTest::newRow("no such day") << "2025年2月30日" << "" << "不是有效的日期";
        QTest::newRow("no such month") << "2025-13-01" << "" << "不是有效的日期";
        QTest::newRow("last year there is") << "9999年度" << "" << "不能再往后推";
    }
    void nextCutOff()
    {
        QFETCH(QString, cutOff);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        const Result<QString> next = CarryForward::nextCutOff(cutOff);
        if (expected.isEmpty()) {
            QVERIFY(!next);
            QVERIFY2(next.errorText().contains(message), qPrintable(next.errorText()));
        } else {
            QVERIFY2(next, qPrintable(next.errorText()));
            QCOMPARE(*next, expected);
        }
    }

    // The whole run on an account set with letters in every state.
    void carriesEngagementAndParties()
    {
        const QString dir = folder();
        const QString old = lastYear(dir);
        QVERIFY(!old.isEmpty());
        const QByteArray oldBytes = AccountSetFixture::fileBytes(old);
        const QString next = dir + QStringLiteral("/甲公司（2025）.cfz");

        const Result<CarryForwardReport> done =
            CarryForward::run(old, next, AccountSetFiles::blankTemplatePath());
        QVERIFY2(done, qPrintable(done.errorText()));

        // The report.
        QCOMPARE(done->counterparties, 6);
        QCOMPARE(done->banks, 5);
        QCOMPARE(done->notReplied, 3); // C公司, D公司, 乙银行
        QCOMPARE(done->replied, 5);
        QVERIFY(done->repliesKnown);
        QCOMPARE(done->oldCutOff, QStringLiteral("2024年12月31日"));
        QCOMPARE(done->newCutOff, QStringLiteral("2025年12月31日"));
        QVERIFY(done->notes.isEmpty());
        QCOMPARE(done->target, next);
        QCOMPARE(CarryForward::summary(*done).split(u'\n'),
                 QStringList({QStringLiteral("已结转往来户 6 个、银行 5 个；上年未回函 3 个。截止日期：2025年12月31日。"),
                              QStringLiteral("新帐套：") + QDir::toNativeSeparators(next)}));

        // Last year's file as it was, and nothing else left beside the two.
        QCOMPARE(AccountSetFixture::fileBytes(old), oldBytes);
        QCOMPARE(filesIn(dir), QStringList({QStringLiteral("甲公司（2024）.cfz"), QStringLiteral("甲公司（2025）.cfz")}));

        // The new file, read from disk.
        QCOMPARE(one(next, "PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(query(next, "SELECT * FROM Project"),
                 QStringList{"测试会计师事务所|测试路1号|000-1|000-2|000000|张三|测试被审计公司|审计|2025年12月31日|<null>|<null>"});
        QCOMPARE(query(next, "SELECT ClientID, ClientName, Address, Zip, Receiptor, Type, PriorReply FROM Client "
                             "ORDER BY ClientID"),
                 QStringList({"1|A公司|A路1号|100001|甲联系人|0|已回函", "2|B公司|<null>|<null>|<null>|0|已回函",
                              "3|C公司|<null>|<null>|<null>|0|未回函", "4|D公司|<null>|<null>|<null>|0|未回函",
                              // Its balance is no longer ticked, but its letter was answered.
                              "5|E公司|<null>|<null>|<null>|0|已回函",
                              // Ticked, no reply row: no letter recorded.
                              "6|F公司|<null>|<null>|<null>|0|<null>",
                              "10|戊银行|<null>|<null>|<null>|1|<null>", "11|甲银行|<null>|<null>|<null>|1|已回函",
                              "12|乙银行|<null>|<null>|<null>|1|未回函", "13|丙银行|<null>|<null>|<null>|1|<null>",
                              "14|丁银行|丁银行路|400014|丁柜员|1|已回函"}));
        // The mark trails Client's fields, with its header texts.
        QCOMPARE(query(next, "SELECT name FROM pragma_table_info('Client')"),
                 QStringList({"ClientID", "ClientName", "Address", "Zip", "Receiptor", "Type", "PriorReply"}));
        QCOMPARE(query(next, "SELECT Caption, Description FROM FieldProperty WHERE TableName = 'Client' "
                             "AND FieldName = 'PriorReply'"),
                 QStringList{"上年回函|上年询证函是否回函（结转时填写）"});
        // Nothing of last year's figures or replies.
        for (const char *table : {"ARAP", "BankSaving", "BankLoan", "Reply", "BankClosed"})
            QCOMPARE(one(next, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), QStringLiteral("0"));
        // A counterparty added later gets a number after the carried ones.
        QCOMPARE(one(next, "SELECT seq FROM sqlite_sequence WHERE name = 'Client'"), QStringLiteral("14"));
        // The program opens it as its own: writable, current format.
        Result<std::shared_ptr<Database>> opened = Database::open(next);
        QVERIFY2(opened, qPrintable(opened.errorText()));
        QVERIFY(!(*opened)->isReadOnly());
        QCOMPARE((*opened)->headerText(QStringLiteral("Client"), QStringLiteral("PriorReply")), QStringLiteral("上年回函"));
        (*opened)->close();

        // Carried on once more: the marks are made anew from the year just
        // ended (no replies yet), not copied.
        const QString third = dir + QStringLiteral("/甲公司（2026）.cfz");
        const Result<CarryForwardReport> again = CarryForward::run(next, third, AccountSetFiles::blankTemplatePath());
        QVERIFY2(again, qPrintable(again.errorText()));
        QCOMPARE(again->notReplied, 0);
        QCOMPARE(again->newCutOff, QStringLiteral("2026年12月31日"));
        QCOMPARE(one(third, "SELECT count(*) FROM Client WHERE PriorReply IS NOT NULL"), QStringLiteral("0"));
        QCOMPARE(one(third, "SELECT count(*) FROM Client"), QStringLiteral("11"));
        QCOMPARE(query(third, "SELECT name FROM pragma_table_info('Client')").size(), 7);
    }

    // The engagement row as it comes: a cut-off date that cannot be moved
    // is carried as it is, and the report says so.
    void engagementAsItComes_data()
    {
        QTest::addColumn<QString>("project"); // SQL putting last year's engagement row in
        QTest::addColumn<QString>("cutOff");  // BusinessYear of the new file ("<none>": no row)
        QTest::addColumn<QString>("note");    // part of the report's note, "" for none
        QTest::newRow("business year")
            << "INSERT INTO Project (ClientName, BusinessYear) VALUES ('公司', '2024年度')" << "2025年度" << "";
        QTest::newRow("no year in it") << "INSERT INTO Project (ClientName, BusinessYear) VALUES ('公司', '年末')"
                                       << "年末" << "截止日期没有推到下一年（“年末”中找不到四位数的年份）";
        QTest::newRow("no cut-off date") << "INSERT INTO Project (ClientName) VALUES ('公司')" << "<null>"
                                         << "截止日期没有推到下一年（截止日期为空）";
        QTest::newRow("no engagement row") << "" << "<none>" << "上年帐套没有项目基本信息";
    }
    void engagementAsItComes()
    {
        QFETCH(QString, project);
        QFETCH(QString, cutOff);
        QFETCH(QString, note);
        const QString dir = folder();
        const QString old = dir + QStringLiteral("/old.cfz");
        QVERIFY(AccountSetFixture::build(old, {QStringLiteral("banks")}));
        if (!project.isEmpty())
            QCOMPARE(AccountSetFixture::runScript(old, project), QString());
        const QString next = dir + QStringLiteral("/new.cfz");
        const Result<CarryForwardReport> done = CarryForward::run(old, next, AccountSetFiles::blankTemplatePath());
        QVERIFY2(done, qPrintable(done.errorText()));
        if (cutOff == QLatin1String("<none>"))
            QCOMPARE(one(next, "SELECT count(*) FROM Project"), QStringLiteral("0"));
        else
            QCOMPARE(query(next, "SELECT ClientName, BusinessYear FROM Project"), QStringList{"公司|" + cutOff});
        if (note.isEmpty()) {
            QVERIFY(done->notes.isEmpty());
        } else {
            QCOMPARE(done->notes.size(), 1);
            QVERIFY2(done->notes.first().contains(note), qPrintable(done->notes.first()));
            QVERIFY(CarryForward::summary(*done).contains(done->notes.first()));
        }
        QCOMPARE(done->banks, 4);
        QCOMPARE(done->counterparties, 1);
    }

    // An account set of the first format (no reply table, none of the bank
    // letter's later fields) is read as it is: nothing is added to it, and
    // its parties come over without marks.
    void firstFormatCarriesWithoutMarks()
    {
        const QString dir = folder();
        const QString old = dir + QStringLiteral("/old.cfz");
        QVERIFY(AccountSetFixture::buildOlder(old, {QStringLiteral("balances"), QStringLiteral("banks")}));
        QCOMPARE(AccountSetFixture::runScript(old, "INSERT INTO Project (FirmName, ClientName, BusinessYear) "
                                                   "VALUES ('所', '公司', '2024/12/31')"),
                 QString());
        QCOMPARE(one(old, "SELECT count(*) FROM sqlite_master WHERE name = 'Reply'"), QStringLiteral("0"));
        const QByteArray oldBytes = AccountSetFixture::fileBytes(old);
        const QString next = dir + QStringLiteral("/new.cfz");

        const Result<CarryForwardReport> done = CarryForward::run(old, next, AccountSetFiles::blankTemplatePath());
        QVERIFY2(done, qPrintable(done.errorText()));
        QCOMPARE(AccountSetFixture::fileBytes(old), oldBytes);
        QVERIFY(!done->repliesKnown);
        QCOMPARE(done->counterparties, 4);
        QCOMPARE(done->banks, 5);
        QCOMPARE(done->notReplied, 0);
        QCOMPARE(done->notes, QStringList{"上年帐套没有回函记录，未标记上年回函情况。"});
        QCOMPARE(CarryForward::summary(*done).section(u'\n', 0, 0),
                 QStringLiteral("已结转往来户 4 个、银行 5 个。截止日期：2025/12/31。"));
        QCOMPARE(one(next, "PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(query(next, "SELECT FirmName, ClientName, BusinessYear, Email FROM Project"),
                 QStringList{"所|公司|2025/12/31|<null>"});
        QCOMPARE(one(next, "SELECT count(*) FROM Client WHERE PriorReply IS NOT NULL"), QStringLiteral("0"));
        QCOMPARE(query(next, "SELECT ClientID, ClientName, Address, Type FROM Client WHERE ClientID IN (3, 11)"),
                 QStringList({"3|东方公司|<null>|0", "11|甲银行|甲银行路|1"}));
        // The new file has this program's tables even though the old one had not.
        QCOMPARE(one(next, "SELECT count(*) FROM sqlite_master WHERE name IN ('Reply', 'BankClosed')"),
                 QStringLiteral("2"));
    }

    // A file already at the target is replaced when the run succeeds and
    // kept byte for byte when it fails at any step; no temporary file stays.
    void existingTarget_data()
    {
        QTest::addColumn<QString>("failure"); // how the run is made to fail, "" for none
        QTest::addColumn<QString>("message"); // part of the failure's text
        QTest::newRow("success") << "" << "";
        QTest::newRow("blank template missing") << "template" << "无法读取空白帐套";
        QTest::newRow("a party that cannot be carried") << "party" << "无法结转往来户或银行“坏公司”";
        QTest::newRow("last year's file missing") << "missing" << "无法读取上年帐套：找不到帐套文件";
        QTest::newRow("last year's file not an account set") << "garbage" << "无法读取上年帐套";
    }
    void existingTarget()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        const QString dir = folder();
        QString old = lastYear(dir);
        QVERIFY(!old.isEmpty());
        QString templatePath = AccountSetFiles::blankTemplatePath();
        if (failure == QLatin1String("template")) {
            templatePath = dir + QStringLiteral("/no such template.sHZ");
        } else if (failure == QLatin1String("party")) {
            // A file made by hand: a number the new table cannot take.
            old = dir + QStringLiteral("/hand made.cfz");
            QCOMPARE(AccountSetFixture::runScript(
                         old, "CREATE TABLE Project (ClientName, BusinessYear); "
                              "CREATE TABLE Client (ClientID, ClientName, Type); CREATE TABLE ARAP (ARAPID, ClientID); "
                              "CREATE TABLE BankSaving (SavingID); CREATE TABLE BankLoan (LoanID); "
                              "INSERT INTO Client VALUES (1, '好公司', 0), ('x', '坏公司', 0);"),
                     QString());
        } else if (failure == QLatin1String("missing")) {
            old = dir + QStringLiteral("/not there.cfz");
        } else if (failure == QLatin1String("garbage")) {
            old = dir + QStringLiteral("/garbage.cfz");
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        const QString next = dir + QStringLiteral("/next.cfz");
        {
            QFile f(next);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("这是以前的文件");
        }
        const QStringList before = filesIn(dir);

        const Result<CarryForwardReport> done = CarryForward::run(old, next, templatePath);
        QCOMPARE(filesIn(dir), before);
        if (failure.isEmpty()) {
            QVERIFY2(done, qPrintable(done.errorText()));
            QCOMPARE(one(next, "SELECT count(*) FROM Client"), QStringLiteral("11"));
            QCOMPARE(one(next, "PRAGMA integrity_check"), QStringLiteral("ok"));
        } else {
            QVERIFY(!done);
            QVERIFY2(done.errorText().contains(message), qPrintable(done.errorText()));
            QCOMPARE(AccountSetFixture::fileBytes(next), QByteArray("这是以前的文件"));
        }
    }

    // Targets that are refused before anything is written.
    void refusedTargets_data()
    {
        QTest::addColumn<QString>("target"); // below the case folder; "<old>" is last year's file
        QTest::addColumn<QString>("message");
        QTest::newRow("the old file itself") << "<old>" << "新帐套不能与上年帐套是同一个文件";
        QTest::newRow("the old file by another path") << "sub/../甲公司（2024）.cfz" << "新帐套不能与上年帐套是同一个文件";
        QTest::newRow("a link to the old file") << "link.cfz" << "新帐套不能与上年帐套是同一个文件";
        QTest::newRow("a folder") << "sub" << "是一个文件夹";
        // A folder that cannot exist, whoever runs the test (root too).
        QTest::newRow("inside a plain file") << "plain.txt/new.cfz" << "无法写入";
        QTest::newRow("no name") << "" << "没有给出新帐套的文件名";
    }
    void refusedTargets()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        const QString dir = folder();
        const QString old = lastYear(dir);
        QVERIFY(!old.isEmpty());
        QVERIFY(QDir(dir).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(old, dir + QStringLiteral("/link.cfz")));
        {
            QFile f(dir + QStringLiteral("/plain.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("plain");
        }
        const QByteArray oldBytes = AccountSetFixture::fileBytes(old);
        const QStringList before = filesIn(dir);
        const QString path = target == QLatin1String("<old>") ? old : target.isEmpty() ? QString() : dir + u'/' + target;

        const Result<CarryForwardReport> done = CarryForward::run(old, path, AccountSetFiles::blankTemplatePath());
        QVERIFY(!done);
        QVERIFY2(done.errorText().contains(message), qPrintable(done.errorText()));
        QCOMPARE(AccountSetFixture::fileBytes(old), oldBytes);
        QCOMPARE(AccountSetFixture::fileBytes(dir + QStringLiteral("/plain.txt")), QByteArray("plain"));
        QCOMPARE(filesIn(dir), before);
        QVERIFY(QDir(dir + QStringLiteral("/sub")).isEmpty());
    }

    void proposedName_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain name") << "/帐套/甲公司.cfz" << 2025 << "/帐套/甲公司（2026）.cfz";
        QTest::newRow("year in the name moves on") << "/帐套/甲公司（2025）.cfz" << 2025 << "/帐套/甲公司（2026）.cfz";
        QTest::newRow("year unknown") << "/帐套/甲公司.cfz" << 0 << "/帐套/甲公司（下年）.cfz";
    }
    void proposedName()
    {
        QFETCH(QString, old);
        QFETCH(int, year);
        QFETCH(QString, expected);
        QCOMPARE(CarryForward::proposedName(old, year), expected);
    }
};

TAVO_TEST_MAIN(TestCarryForward)
#include "tst_carryforward.moc"
