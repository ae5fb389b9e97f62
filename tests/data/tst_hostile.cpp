// Hostile and damaged account sets, as they come from a client's machine:
// real files, opened the way the program opens them, then every statement the
// program sends and every input window's grid fill run on them. Each file
// either works or is refused with a message in the program's words; nothing
// crashes or hangs, a refused file is left byte for byte as it was, and
// nothing is written beside the file. A save killed half-way leaves a sound
// file with either the old or the new rows.
#include "AccountSetFixture.h"
#include "data/AccountSetFiles.h"
#include "data/Database.h"
#include "data/DataControl.h"
#include "data/BankItemTables.h"
#include "data/Statements.h"
#include "FileFaults.h"
#include "TestSupport.h"

#include <QDir>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Converts the UTF-8 C strings that statements and table names are kept in to QString; every SQL
// text and table name these tests hand to the program goes through it.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The schema of a sound account set, as the fixture writes it; SomeRows and each damaging script
// are appended to this text.
QString schema()
{
    return AccountSetFixture::schemaScript();
}

// The five tables with the program's field names but no declared types, no
// keys and no constraints: any value and null fit anywhere.
const char LooseTables[] = R"(
CREATE TABLE Project (FirmName, Address, Tel, Fax, Zip, Contact, ClientName, BusinessType, BusinessYear);
CREATE TABLE Client (ClientID, ClientName, Address, Zip, Receiptor, Type);
CREATE TABLE ARAP (ARAPID, selected, "No", ClientID, ClientName, Money1, Moeny2, Note);
CREATE TABLE BankSaving (SavingID, BankID, BankName, AccountName, BankAccount, CurrencyName, Money, Rate, Note);
CREATE TABLE BankLoan (LoanID, BankID, BankName, BankAccount, CurrencyName, Money, StartDate, EndDate, Rate,
                       Interest, LoadCondition, Note);
CREATE TABLE FieldProperty (TableName, FieldName, Caption, Description);
)";

// Just enough rows for each statement to return something: one engagement, clients 1, 2 and 4, one
// ARAP row for client 1, and one saving row and one loan row whose BankID 4 points at client 4.
const char SomeRows[] = R"(
INSERT INTO Project (FirmName, Address, ClientName, BusinessYear) VALUES ('事务所', '地址', '公司', '2024年12月31日');
INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) VALUES
  (1, '甲公司', '甲地址', '1', '甲', 0), (2, '乙公司', '乙地址', '2', '乙', 0), (4, '银行A', 'A地址', '4', 'A', 1);
INSERT INTO ARAP (selected, "No", ClientID, ClientName, Money1) VALUES (1, '0001', 1, '甲公司', 100);
INSERT INTO BankSaving (BankID, BankName, AccountName, BankAccount, Money) VALUES (4, '银行A', '公司', '001', 5);
INSERT INTO BankLoan (BankID, BankName, BankAccount, Money) VALUES (4, '银行A', 'L1', 7);
)";

// How a hostile file must end: either refused at open with a message, or opened and read through
// with rows counted.
enum class Outcome { Refused, Works };

// Everything the program sends to an account set; returns the failures'
// texts (each must be there) and counts the rows read.
struct RunReport
{
    // One entry per failed call, as "step: error text", so a refused file shows which step refused
    // it and how many steps did.
    QStringList failures;
    // The sum of recordset rows walked and input-window grid rows; a file that must work needs
    // this above zero.
    qint64 rowsRead = 0;
    // Set when any failure carried an empty or blank text; hostileFile fails on it before it looks
    // at the outcome.
    bool silentFailure = false;
};

// Adds a failed Result to the report under the label of the step that produced it; a success
// leaves the report as it was.
void note(RunReport &report, const Result<> &r, const QString &what)
{
    if (r)
        return;
    // A blank text is flagged on its own, so a failure with no words cannot pass even when the
    // count of failures is right.
    if (r.errorText().trimmed().isEmpty())
        report.silentFailure = true;
    report.failures << what + QStringLiteral(": ") + r.errorText();
}

// Walks a recordset from its first row to its last and turns every field into text, so any
// conversion of huge, mistyped or null values happens here. A recordset that did not open is noted
// under the given label instead of being read.
void readAll(RunReport &report, Recordset &rs, const QString &what)
{
    if (!rs.isOpen()) {
        note(report, rs.openResult(), what);
        return;
    }
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        for (int i = 0; i < rs.fieldCount(); ++i)
            (void)rs.text(i);
        ++report.rowsRead;
    }
}

// Sends the file everything the program sends, in order: the three fills, the letter and envelope
// selections, each bank's saving, loan and item lines, a keyed seek on each main table, the
// engagement load and each input window's refresh. Failures are collected, not stopped on. When
// the open fails, that single failure is all the report holds.
RunReport runEverything(const QString &path)
{
    RunReport report;
    {
        Result<std::shared_ptr<Database>> r = Database::open(path);
        const auto db = r.valueOr(nullptr);
        if (!db) {
            note(report, Result<>::from(r), QStringLiteral("open"));
            return report;
        }
        // The fills run before any selection, so the reads below see the tables as the fills leave
        // them.
        for (const char *fill : {Statements::FillARAP, Statements::FillBankSaving, Statements::FillBankLoan})
            note(report, db->execute(s(fill)), s(fill));
        // The bank envelope selection is built from line conditions read out of this very
        // database, so the file's own item tables shape that statement.
        const QString selects[] = {
            s(Statements::SelectProject),
            s(Statements::SelectLetterARAP),
            s(Statements::SelectEnvelopeARAP),
            Statements::bankSelection(Statements::BankEnvelopeHead, BankItemTables::lineConditions(*db)),
        };
        for (const QString &sql : selects) {
            Recordset rs = db->openRecordset(sql);
            readAll(report, rs, sql);
        }
        // Opened apart from the other selections because its rows are walked a second time below,
        // one bank at a time.
        const QString bankSql = Statements::bankSelection(Statements::BankLetterHead, BankItemTables::lineConditions(*db));
        Recordset banks = db->openRecordset(bankSql);
        readAll(report, banks, bankSql);
        // If the bank letter selection failed, readAll has already noted it and the per-bank reads
        // are skipped.
        if (banks.isOpen()) {
            for (banks.moveFirst(); !banks.eof(); banks.moveNext()) {
                // Each bank's ClientID is bound as the one parameter of its saving, loan and
                // item-line statements; a null or text id from a loose file is bound just as it
                // comes.
                const QVariant id = banks.value(QStringLiteral("ClientID"));
                Recordset saving = db->openRecordset(s(Statements::SelectBankSavingLines), {id});
                readAll(report, saving, s(Statements::SelectBankSavingLines));
                Recordset loan = db->openRecordset(s(Statements::SelectBankLoanLines), {id});
                readAll(report, loan, s(Statements::SelectBankLoanLines));
                // Only the item tables the file holds are queried, one statement per table for
                // each bank.
                for (const BankItemTables::Table *t : BankItemTables::present(*db)) {
                    Recordset lines = db->openRecordset(BankItemTables::linesStatement(*t), {id});
                    readAll(report, lines, BankItemTables::linesStatement(*t));
                }
            }
        }
        // Opens each main table for keyed access: set the primary-key index, then seek key 1. The
        // seek is tried only once the index is set, so a table without that index counts as one
        // failure, not two.
        for (const char *name : {Statements::TableClient, Statements::TableARAP, Statements::TableBankSaving,
                                 Statements::TableBankLoan}) {
            TableRecordset table = db->openTable(s(name));
            if (!table.isOpen()) {
                note(report, table.openResult(), s(name));
                continue;
            }
            const Result<> index = table.setIndex(s(Statements::PrimaryKey));
            note(report, index, s(name));
            if (index)
                note(report, table.seek(QStringLiteral("="), 1), s(name));
        }
        // Loaded the way the program loads the engagement; the value is dropped and only a failure
        // is kept.
        note(report, Result<>::from(AccountSetFiles::loadProjectInfo(*db)), QStringLiteral("engagement"));
    }
    // The database handle above has gone out of scope before this; each input window's record
    // source is refreshed through a fresh DataControl that opens the file by its path, and its row
    // count is added to the total.
    for (const QString &sql : Statements::inputWindowSources()) {
        DataControl control;
        control.setDatabaseName(path);
        control.setRecordSource(sql);
        note(report, control.refresh(), sql);
        report.rowsRead += control.rowCount();
    }
    return report;
}

// Opens read-only and returns the first field of the first row as a number, or -1 when the file
// does not open, so a refused file can be looked at without being written.
qint64 count(const QString &path, const QString &sql)
{
    const auto db = Database::open(path, Database::OpenMode::ReadOnly).valueOr(nullptr);
    return db ? db->openRecordset(sql).value(0).toLongLong() : -1;
}

} // namespace

// Registers Outcome so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Outcome)

class TestHostile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;

private slots:
    // Prepares the program folder inside a temporary directory that lives for the whole test run.
    void initTestCase()
    {
        TestSupport::makeProgramFolder(m_programDir);
    }

    // Each row gives a file either as raw bytes or as a script that builds it, the outcome it must
    // reach and, for a refusal, a piece of the expected message, matched as a substring.
    void hostileFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // the file as it stands, or
        QTest::addColumn<QString>("script");    // the SQL that makes it
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");   // part of the refusal's text

        const QString refusedNotAccountSet = QStringLiteral("不是帐套数据库");
        // 500 repeats of one CJK character, 1500 bytes of UTF-8 with no SQLite header at all.
        QTest::newRow("not SQLite") << QString(500, u'帐').toUtf8() << QString() << Outcome::Refused
                                    << refusedNotAccountSet;
        QTest::newRow("empty file") << QByteArray("") << QString() << Outcome::Refused << refusedNotAccountSet;
        // The 16-byte magic string followed by 84 bytes of 0xFF fills the 100-byte header with
        // impossible values, and no page follows it.
        QTest::newRow("an SQLite header and nothing else")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\xff') << QString() << Outcome::Refused
            << QStringLiteral("帐套");
        // A sound SQLite file holding only an unrelated table; the message must list all five
        // missing tables.
        QTest::newRow("SQLite without our tables")
            << QByteArray() << QStringLiteral("CREATE TABLE Kunden(Name); INSERT INTO Kunden VALUES ('x');")
            << Outcome::Refused << QStringLiteral("找不到表 Project、Client、ARAP、BankSaving、BankLoan");
        // Views under the table names count as missing tables. The ARAP view recurses without end,
        // so the refusal has to come from the schema, before anything reads that view.
        QTest::newRow("views named like our tables")
            << QByteArray()
            << QStringLiteral("CREATE TABLE Project(a); CREATE TABLE Client(ClientID, ClientName, Type);"
                              "CREATE VIEW ARAP AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
                              "  SELECT x AS ARAPID, 1 AS selected, x AS ClientID FROM c;"
                              "CREATE VIEW BankSaving AS SELECT * FROM Client;"
                              "CREATE VIEW BankLoan AS SELECT * FROM Client;")
            << Outcome::Refused << QStringLiteral("找不到表 ARAP、BankSaving、BankLoan");

        // Missing columns are not grounds for refusal: the file must open, the statements must
        // cope, and at least one row must be read.
        QTest::newRow("tables missing the fields the letters read")
            << QByteArray()
            << QStringLiteral("CREATE TABLE Project (FirmName, ClientName);"
                              "CREATE TABLE Client (ClientID INTEGER PRIMARY KEY, ClientName);"
                              "CREATE TABLE ARAP (ARAPID INTEGER PRIMARY KEY, ClientID, ClientName);"
                              "CREATE TABLE BankSaving (SavingID INTEGER PRIMARY KEY, BankID);"
                              "CREATE TABLE BankLoan (LoanID INTEGER PRIMARY KEY, BankName);"
                              "CREATE TABLE FieldProperty (TableName);"
                              "INSERT INTO Project VALUES ('所', '公司'); INSERT INTO Client VALUES (1, '甲');"
                              "INSERT INTO ARAP VALUES (1, 1, '甲');")
            << Outcome::Works << QString();
        // The DELETEs fire none of these insert triggers, so the three tables end up empty with
        // all four triggers in place. The refusal must name each trigger, in the order they were
        // created.
        QTest::newRow("triggers that change other tables")
            << QByteArray()
            << schema() + s(SomeRows)
                   + QStringLiteral(
                       "CREATE TRIGGER wipe AFTER INSERT ON ARAP BEGIN DELETE FROM Client; "
                       "  UPDATE Project SET ClientName = '被改了'; END;"
                       "CREATE TRIGGER grow BEFORE INSERT ON BankSaving BEGIN "
                       "  INSERT INTO BankLoan (BankID, BankName, BankAccount) VALUES (99, '假银行', 'X'); END;"
                       "CREATE TRIGGER ext AFTER INSERT ON BankLoan BEGIN SELECT load_extension('/tmp/nothing'); END;"
                       "CREATE TRIGGER spin AFTER INSERT ON ARAP BEGIN "
                       "  SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                       "  SELECT x FROM c); END;"
                       "DELETE FROM ARAP; DELETE FROM BankSaving; DELETE FROM BankLoan;")
            << Outcome::Refused << QStringLiteral("帐套不会有的内容（触发器 wipe、触发器 grow、触发器 ext、触发器 spin）");
        // A trigger cannot name another file; one written into the schema behind
        // the engine's back is a damaged schema.
        QTest::newRow("trigger that attaches another file")
            << QByteArray()
            << schema()
                   + QStringLiteral(
                       "PRAGMA writable_schema = ON;"
                       "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES ('trigger', 'att', "
                       "  'ARAP', 0, 'CREATE TRIGGER att AFTER INSERT ON ARAP BEGIN ATTACH ''other.cfz'' AS o; "
                       "  INSERT INTO o.t VALUES (1); END');"
                       "PRAGMA writable_schema = OFF;")
            << Outcome::Refused << QStringLiteral("帐套");
        // FieldProperty becomes an endless view; the refusal names the view, so it is found in the
        // schema rather than by reading the view.
        QTest::newRow("view over an endless query")
            << QByteArray()
            << schema() + s(SomeRows)
                   + QStringLiteral("DROP TABLE FieldProperty; CREATE VIEW FieldProperty AS WITH RECURSIVE "
                                    "c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                    "SELECT 'ARAP' AS TableName, 'No' AS FieldName, x AS Caption, x AS Description "
                                    "FROM c;")
            << Outcome::Refused << QStringLiteral("帐套不会有的内容（视图 FieldProperty）");
        // Work the engine would do behind every read: a column of 900 MB for
        // each row, an index computed from the names.
        QTest::newRow("generated column of a gigabyte")
            << QByteArray()
            << schema() + s(SomeRows)
                   + QStringLiteral("ALTER TABLE ARAP ADD COLUMN big TEXT GENERATED ALWAYS AS "
                                    "(printf('%.*c', 900000000, 'x')) VIRTUAL;")
            << Outcome::Refused << QStringLiteral("帐套不会有的内容（生成列 ARAP.big）");
        // An index on an expression is refused by name, like the generated column above.
        QTest::newRow("index on an expression")
            << QByteArray() << schema() + s(SomeRows) + QStringLiteral("CREATE INDEX byName ON Client (lower(ClientName));")
            << Outcome::Refused << QStringLiteral("帐套不会有的内容（表达式索引 byName）");

        // An SQL expression, not a value: pasted by %1 into each UPDATE, it yields 1,048,576
        // copies of a three-byte character, 3,145,728 bytes of UTF-8 per field.
        const QString megabyte = QStringLiteral("replace(printf('%.*c', 1048576, 'x'), 'x', '长')");
        // Texts this long must still open, read and refresh; no refusal is expected.
        QTest::newRow("texts of a megabyte")
            << QByteArray()
            << schema() + s(SomeRows)
                   + QStringLiteral("UPDATE Project SET FirmName = %1, ClientName = %1, BusinessYear = '2024' || %1;"
                                    "UPDATE Client SET ClientName = %1, Address = %1;"
                                    "UPDATE ARAP SET \"No\" = %1, Note = %1, ClientName = %1;"
                                    "UPDATE BankSaving SET BankAccount = %1, AccountName = %1;"
                                    "UPDATE BankLoan SET BankAccount = %1, LoadCondition = %1;"
                                    "UPDATE FieldProperty SET Caption = %1 WHERE TableName = 'ARAP';")
                         .arg(megabyte)
            << Outcome::Works << QString();
        // The loose tables let any value sit anywhere: text ids and amounts, a blob amount, a text
        // primary key, and 9e999, which lies beyond the range of a double.
        QTest::newRow("text where a number belongs")
            << QByteArray()
            << s(LooseTables) + s(SomeRows)
                   + QStringLiteral("UPDATE Project SET BusinessYear = '二〇二四年';"
                                    "INSERT INTO Client VALUES ('七', '文字编号', '', '', '', '一');"
                                    "UPDATE Client SET Type = '1 ' WHERE ClientID = 4;"
                                    "UPDATE ARAP SET Money1 = '一百', Moeny2 = '1,000.00', selected = '是', ClientID = 'x';"
                                    "UPDATE BankSaving SET Money = '五元', BankID = '4.0';"
                                    "UPDATE BankLoan SET Money = x'00ff', StartDate = '不是日期', EndDate = 1e308;"
                                    "INSERT INTO ARAP (ARAPID, selected, Money1) VALUES ('键', 1, 9e999);")
            << Outcome::Works << QString();
        // Every field is null, apart from a second client row that sets only Type to 1; the run
        // must still read rows.
        QTest::newRow("nulls everywhere")
            << QByteArray()
            << s(LooseTables)
                   + QStringLiteral("INSERT INTO Project VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
                                    "INSERT INTO Client VALUES (NULL, NULL, NULL, NULL, NULL, NULL);"
                                    "INSERT INTO Client VALUES (NULL, NULL, NULL, NULL, NULL, 1);"
                                    "INSERT INTO ARAP VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
                                    "INSERT INTO BankSaving (BankID, BankAccount) VALUES (NULL, NULL);"
                                    "INSERT INTO BankLoan (BankID, BankAccount) VALUES (NULL, NULL);"
                                    "INSERT INTO FieldProperty VALUES (NULL, NULL, NULL, NULL);")
            << Outcome::Works << QString();
        // A million extra ARAP rows. Each thousandth is selected (x % 1000 = 0 is 1 for x = 1000,
        // 2000 and so on), so 1000 selected rows plus the seed's one; ClientIDs run from 11 to
        // 1,000,010 and match no client.
        QTest::newRow("a million balance rows")
            << QByteArray()
            << schema() + s(SomeRows)
                   + QStringLiteral("INSERT INTO ARAP (selected, \"No\", ClientID, ClientName, Money1, Moeny2) "
                                    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) "
                                    "SELECT x % 1000 = 0, printf('%07d', x), x + 10, '往来户' || x, x * 1.5, NULL FROM c;")
            << Outcome::Works << QString();
    }

    // Builds the row's file, records its bytes and a few values, runs everything on it, then
    // checks the outcome and that nothing was made beside the file.
    void hostileFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, script);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("客户.cfz"));
        // An empty script means the bytes are the file; for the empty-file row this writes zero
        // bytes.
        if (script.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else {
            const QString e = AccountSetFixture::runScript(path, script);
            QVERIFY2(e.isEmpty(), qPrintable(e));
        }
        // Taken before the run, so that a refusal can be shown to have left the file byte for byte
        // as it was.
        const QByteArray before = AccountSetFixture::fileBytes(path);
        // -1 for a file that does not open; it is compared again only for files that must work.
        const qint64 clientsBefore = count(path, QStringLiteral("select count(*) from Client"));
        // For a file that must work, the engagement's ClientName is kept so that afterwards the
        // run can be shown not to have rewritten it.
        const QString companyBefore = outcome == Outcome::Works
            ? Database::open(path).valueOr(nullptr)->openRecordset(s(Statements::SelectProject)).text(QStringLiteral("ClientName"))
            : QString();

        const RunReport report = runEverything(path);
        // A failure with no text fails the test outright; the collected failures are printed with
        // it.
        QVERIFY2(!report.silentFailure, qPrintable(report.failures.join(u'\n')));
        // At most 600 characters of failures are logged, since a run on a bad file can collect
        // many long texts.
        qInfo("%lld rows read; failures: %s", report.rowsRead, qPrintable(report.failures.join(QStringLiteral("; ")).left(600)));

        if (outcome == Outcome::Refused) {
            QCOMPARE(report.failures.size(), 1); // refused at open, before anything ran
            QVERIFY2(report.failures.first().contains(message), qPrintable(report.failures.first()));
            // The refusal must name the file by its full path.
            QVERIFY2(report.failures.first().contains(path), "the message does not name the file");
            // A refused file is left byte for byte as it was.
            QCOMPARE(AccountSetFixture::fileBytes(path), before);
        } else {
            QVERIFY(report.rowsRead > 0);
            // The file's own triggers and views did nothing to other tables.
            QCOMPARE(count(path, QStringLiteral("select count(*) from Client")), clientsBefore);
            const auto db = Database::open(path).valueOr(nullptr);
            QVERIFY(db);
            QCOMPARE(db->openRecordset(s(Statements::SelectProject)).text(QStringLiteral("ClientName")), companyBefore);
            QCOMPARE(db->openRecordset(QStringLiteral("PRAGMA integrity_check")).text(0), QStringLiteral("ok"));
        }
        // Nothing beside the file: no journal left, no other file made.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("客户.cfz")});
        // A relative path, so this checks the current directory, where an ATTACH of 'other.cfz'
        // would create it.
        QVERIFY(!QFileInfo::exists(QStringLiteral("other.cfz")));
    }

    // A file cut short (a copy that stopped at 99 %) or with a broken index
    // is refused at open with a message that names it, before any figure is
    // read from it: a damaged index returns no rows where there are some.
    // So is one that was sound when opened before and has changed since.
    void damagedFileIsRefused_data()
    {
        // How the file is damaged once it has been built and checked: cut short or an index page
        // overwritten.
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut at 99 %") << "cut";
        QTest::newRow("index page overwritten") << "index";
    }
    void damagedFileIsRefused()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("客户.cfz"));
        // 3000 ARAP rows with 60-character notes in one transaction spread the table and its
        // ClientID index over many pages, so a cut or an overwritten page lands in real data.
        QString script = schema() + s(SomeRows) + QStringLiteral("BEGIN;");
        for (int i = 0; i < 3000; ++i)
            script += QStringLiteral("INSERT INTO ARAP (ClientID, ClientName, Note) VALUES (%1, '往来户%1', '%2');")
                          .arg(i % 50)
                          .arg(QString(60, u'注'));
        script += QStringLiteral("COMMIT;");
        QVERIFY(AccountSetFixture::runScript(path, script).isEmpty());
        // Sound when first opened: a later open must not take that for granted
        // once the file has changed (a file is read through once per change).
        QVERIFY(Database::open(path, Database::OpenMode::ReadOnly));
        // The modification time at that check; the damaged file is later stamped two seconds after
        // it, so the next open sees a change.
        const QDateTime checked = QFileInfo(path).lastModified();
        if (damage == QLatin1String("cut")) {
            QFile f(path);
            // Cuts to 99 % rounded down to whole 4096-byte units; a 1,000,000-byte file gives
            // 990,000, then 241 units, 987,136 bytes.
            QVERIFY(f.resize(f.size() * 99 / 100 / 4096 * 4096));
        } else {
            // The first page of the index of ARAP.ClientID overwritten, as a bad sector would.
            const qint64 root = count(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'ARAP_ClientID'"));
            const qint64 pageSize = count(path, QStringLiteral("PRAGMA page_size"));
            // Page 1 holds the header and the schema, so an index root must lie past it.
            QVERIFY(root > 1 && pageSize > 0);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek((root - 1) * pageSize));
            // The whole page is overwritten with 0x5A bytes, and all of them must be written.
            QCOMPARE(f.write(QByteArray(int(pageSize), '\x5a')), pageSize);
        }
        {
            // Written later than the check, as a bad sector found by a later write would be.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Stamped after the check, as a bad sector found by a later write would be.
            QVERIFY(f.setFileTime(checked.addSecs(2), QFileDevice::FileModificationTime));
        }
        const QByteArray before = AccountSetFixture::fileBytes(path);
        // Both modes must refuse with the Damaged code, read-write first and then read-only, and
        // neither may write the file or leave a journal.
        Result<std::shared_ptr<Database>> r = Database::open(path);
        QVERIFY(!r);
        QCOMPARE(r.errorCode(), int(DbError::Damaged));
        QVERIFY2(r.errorText().contains(QStringLiteral("已损坏")) && r.errorText().contains(path), qPrintable(r.errorText()));
        r = Database::open(path, Database::OpenMode::ReadOnly);
        QVERIFY(!r);
        QCOMPARE(r.errorCode(), int(DbError::Damaged));
        QCOMPARE(AccountSetFixture::fileBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("客户.cfz")});
    }

    // An account set another tool left in WAL mode: opened for writing it
    // goes back to a rollback journal; opened read-only it is read as it is.
    // Either way nothing is left beside it.
    void walAccountSet_data()
    {
        // Whether the WAL file is opened read-only or for writing.
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-write") << false;
        QTest::newRow("read-only") << true;
    }
    void walAccountSet()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("客户.cfz"));
        // The script leaves the file in WAL mode.
        QVERIFY(AccountSetFixture::runScript(path, schema() + s(SomeRows) + QStringLiteral("PRAGMA journal_mode = WAL;"))
                    .isEmpty());
        // Byte 18 of the SQLite header is the file format write version: 1 for a rollback journal,
        // 2 for WAL.
        const auto journalByte = [&path] { return AccountSetFixture::fileBytes(path).at(18); };
        QCOMPARE(int(journalByte()), 2);
        {
            Result<std::shared_ptr<Database>> r = Database::open(path, readOnly ? Database::OpenMode::ReadOnly : Database::OpenMode::ReadWrite);
            auto db = r.valueOr(nullptr);
            QVERIFY2(db, qPrintable(r.errorText()));
            // The three clients from SomeRows must be readable in either mode.
            QCOMPARE(db->openRecordset(QStringLiteral("SELECT count(*) FROM Client")).value(0).toInt(), 3);
        }
        // Checked after the handle's scope has closed: a read-write open has gone back to a
        // rollback journal, while a read-only open leaves the WAL mark.
        QCOMPARE(int(journalByte()), readOnly ? 2 : 1);
        // No -wal or -shm file may be left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("客户.cfz")});
    }

    // A save (one transaction of row updates through the table by key) killed
    // at points through its writes: the journal half-written, the journal
    // whole and the file half-written, the commit under way.
    void killedSaveLeavesOldOrNewRows_data()
    {
        // How far through the save's measured bytes its writes are stopped.
        QTest::addColumn<int>("percent");
        for (int p : {1, 10, 30, 50, 70, 90, 99})
            QTest::addRow("%d%% of the writes", p) << p;
    }

    void killedSaveLeavesOldOrNewRows()
    {
        QFETCH(int, percent);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("帐套.cfz"));
        // 3000 ARAP rows, each with Money1 = 1 and a 200-character note, so the save rewrites many
        // pages.
        QVERIFY(AccountSetFixture::runScript(path, schema()
                                                       + QStringLiteral(
                                                           "INSERT INTO ARAP (ClientID, ClientName, Money1, Note) "
                                                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                                           "FROM c WHERE x < 3000) "
                                                           "SELECT x, '往来户' || x, 1, printf('%.*c', 200, 'n') FROM c;"))
                    .isEmpty());
        // The untouched file, written back after the measuring save.
        const QByteArray pristine = AccountSetFixture::fileBytes(path);

        // One transaction: BEGIN, then for each key from 1 to 3000 a seek through PrimaryKey, an
        // edit setting Money1 to 2 and a new 200-character note, an update, and finally COMMIT.
        // Any failure returns at once, leaving the transaction uncommitted.
        auto save = [&path]() -> Result<> {
            const Result<std::shared_ptr<Database>> opened = Database::open(path);
            if (!opened)
                return opened.error();
            const std::shared_ptr<Database> db = *opened;
            Result<> r;
            if (!(r = db->execute(QStringLiteral("BEGIN"))))
                return r;
            TableRecordset table = db->openTable(QStringLiteral("ARAP"));
            if (!(r = table.setIndex(QStringLiteral("PrimaryKey"))))
                return r;
            for (qint64 key = 1; key <= 3000; ++key) {
                if (!(r = table.seek(QStringLiteral("="), key)))
                    return r;
                // A key that is not found is a failure, so a missing row cannot pass as saved.
                if (table.noMatch())
                    return Result<>::failure(QStringLiteral("row %1 not found").arg(key));
                if (!(r = table.edit()) || !(r = table.setValue(QStringLiteral("Money1"), 2.0))
                    || !(r = table.setValue(QStringLiteral("Note"), QString(200, u'新'))) || !(r = table.update()))
                    return r;
            }
            return db->execute(QStringLiteral("COMMIT"));
        };

        // How much a whole save writes, measured on a copy.
        FileFaults::failWritesAfter(dir.path(), qint64(1) << 40);
        const Result<> saved = save();
        QVERIFY2(saved, qPrintable(saved.errorText()));
        const qint64 total = FileFaults::bytesWritten();
        FileFaults::reset();
        // The measuring save must have changed all 3000 rows.
        QCOMPARE(count(path, QStringLiteral("select count(*) from ARAP where Money1 = 2")), 3000);
        {
            // The old rows are put back so that the killed save starts from the same file.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(pristine);
        }

        // For example, a total of 2,000,000 bytes at 30 % stops the writes at 600,000.
        const qint64 mark = total * percent / 100;
        const FileFaults::ChildResult r = FileFaults::runInChild(
            [&dir, mark](int notify) { FileFaults::stopWritesAfter(dir.path(), mark, notify); }, save);
        // r.stopped must be set: the save has to be cut off at the mark rather than finish or fail
        // before it.
        QVERIFY2(r.stopped, qPrintable(r.text));

        // The next open rolls back what the killed save left; the rows are all old or all new.
        const auto db = Database::open(path).valueOr(nullptr);
        QVERIFY(db);
        // The file must be sound after the rollback.
        QCOMPARE(db->openRecordset(QStringLiteral("PRAGMA integrity_check")).text(0), QStringLiteral("ok"));
        const qint64 changed = db->openRecordset(QStringLiteral("select count(*) from ARAP where Money1 = 2")).value(0).toLongLong();
        const qint64 rows = db->openRecordset(QStringLiteral("select count(*) from ARAP")).value(0).toLongLong();
        // No row is lost or added, whether the save is rolled back or kept.
        QCOMPARE(rows, 3000);
        QVERIFY2(changed == 0 || changed == 3000, qPrintable(QString::number(changed)));
    }
};

TAVO_TEST_MAIN(TestHostile)
#include "tst_hostile.moc"
