// Account-set files: the blank template and the demo built at build time, a
// new account set from the template, compaction (with a failure at each step),
// and reading the engagement row.
#include "AccountSetFixture.h"
#include "data/AccountSetFiles.h"
#include "data/Database.h"
#include "data/BankItemTables.h"
#include "data/Statements.h"
#include "TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

using AccountSetFiles::PackStep;

// Qt Test object run by QTest::qExec from main. Each private slot is one test, and a slot with a
// _data partner runs once per row. m_programDir is filled once by initTestCase; the tests read the
// built template hz.sHZ and demo.cfz from it, and they work on copies wherever they would write.
class TestAccountSetFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;

    // Lists the files that the engine or a compaction can leave beside an account set: rollback
    // journals, WAL and shared-memory files, and .tmp files. QDir::Hidden makes dot-files count
    // too. The tests take an empty list to mean nothing was left behind.
    static QStringList tempFiles(const QString &folder)
    {
        return QDir(folder).entryList({QStringLiteral("*.tmp"), QStringLiteral("*-journal"), QStringLiteral("*-wal"),
                                       QStringLiteral("*-shm")},
                                      QDir::Files | QDir::Hidden);
    }

    // Opens a connection of its own on each call, so it reads what the file holds now. It returns
    // -1 when the file will not open, and a real count can never be -1, so a failed open never
    // matches one.
    static int clientCount(const QString &path)
    {
        auto db = Database::open(path).valueOr(nullptr);
        return db ? db->openRecordset(QStringLiteral("SELECT count(*) FROM Client")).value(0).toInt() : -1;
    }

    // Returns the first text of the engine's integrity check, which is "ok" for a sound file. When
    // the file cannot be opened it returns a text the engine never gives, so a test comparing
    // against "ok" fails either way.
    static QString integrity(const QString &path)
    {
        auto db = Database::open(path).valueOr(nullptr);
        if (!db)
            return QStringLiteral("cannot open");
        return db->openRecordset(QStringLiteral("PRAGMA integrity_check")).text(0);
    }

    // An account set with deleted rows, so compaction has something to do.
    static bool makeSparse(const QString &path)
    {
        // Starts from the "balances" fixture. The fixture's own rows must keep ClientIDs below
        // 1000, since the DELETE below removes everything from 1000 upward.
        if (!AccountSetFixture::build(path, {QStringLiteral("balances")}))
            return false;
        // The inserts and the delete run as one transaction. The 2000 rows are added and removed
        // again, which leaves about 2000 rows' worth of freed pages for a compaction to give back.
        QString script = QStringLiteral("BEGIN;");
        for (int i = 0; i < 2000; ++i)
            script += QStringLiteral("INSERT INTO ARAP (ClientID, ClientName, Note) VALUES (%1, '往来户%1', '%2');")
                          .arg(1000 + i)
                          .arg(QString(100, u'x'));
        script += QStringLiteral("DELETE FROM ARAP WHERE ClientID >= 1000; COMMIT;");
        // runScript returns the engine's error text, so an empty text means the whole script
        // succeeded.
        return AccountSetFixture::runScript(path, script).isEmpty();
    }

private slots:
    // Runs once before the first test. It builds the program folder that holds the template and
    // the demo.
    void initTestCase()
    {
        TestSupport::makeProgramFolder(m_programDir);
    }

    void cleanup()
    {
        // Runs after every test and every data row, even when a QVERIFY ended the test early. A
        // failure step injected by compactionFailureLeavesTheOriginal therefore never carries over
        // into later compactions.
        AccountSetFiles::setPackFailureForTesting(PackStep::None);
    }

    void blankTemplateIsAnEmptyAccountSet()
    {
        const QString path = AccountSetFiles::blankTemplatePath();
        // The template is looked up by this exact file name.
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("hz.sHZ"));
        QVERIFY(QFileInfo::exists(path));
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("a.cfz"));
        QVERIFY(QFile::copy(path, copy));
        // Gives the copy owner read and write, so it opens as a writable account set whatever
        // permissions the template file carries.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        auto db = Database::open(copy).valueOr(nullptr);
        QVERIFY(db);
        // Each required table must open, hold no rows, and have a caption in FieldProperty for
        // every one of its fields. The failure message names the table and field.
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
        // Works on a copy, because the fill statements below run writes and the demo in the
        // program folder is shared by other tests.
        const QString copy = dir.filePath(QStringLiteral("demo.cfz"));
        QVERIFY(QFile::copy(QDir(m_programDir.path()).filePath(QStringLiteral("demo.cfz")), copy));
        auto db = Database::open(copy).valueOr(nullptr);
        QVERIFY(db);
        const Result<ProjectInfo> read = AccountSetFiles::loadProjectInfo(*db);
        QVERIFY(read.ok());
        const ProjectInfo info = *read;
        QVERIFY(info.hasRow);
        // The stored text is a cut-off date (see the next check). The year is read from the number
        // it begins with, as businessYear tests case by case.
        QCOMPARE(info.businessYear, 2025);
        QVERIFY(!info.clientName.isEmpty());
        QCOMPARE(db->openRecordset(QStringLiteral("select * from Project")).text(QStringLiteral("BusinessYear")),
                 QStringLiteral("2025年12月31日"));

        QCOMPARE(db->openRecordset(QStringLiteral("select * from Client where Type = 0")).recordCount(), 12);
        // The fills find nothing to add: the demo stands as after the input windows.
        for (const char *fill : {Statements::FillARAP, Statements::FillBankSaving, Statements::FillBankLoan}) {
            QVERIFY(db->execute(fill).ok());
            QCOMPARE(db->recordsAffected(), 0);
        }
        // Most balances ticked, numbered 0001 upward in name order without gaps.
        Recordset arap = db->openRecordset(Statements::SelectARAP);
        // n counts only ticked rows. A ticked row gets the next four-digit number ("0001", "0002",
        // ...), and an unticked row has no number and does not advance n. Any gap or repeat fails
        // the comparison.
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
        // The demo ticks most, but not all, of its 12 Type 0 clients.
        QVERIFY(ticked >= 8 && ticked < 12);

        // Three banks get letters: one with several accounts, one with a loan only.
        Recordset banks =
            db->openRecordset(Statements::bankSelection(Statements::BankLetterHead, BankItemTables::lineConditions(*db)));
        QCOMPARE(banks.recordCount(), 3);
        int severalAccounts = 0;
        int loanOnly = 0;
        for (; !banks.eof(); banks.moveNext()) {
            // The bank's ClientID is bound as the one parameter of the line queries.
            const QVariantList id{banks.value(QStringLiteral("ClientID"))};
            const int deposits = db->openRecordset(Statements::SelectBankSavingLines, id).recordCount();
            const int loans = db->openRecordset(Statements::SelectBankLoanLines, id).recordCount();
            // A bank with two or more deposit lines counts as having several accounts. One with no
            // deposits but at least one loan counts as loan-only.
            severalAccounts += deposits > 1 ? 1 : 0;
            loanOnly += (deposits == 0 && loans > 0) ? 1 : 0;
        }
        QCOMPARE(severalAccounts, 1);
        QCOMPARE(loanOnly, 1);
    }

    void sqliteShellShowsTablesAndCaptions_data()
    {
        QTest::addColumn<QString>("file");
        // The file names are looked up in the program folder.
        QTest::newRow("blank template") << "hz.sHZ";
        QTest::newRow("demo") << "demo.cfz";
    }

    void sqliteShellShowsTablesAndCaptions()
    {
        QFETCH(QString, file);
        // The system's sqlite3 shell reads the files without any code of the program. The test is
        // skipped where that shell is absent.
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        const QString path = QDir(m_programDir.path()).filePath(file);
        QProcess p;
        // -readonly keeps the shared files unchanged. Every argument after the path runs as its
        // own command: first the table list, then one "table.field=caption" line per FieldProperty
        // row.
        p.start(shell, {QStringLiteral("-readonly"), path, QStringLiteral(".tables"),
                        QStringLiteral("SELECT TableName || '.' || FieldName || '=' || Caption FROM FieldProperty")});
        // Waits up to 30 seconds for the shell; a shell still running after that fails the test.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Each required table name must appear in the shell's output; on failure the whole output
        // is printed.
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
        // Takes away every write permission from the template, so the target could not inherit one
        // from it.
        QFile::setPermissions(templ, QFile::ReadOwner | QFile::ReadGroup);
        const QString target = dir.filePath(QStringLiteral("新帐套.cfz"));
        Result<> r = AccountSetFiles::createFromTemplate(templ, target);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        // The new account set is a byte-for-byte copy of the template, yet it is still
        // owner-writable (next check).
        QCOMPARE(AccountSetFixture::fileBytes(target), AccountSetFixture::fileBytes(templ));
        QVERIFY(QFileInfo(target).permissions() & QFile::WriteOwner);
        auto db = Database::open(target).valueOr(nullptr);
        QVERIFY(db);
        QVERIFY(!db->isReadOnly());
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Client (ClientName, Type) VALUES ('x', 0)")).ok());
        // Closes the connection before the same target is created again over it.
        db.reset();

        // Over an existing file of that name: replaced.
        QVERIFY(AccountSetFiles::createFromTemplate(templ, target).ok());
        QCOMPARE(AccountSetFixture::fileBytes(target), AccountSetFixture::fileBytes(templ));
        // Only the template and the target are in the folder: no temporary or journal file
        // survived the replacement.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no leftovers

        // Failures say why and leave no file.
        r = AccountSetFiles::createFromTemplate(dir.filePath(QStringLiteral("missing.sHZ")),
                                                dir.filePath(QStringLiteral("b.cfz")));
        QVERIFY(!r.ok());
        QVERIFY(r.errorText().contains(u"missing.sHZ"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.cfz"))));
        // A target in a folder that does not exist fails with some text.
        r = AccountSetFiles::createFromTemplate(templ, dir.filePath(QStringLiteral("no/such/folder/c.cfz")));
        QVERIFY(!r.ok());
        QVERIFY(!r.errorText().isEmpty());
    }

    void newAccountSetRefusesTheOpenOne()
    {
        QTemporaryDir dir;
        const QString open = dir.filePath(QStringLiteral("open.cfz"));
        // The "engagement" fixture has 5 clients, which the check after the loop relies on.
        QVERIFY(AccountSetFixture::build(open, {QStringLiteral("engagement")}));
        auto db = Database::open(open).valueOr(nullptr);
        QVERIFY(db);
        const QByteArray before = AccountSetFixture::fileBytes(open);
        // Also when named another way (a link to it).
        const QString link = dir.filePath(QStringLiteral("link.cfz"));
        QVERIFY(QFile::link(open, link));
        // The third argument names the account set now open. The same file reached directly,
        // through a symbolic link, or through a "/./" path must each be refused with the same
        // message.
        for (const QString &target : {open, link, dir.path() + QStringLiteral("/./open.cfz")}) {
            const Result<> r = AccountSetFiles::createFromTemplate(AccountSetFiles::blankTemplatePath(), target, open);
            QVERIFY(!r.ok());
            QVERIFY2(r.errorText().contains(u"当前打开的帐套"), qPrintable(r.errorText()));
        }
        QCOMPARE(AccountSetFixture::fileBytes(open), before);
        // The open connection still reads all 5 clients, so the refused calls did not disturb the
        // file under it.
        QCOMPARE(db->openRecordset(QStringLiteral("select * from Client")).recordCount(), 5);
        // Another target next to it is fine.
        QVERIFY(AccountSetFiles::createFromTemplate(AccountSetFiles::blankTemplatePath(),
                                                    dir.filePath(QStringLiteral("other.cfz")), open)
                    .ok());
    }

    void compactsInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("帐套.cfz"));
        QVERIFY(makeSparse(path));
        // Odd permissions are set first, so the check after compaction shows they were carried
        // over.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const qint64 before = QFileInfo(path).size();
        const Result<> r = AccountSetFiles::packDatabase(path);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QVERIFY(QFileInfo(path).size() < before);
        // The compacted file has taken the original's place under its own name, and nothing else
        // is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("帐套.cfz")});
        QCOMPARE(integrity(path), QStringLiteral("ok"));
        // The mask 0x7777 keeps only Qt's sixteen permission bits. The User bits describe the
        // running process, which owns the file, so they mirror the Owner bits set above.
        QCOMPARE(QFileInfo(path).permissions() & 0x7777,
                 QFileDevice::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser
                                          | QFile::WriteUser));
        auto db = Database::open(path).valueOr(nullptr);
        QVERIFY(db);
        // Only the fixture's 4 ARAP rows survive, with their data and captions intact.
        QCOMPARE(db->openRecordset(QStringLiteral("select * from ARAP")).recordCount(), 4);
        QCOMPARE(db->openRecordset(Statements::SelectLetterARAP).text(QStringLiteral("ClientName")),
                 QStringLiteral("北方公司"));
        QCOMPARE(db->fieldCaption(QStringLiteral("ARAP"), QStringLiteral("Money1")), QStringLiteral("应收款数"));
        // The keys go on where they were.
        QVERIFY(db->execute(QStringLiteral("INSERT INTO ARAP (ClientID) VALUES (5)")).ok());
        // The fixture's rows and the 2000 deleted ones used keys up to 2004. A new key above that
        // shows the key counter was kept, so deleted keys are not handed out again.
        QVERIFY(db->lastInsertedKey() > 2004);
    }

    void compactsThroughALink()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.cfz"));
        QVERIFY(makeSparse(real));
        const QString link = dir.filePath(QStringLiteral("link.cfz"));
        QVERIFY(QFile::link(real, link));
        QVERIFY(AccountSetFiles::packDatabase(link).ok());
        // After compaction through the link, the link is still a link. The real file behind it was
        // compacted and is sound, and no temporary file was left in the folder.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(integrity(real), QStringLiteral("ok"));
        QVERIFY(tempFiles(dir.path()).isEmpty());
    }

    void compactionOfAMissingFileIsQuiet()
    {
        QTemporaryDir dir;
        // A missing file is an error with an empty text, so a caller has nothing to show. The same
        // holds for a folder.
        Result<> r = AccountSetFiles::packDatabase(dir.filePath(QStringLiteral("gone.cfz")));
        QVERIFY(!r.ok());
        QVERIFY(r.errorText().isEmpty());
        r = AccountSetFiles::packDatabase(dir.path()); // a folder is no plain file
        QVERIFY(!r.ok());
        QVERIFY(r.errorText().isEmpty());
        QVERIFY(tempFiles(dir.path()).isEmpty());
    }

    // Another process holds the account set open in a transaction while the
    // program closes it: compaction does not start, the other process's
    // commit lands in the file, and a connection left open over a compaction
    // can still write afterwards.
    void compactionNeverLosesAnotherConnectionsCommit_data()
    {
        // The SQL the other process runs: it leaves the transaction open and does not commit.
        QTest::addColumn<QString>("transaction"); // what the other process has begun
        QTest::newRow("writing") << "BEGIN; INSERT INTO Client (ClientName) VALUES ('另一进程写入的单位');";
        QTest::newRow("reading") << "BEGIN; SELECT count(*) FROM Client;";
    }
    void compactionNeverLosesAnotherConnectionsCommit()
    {
        QFETCH(QString, transaction);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.cfz"));
        QVERIFY(makeSparse(path));
        const int clientsBefore = clientCount(path);

        // This test program again, as another process with its own connection.
        QProcess other;
        // Merged channels let "ready" be read from the child's output with readAll.
        other.setProcessChannelMode(QProcess::MergedChannels);
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), path, transaction});
        QVERIFY(other.waitForStarted());
        QByteArray said;
        // The child's output is gathered until it says "ready" or stops. The next check makes sure
        // it is still running, that is, still holding its transaction.
        QTRY_VERIFY_WITH_TIMEOUT((said += other.readAll()).contains("ready") || other.state() != QProcess::Running,
                                 10000);
        QCOMPARE(other.state(), QProcess::Running);

        // Both data rows (a write and a read transaction) must make compaction give up with the
        // Busy code and a message about another program.
        const Result<> r = AccountSetFiles::packDatabase(path);
        QVERIFY(!r.ok());
        QCOMPARE(r.errorCode(), int(DbError::Busy));
        QVERIFY2(r.errorText().contains(QStringLiteral("正被另一个程序使用")), qPrintable(r.errorText()));

        // Any line on the child's input makes it commit. Exit code 0 means the commit succeeded
        // after the refused compaction.
        other.write("commit\n");
        QVERIFY(other.waitForFinished(10000));
        QCOMPARE(other.exitCode(), 0);
        // Only the writing row adds a client, so the expected count is clientsBefore plus 1 there
        // and plus 0 for the reading row.
        const int added = transaction.contains(QStringLiteral("INSERT")) ? 1 : 0;
        QCOMPARE(clientCount(path), clientsBefore + added);
        QCOMPARE(integrity(path), QStringLiteral("ok"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.cfz")});
    }

    void idleConnectionWritesAfterCompaction()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.cfz"));
        QVERIFY(makeSparse(path));
        // A connection is kept open with no transaction while the file is compacted.
        auto kept = Database::open(path).valueOr(nullptr); // open, no transaction
        QVERIFY(kept);
        const qint64 before = QFileInfo(path).size();
        const Result<> r = AccountSetFiles::packDatabase(path);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QVERIFY(QFileInfo(path).size() < before);
        // The old connection can still write after the compaction. Reopening the file shows its
        // row landed in the compacted file.
        const Result<> w = kept->execute(QStringLiteral("INSERT INTO Client (ClientName) VALUES ('压缩后写入')"));
        QVERIFY2(w.ok(), qPrintable(w.errorText()));
        kept.reset();
        auto again = Database::open(path).valueOr(nullptr);
        QVERIFY(again);
        QCOMPARE(again->openRecordset(QStringLiteral("SELECT count(*) FROM Client WHERE ClientName = '压缩后写入'"))
                     .value(0)
                     .toInt(),
                 1);
    }

    // A file or folder made read-only is left as it is, with a message that
    // says so, also for an administrator (tests run as root in CI).
    void readOnlyIsNotCompacted_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("read-only file") << false << "是只读文件";
        QTest::newRow("read-only folder") << true << "文件夹不能写入";
    }
    void readOnlyIsNotCompacted()
    {
        QFETCH(bool, folder);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.cfz"));
        QVERIFY(makeSparse(path));
        const QByteArray before = AccountSetFixture::fileBytes(path);
        // Either the file itself or its folder is made read-only.
        const QString locked = folder ? dir.path() : path;
        const QFile::Permissions kept = QFile::permissions(locked);
        // The folder keeps its execute bits, so the file inside it can still be reached and read.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther
                                                  | (folder ? QFile::ExeOwner | QFile::ExeUser : QFile::Permissions())));
        const Result<> r = AccountSetFiles::packDatabase(path);
        // Permissions are restored before any check, so a failing check cannot leave a folder that
        // the temporary directory cannot remove.
        QFile::setPermissions(locked, kept);
        QVERIFY(!r.ok());
        // The error code is the errno for permission denied, and the message tells a read-only
        // file apart from a folder that cannot be written.
        QCOMPARE(r.errorCode(), EACCES);
        QVERIFY2(r.errorText().contains(expected), qPrintable(r.errorText()));
        QCOMPARE(AccountSetFixture::fileBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.cfz")});
    }

    void compactionFailureLeavesTheOriginal_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("checking the file") << int(PackStep::Check);
        QTest::newRow("opening the account set") << int(PackStep::OpenSource);
        QTest::newRow("compacting") << int(PackStep::Vacuum);
    }

    void compactionFailureLeavesTheOriginal()
    {
        QFETCH(int, step);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.cfz"));
        QVERIFY(makeSparse(path));
        const QByteArray before = AccountSetFixture::fileBytes(path);
        // Makes the named step of packDatabase fail; cleanup undoes this after the test.
        AccountSetFiles::setPackFailureForTesting(PackStep(step));
        const Result<> r = AccountSetFiles::packDatabase(path);
        QVERIFY(!r.ok());
        QVERIFY(!r.errorText().isEmpty());
        QVERIFY(r.errorCode() != 0);
        // Whichever step fails, the original stays byte-identical and sound, with no leftover file
        // next to it.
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
            // 4096 bytes of 'x' take the place of a database file.
            f.write(QByteArray(4096, 'x'));
        }
        const Result<> r = AccountSetFiles::packDatabase(path);
        QVERIFY(!r.ok());
        QVERIFY(!r.errorText().isEmpty());
        QCOMPARE(r.errorCode(), 26); // the engine's "file is not a database"
        // The file keeps its content and no journal or temporary file appears.
        QCOMPARE(AccountSetFixture::fileBytes(path), QByteArray(4096, 'x'));
        QVERIFY(tempFiles(dir.path()).isEmpty());
    }

    void businessYear_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("year");
        // These rows show how the year is read. Leading blanks are skipped, and the number ends at
        // its first non-numeric character. Signs and exponents are read. A decimal rounds half to
        // even, so 2002.5 gives 2002 and 2003.5 gives 2004. Null, empty text, no leading number,
        // or a value beyond the int range give 0. Full-width digits give 0.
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
        // The same rule is checked on its own and through loadProjectInfo reading a stored row.
        QCOMPARE(AccountSetFiles::businessYearFrom(stored), year);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.cfz"));
        QVERIFY(AccountSetFixture::build(path));
        auto db = Database::open(path).valueOr(nullptr);
        QVERIFY(db);
        // stored is bound as a parameter, so a null QVariant is stored as NULL and text as text.
        // ClientName is NULL on purpose.
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Project (ClientName, BusinessYear) VALUES (NULL, ?)"), {stored})
                    .ok());
        const Result<ProjectInfo> read = AccountSetFiles::loadProjectInfo(*db);
        QVERIFY(read.ok());
        const ProjectInfo info = *read;
        QVERIFY(info.hasRow);
        QCOMPARE(info.businessYear, year);
        QCOMPARE(info.clientName, QString()); // null gives empty
    }

    void projectInfoOfANewAccountSet()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.cfz"));
        QVERIFY(AccountSetFixture::build(path));
        auto db = Database::open(path).valueOr(nullptr);
        QVERIFY(db);
        Result<ProjectInfo> info = AccountSetFiles::loadProjectInfo(*db);
        QVERIFY(info.ok());
        // An account set without a Project row reads as no row, year 0 and an empty name, and this
        // is still a success.
        QVERIFY(!info->hasRow);
        QCOMPARE(info->businessYear, 0);
        QCOMPARE(info->clientName, QString());

        // The first row counts.
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Project (ClientName, BusinessYear) VALUES ('甲', '2001年'), "
                                           "('乙', '2002年')"))
                    .ok());
        // With two rows, the one inserted first supplies both name and year.
        info = AccountSetFiles::loadProjectInfo(*db);
        QVERIFY(info.ok());
        QCOMPARE(info->clientName, QStringLiteral("甲"));
        QCOMPARE(info->businessYear, 2001);

        // A broken engagement table is an error with the engine's text.
        QVERIFY(db->execute(QStringLiteral("ALTER TABLE Project RENAME COLUMN BusinessYear TO Year")).ok());
        const Result<ProjectInfo> r = AccountSetFiles::loadProjectInfo(*db);
        QVERIFY(!r.ok());
        QVERIFY(r.errorText().contains(u"BusinessYear"));
    }
};

namespace {

// The other process of the compaction test: another program holding the
// account set open in a transaction. "--hold PATH SQL": runs SQL (which
// begins the transaction), says "ready", waits for a line on its input, then
// commits. Exit code 0 only when everything, the commit included, succeeded.
int holdTransaction(const char *path, const char *sql)
{
    sqlite3 *db = nullptr;
    // Opened read-write without the create flag, so a missing path fails rather than making an
    // empty database.
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    // The child waits up to 5 seconds on a lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    // Runs the SQL that begins and uses the transaction. Exit code 3 tells the parent it never got
    // that far.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return 3;
    std::puts("ready");
    // The flush sends "ready" into the pipe at once instead of leaving it in the stream's buffer,
    // where the parent would wait in vain.
    std::fflush(stdout);
    char line[64];
    // Blocks until the parent writes a line. End of input means the parent is gone, and the child
    // exits with 4.
    if (!std::fgets(line, sizeof line, stdin))
        return 4;
    // Each failing step has its own exit code (2 to 5), and only a successful commit gives 0.
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 5;
}

} // namespace

int main(int argc, char **argv)
{
    // The child mode is checked before any Qt setup, so the holding process never builds an
    // application.
    if (argc == 4 && std::strcmp(argv[1], "--hold") == 0)
        return holdTransaction(argv[2], argv[3]);
    // Prepares the environment before QApplication exists and finishes the setup after it is
    // built.
    TestSupport::prepareEnvironment();
    QApplication app(argc, argv);
    TestSupport::afterApplication();
    TestAccountSetFiles tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_accountsetfiles.moc"
