// Account-set files: the blank template and the demo built at build time, a
// new account set from the template, compaction (with a failure at each step),
// and reading the engagement row.
#include "AccountSetFixture.h"
#include "TestSupport.h"

#include "data/AccountSetFiles.h"
#include "data/Database.h"
#include "data/Statements.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using AccountSetFiles::PackStep;

class TestAccountSetFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;

    static QStringList tempFiles(const QString &folder)
    {
        return QDir(folder).entryList({QStringLiteral("JS*.tmp")}, QDir::Files | QDir::Hidden);
    }

    static QString integrity(const QString &path)
    {
        auto db = Database::open(path);
        if (!db)
            return QStringLiteral("cannot open");
        return db->openRecordset(QStringLiteral("PRAGMA integrity_check")).text(0);
    }

    // An account set with deleted rows, so compaction has something to do.
    static bool makeSparse(const QString &path)
    {
        if (!AccountSetFixture::build(path, {QStringLiteral("balances")}))
            return false;
        QString script = QStringLiteral("BEGIN;");
        for (int i = 0; i < 2000; ++i)
            script += QStringLiteral("INSERT INTO ARAP (ClientID, ClientName, Note) VALUES (%1, '往来户%1', '%2');")
                          .arg(1000 + i)
                          .arg(QString(100, u'x'));
        script += QStringLiteral("DELETE FROM ARAP WHERE ClientID >= 1000; COMMIT;");
        return AccountSetFixture::runScript(path, script).isEmpty();
    }

private slots:
    void initTestCase()
    {
        TestSupport::makeProgramFolder(m_programDir);
    }

    void cleanup()
    {
        AccountSetFiles::setPackFailureForTesting(PackStep::None);
        AccountSetFiles::setPackRandomForTesting({});
    }

    void blankTemplateIsAnEmptyAccountSet()
    {
        const QString path = AccountSetFiles::blankTemplatePath();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("hz.sHZ"));
        QVERIFY(QFileInfo::exists(path));
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("a.cfz"));
        QVERIFY(QFile::copy(path, copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        auto db = Database::open(copy);
        QVERIFY(db);
        for (const QString &table : Database::requiredTables()) {
            Recordset rs = db->openRecordset(QStringLiteral("select * from [%1]").arg(table));
            QVERIFY(rs.isOpen());
            QCOMPARE(rs.recordCount(), 0);
            // Every field has a header text of its own.
            for (const FieldInfo &f : rs.fields())
                QVERIFY2(!db->fieldCaption(table, f.name).isEmpty(), qPrintable(table + u'.' + f.name));
        }
        QCOMPARE(integrity(copy), QStringLiteral("ok"));
    }

    void demoIsAnOpenEngagement()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("demo.cfz"));
        QVERIFY(QFile::copy(QDir(m_programDir.path()).filePath(QStringLiteral("demo.cfz")), copy));
        auto db = Database::open(copy);
        QVERIFY(db);
        ProjectInfo info;
        QVERIFY(AccountSetFiles::loadProjectInfo(*db, &info).ok);
        QVERIFY(info.hasRow);
        QCOMPARE(info.businessYear, 2025);
        QVERIFY(!info.clientName.isEmpty());
        QCOMPARE(db->openRecordset(QStringLiteral("select * from Project")).text(QStringLiteral("BusinessYear")),
                 QStringLiteral("2025年12月31日"));

        QCOMPARE(db->openRecordset(QStringLiteral("select * from Client where Type = 0")).recordCount(), 12);
        // The fills find nothing to add: the demo stands as after the input windows.
        for (const char *fill : {Statements::FillARAP, Statements::FillBankSaving, Statements::FillBankLoan}) {
            QVERIFY(db->execute(fill).ok);
            QCOMPARE(db->recordsAffected(), 0);
        }
        // Most balances ticked, numbered 0001 upward in name order without gaps.
        Recordset arap = db->openRecordset(Statements::SelectARAP);
        int n = 0;
        int ticked = 0;
        for (; !arap.eof(); arap.moveNext()) {
            if (arap.value(QStringLiteral("selected")).toBool()) {
                ++ticked;
                QCOMPARE(arap.text(QStringLiteral("No")), QStringLiteral("%1").arg(++n, 4, 10, QLatin1Char('0')));
            } else {
                QVERIFY(arap.text(QStringLiteral("No")).isEmpty());
            }
        }
        QVERIFY(ticked >= 8 && ticked < 12);

        // Three banks get letters: one with several accounts, one with a loan only.
        Recordset banks = db->openRecordset(QString(Statements::SelectLetterBanks) + Statements::BankOrder);
        QCOMPARE(banks.recordCount(), 3);
        int severalAccounts = 0;
        int loanOnly = 0;
        for (; !banks.eof(); banks.moveNext()) {
            const QVariantList id{banks.value(QStringLiteral("ClientID"))};
            const int deposits = db->openRecordset(Statements::SelectBankSavingLines, id).recordCount();
            const int loans = db->openRecordset(Statements::SelectBankLoanLines, id).recordCount();
            severalAccounts += deposits > 1 ? 1 : 0;
            loanOnly += (deposits == 0 && loans > 0) ? 1 : 0;
        }
        QCOMPARE(severalAccounts, 1);
        QCOMPARE(loanOnly, 1);
    }

    void sqliteShellShowsTablesAndCaptions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("blank template") << "hz.sHZ";
        QTest::newRow("demo") << "demo.cfz";
    }

    void sqliteShellShowsTablesAndCaptions()
    {
        QFETCH(QString, file);
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        const QString path = QDir(m_programDir.path()).filePath(file);
        QProcess p;
        p.start(shell, {QStringLiteral("-readonly"), path, QStringLiteral(".tables"),
                        QStringLiteral("SELECT TableName || '.' || FieldName || '=' || Caption FROM FieldProperty")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &table : Database::requiredTables())
            QVERIFY2(out.contains(table), qPrintable(out));
        for (const char *caption : {"ARAP.selected=选择", "ARAP.No=发函编号", "ARAP.ClientName=名称",
                                    "ARAP.Money1=应收款数", "ARAP.Moeny2=应付款数", "ARAP.Note=备注",
                                    "Client.ClientName=名称", "Client.Address=地址", "Client.Zip=邮政编码",
                                    "Client.Receiptor=联系人", "BankSaving.BankAccount=银行帐号",
                                    "BankLoan.LoadCondition=借款条件"})
            QVERIFY2(out.contains(QString::fromUtf8(caption)), caption);
    }

    void newAccountSetFromTemplate()
    {
        QTemporaryDir dir;
        // A read-only template does not make a read-only account set.
        const QString templ = dir.filePath(QStringLiteral("hz.sHZ"));
        QVERIFY(QFile::copy(AccountSetFiles::blankTemplatePath(), templ));
        QFile::setPermissions(templ, QFile::ReadOwner | QFile::ReadGroup);
        const QString target = dir.filePath(QStringLiteral("新帐套.cfz"));
        DbResult r = AccountSetFiles::createFromTemplate(templ, target);
        QVERIFY2(r.ok, qPrintable(r.errorText));
        QCOMPARE(AccountSetFixture::fileBytes(target), AccountSetFixture::fileBytes(templ));
        QVERIFY(QFileInfo(target).permissions() & QFile::WriteOwner);
        auto db = Database::open(target);
        QVERIFY(db);
        QVERIFY(!db->isReadOnly());
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Client (ClientName, Type) VALUES ('x', 0)")).ok);
        db.reset();

        // Over an existing file of that name: replaced.
        QVERIFY(AccountSetFiles::createFromTemplate(templ, target).ok);
        QCOMPARE(AccountSetFixture::fileBytes(target), AccountSetFixture::fileBytes(templ));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no leftovers

        // Failures say why and leave no file.
        r = AccountSetFiles::createFromTemplate(dir.filePath(QStringLiteral("missing.sHZ")),
                                                dir.filePath(QStringLiteral("b.cfz")));
        QVERIFY(!r.ok);
        QVERIFY(r.errorText.contains(u"missing.sHZ"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.cfz"))));
        r = AccountSetFiles::createFromTemplate(templ, dir.filePath(QStringLiteral("no/such/folder/c.cfz")));
        QVERIFY(!r.ok);
        QVERIFY(!r.errorText.isEmpty());
    }

    void newAccountSetRefusesTheOpenOne()
    {
        QTemporaryDir dir;
        const QString open = dir.filePath(QStringLiteral("open.cfz"));
        QVERIFY(AccountSetFixture::build(open, {QStringLiteral("engagement")}));
        auto db = Database::open(open);
        QVERIFY(db);
        const QByteArray before = AccountSetFixture::fileBytes(open);
        // Also when named another way (a link to it).
        const QString link = dir.filePath(QStringLiteral("link.cfz"));
        QVERIFY(QFile::link(open, link));
        for (const QString &target : {open, link, dir.path() + QStringLiteral("/./open.cfz")}) {
            const DbResult r = AccountSetFiles::createFromTemplate(AccountSetFiles::blankTemplatePath(), target, open);
            QVERIFY(!r.ok);
            QVERIFY2(r.errorText.contains(u"当前打开的帐套"), qPrintable(r.errorText));
        }
        QCOMPARE(AccountSetFixture::fileBytes(open), before);
        QCOMPARE(db->openRecordset(QStringLiteral("select * from Client")).recordCount(), 5);
        // Another target next to it is fine.
        QVERIFY(AccountSetFiles::createFromTemplate(AccountSetFiles::blankTemplatePath(),
                                                    dir.filePath(QStringLiteral("other.cfz")), open)
                    .ok);
    }

    void compactsInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("帐套.cfz"));
        QVERIFY(makeSparse(path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const qint64 before = QFileInfo(path).size();
        const DbResult r = AccountSetFiles::packDatabase(path);
        QVERIFY2(r.ok, qPrintable(r.errorText));
        QVERIFY(QFileInfo(path).size() < before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("帐套.cfz")});
        QCOMPARE(integrity(path), QStringLiteral("ok"));
        QCOMPARE(QFileInfo(path).permissions() & 0x7777,
                 QFileDevice::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser
                                          | QFile::WriteUser));
        auto db = Database::open(path);
        QVERIFY(db);
        QCOMPARE(db->openRecordset(QStringLiteral("select * from ARAP")).recordCount(), 4);
        QCOMPARE(db->openRecordset(Statements::SelectLetterARAP).text(QStringLiteral("ClientName")),
                 QStringLiteral("北方公司"));
        QCOMPARE(db->fieldCaption(QStringLiteral("ARAP"), QStringLiteral("Money1")), QStringLiteral("应收款数"));
        // The keys go on where they were.
        QVERIFY(db->execute(QStringLiteral("INSERT INTO ARAP (ClientID) VALUES (5)")).ok);
        QVERIFY(db->lastInsertedKey() > 2004);
    }

    void compactsThroughALink()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.cfz"));
        QVERIFY(makeSparse(real));
        const QString link = dir.filePath(QStringLiteral("link.cfz"));
        QVERIFY(QFile::link(real, link));
        QVERIFY(AccountSetFiles::packDatabase(link).ok);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(integrity(real), QStringLiteral("ok"));
        QVERIFY(tempFiles(dir.path()).isEmpty());
    }

    void compactionOfAMissingFileIsQuiet()
    {
        QTemporaryDir dir;
        DbResult r = AccountSetFiles::packDatabase(dir.filePath(QStringLiteral("gone.cfz")));
        QVERIFY(!r.ok);
        QVERIFY(r.errorText.isEmpty());
        r = AccountSetFiles::packDatabase(dir.path()); // a folder is no plain file
        QVERIFY(!r.ok);
        QVERIFY(r.errorText.isEmpty());
        QVERIFY(tempFiles(dir.path()).isEmpty());
    }

    void compactionNeverTouchesOtherFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.cfz"));
        QVERIFY(makeSparse(path));
        // A file that happens to have the first temporary name is left alone.
        const QString other = AccountSetFiles::packTempPath(path, 7);
        QCOMPARE(QFileInfo(other).fileName(), QStringLiteral("JS7.tmp"));
        {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("someone else's");
        }
        QList<quint32> numbers{7, 7, 70554};
        AccountSetFiles::setPackRandomForTesting([&numbers] { return numbers.takeFirst(); });
        QVERIFY(AccountSetFiles::packDatabase(path).ok);
        QVERIFY(numbers.isEmpty());
        QCOMPARE(AccountSetFixture::fileBytes(other), QByteArray("someone else's"));
        QCOMPARE(tempFiles(dir.path()), QStringList{QStringLiteral("JS7.tmp")});
        QCOMPARE(integrity(path), QStringLiteral("ok"));
    }

    void compactionFailureLeavesTheOriginal_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("choosing the temporary name") << int(PackStep::TempName);
        QTest::newRow("opening the account set") << int(PackStep::OpenSource);
        QTest::newRow("writing the compacted copy") << int(PackStep::VacuumInto);
        QTest::newRow("flushing the copy") << int(PackStep::Flush);
        QTest::newRow("replacing the original") << int(PackStep::Replace);
    }

    void compactionFailureLeavesTheOriginal()
    {
        QFETCH(int, step);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.cfz"));
        QVERIFY(makeSparse(path));
        const QByteArray before = AccountSetFixture::fileBytes(path);
        AccountSetFiles::setPackFailureForTesting(PackStep(step));
        const DbResult r = AccountSetFiles::packDatabase(path);
        QVERIFY(!r.ok);
        QVERIFY(!r.errorText.isEmpty());
        QVERIFY(r.errorNumber != 0);
        QCOMPARE(AccountSetFixture::fileBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.cfz")});
        QCOMPARE(integrity(path), QStringLiteral("ok"));
    }

    void compactionFailsOnWhatIsNoDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("note.cfz"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        const DbResult r = AccountSetFiles::packDatabase(path);
        QVERIFY(!r.ok);
        QVERIFY(!r.errorText.isEmpty());
        QCOMPARE(r.errorNumber, 26); // the engine's "file is not a database"
        QCOMPARE(AccountSetFixture::fileBytes(path), QByteArray(4096, 'x'));
        QVERIFY(tempFiles(dir.path()).isEmpty());
    }

    void businessYear_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("year");
        QTest::newRow("2003") << QVariant("2003") << 2003;
        QTest::newRow("cut-off date") << QVariant("2003年12月31日") << 2003;
        QTest::newRow("null") << QVariant() << 0;
        QTest::newRow("empty") << QVariant("") << 0;
        QTest::newRow("words") << QVariant("abc") << 0;
        QTest::newRow("leading blanks") << QVariant("  12") << 12;
        QTest::newRow("blank inside ends the number") << QVariant("20 03") << 20;
        QTest::newRow("decimal rounds") << QVariant("2003.6") << 2004;
        QTest::newRow("half to even, down") << QVariant("2002.5") << 2002;
        QTest::newRow("half to even, up") << QVariant("2003.5年") << 2004;
        QTest::newRow("sign") << QVariant("-5") << -5;
        QTest::newRow("plus sign") << QVariant("+7x") << 7;
        QTest::newRow("exponent") << QVariant("2e3") << 2000;
        QTest::newRow("letter e without digits") << QVariant("2003e") << 2003;
        QTest::newRow("point without digits") << QVariant(".年") << 0;
        QTest::newRow("zero") << QVariant("0") << 0;
        QTest::newRow("too large for a year") << QVariant("99999999999") << 0;
        QTest::newRow("full-width digits are no number") << QVariant("２００３年") << 0;
    }

    void businessYear()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, year);
        QCOMPARE(AccountSetFiles::businessYearFrom(stored), year);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.cfz"));
        QVERIFY(AccountSetFixture::build(path));
        auto db = Database::open(path);
        QVERIFY(db);
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Project (ClientName, BusinessYear) VALUES (NULL, ?)"), {stored})
                    .ok);
        ProjectInfo info;
        info.clientName = QStringLiteral("before");
        QVERIFY(AccountSetFiles::loadProjectInfo(*db, &info).ok);
        QVERIFY(info.hasRow);
        QCOMPARE(info.businessYear, year);
        QCOMPARE(info.clientName, QString()); // null gives empty
    }

    void projectInfoOfANewAccountSet()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.cfz"));
        QVERIFY(AccountSetFixture::build(path));
        auto db = Database::open(path);
        QVERIFY(db);
        ProjectInfo info;
        info.businessYear = 1999;
        info.clientName = QStringLiteral("kept");
        QVERIFY(AccountSetFiles::loadProjectInfo(*db, &info).ok);
        QVERIFY(!info.hasRow);
        QCOMPARE(info.businessYear, 1999); // left for the caller to keep
        QCOMPARE(info.clientName, QStringLiteral("kept"));

        // The first row counts.
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Project (ClientName, BusinessYear) VALUES ('甲', '2001年'), "
                                           "('乙', '2002年')"))
                    .ok);
        QVERIFY(AccountSetFiles::loadProjectInfo(*db, &info).ok);
        QCOMPARE(info.clientName, QStringLiteral("甲"));
        QCOMPARE(info.businessYear, 2001);

        // A broken engagement table is an error with the engine's text.
        QVERIFY(db->execute(QStringLiteral("ALTER TABLE Project RENAME COLUMN BusinessYear TO Year")).ok);
        const DbResult r = AccountSetFiles::loadProjectInfo(*db, &info);
        QVERIFY(!r.ok);
        QVERIFY(r.errorText.contains(u"BusinessYear"));
    }
};

TAVO_TEST_MAIN(TestAccountSetFiles)
#include "tst_accountsetfiles.moc"
