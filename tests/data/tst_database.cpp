// The database layer on real account sets: opening and refusing files, action
// statements and their errors, record sets (moving, fields, text forms,
// changing the engagement row), tables by key, header texts, the data control.
#include "AccountSetFixture.h"
#include "data/Database.h"
#include "data/DataControl.h"
#include "data/FieldValues.h"
#include "data/Savepoint.h"
#include "data/Statements.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <sqlite3.h>

// Each test builds its own account set in m_dir, so no test sees another's changes.
class TestDatabase : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_counter = 0;

    // The counter goes up before use: the first file is set1.cfz and each call gives a new name.
    QString newPath() { return m_dir.filePath(QStringLiteral("set%1.cfz").arg(++m_counter)); }

    // Returns null if building or opening fails, and prints the open error as a warning. pathOut
    // is filled only once the file has been built.
    std::shared_ptr<Database> openFixture(const QStringList &fixtures, QString *pathOut = nullptr)
    {
        const QString path = newPath();
        if (!AccountSetFixture::build(path, fixtures))
            return nullptr;
        if (pathOut)
            *pathOut = path;
        Result<std::shared_ptr<Database>> r = Database::open(path);
        auto db = r.valueOr(nullptr);
        if (!db)
            qWarning("%s", qPrintable(r.errorText()));
        return db;
    }

    // Reads the first field of the first row through a separate read-only connection, so the
    // result is what the file holds. An integer becomes qlonglong, a real becomes double and text
    // becomes QString. NULL, a blob, no row or a failed query give an invalid QVariant.
    static QVariant rawValue(const QString &path, const QString &sql)
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *st = nullptr;
        QVariant v;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW) {
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                v = qlonglong(sqlite3_column_int64(st, 0));
                break;
            case SQLITE_FLOAT:
                v = sqlite3_column_double(st, 0);
                break;
            case SQLITE_TEXT:
                v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                break;
            default:
                break;
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return v;
    }

private slots:
    void opensAnAccountSetSafely()
    {
        QString path;
        auto db = openFixture({QStringLiteral("engagement")}, &path);
        QVERIFY(db);
        QVERIFY(db->isOpen());
        QCOMPARE(db->name(), path);
        QVERIFY(!db->isReadOnly());
        int defensive = -1;
        // A negative first value asks SQLite for the current setting without changing it. The
        // setting is written to the last argument.
        sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
        QCOMPARE(defensive, 1);
        int trusted = -1;
        sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
        QCOMPARE(trusted, 0);
        Recordset journal = db->openRecordset(QStringLiteral("PRAGMA journal_mode"));
        // In delete journal mode no -journal file outlives a transaction, and no -wal file is ever
        // made. The checks after close rely on that.
        QCOMPARE(journal.text(0), QStringLiteral("delete"));
        db->close();
        QVERIFY(!db->isOpen());
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }

    void refusesWhatIsNoAccountSet_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<int>("number");
        // fragment must appear in the error text and number is the expected error code. Only a
        // missing file gives FileNotFound; every other kind is NotAccountSet.
        QTest::newRow("a text file") << "text" << "不是帐套数据库（无法识别的数据库格式）" << int(DbError::NotAccountSet);
        // A zero-length file lacks all five tables, and the message names each one.
        QTest::newRow("an empty file") << "empty" << "找不到表 Project、Client、ARAP、BankSaving、BankLoan"
                                       << int(DbError::NotAccountSet);
        QTest::newRow("another SQLite database") << "other" << "不是帐套数据库：找不到表 Project"
                                                 << int(DbError::NotAccountSet);
        // The "four" kind is a full account set with BankLoan dropped, so only that table is
        // named.
        QTest::newRow("one table missing") << "four" << "找不到表 BankLoan。" << int(DbError::NotAccountSet);
        QTest::newRow("a missing file") << "missing" << "找不到帐套文件" << int(DbError::FileNotFound);
        QTest::newRow("a folder") << "folder" << "不是文件" << int(DbError::NotAccountSet);
    }

    void refusesWhatIsNoAccountSet()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fragment);
        QFETCH(int, number);
        const QString path = newPath();
        if (kind == u"text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The text is long enough to fill the place of a database header, so it is refused as
            // an unknown format and not taken for an empty file.
            f.write("这不是数据库，只是一段文字。\nnot a database at all, just some text that is long enough "
                    "to fill a header of one hundred bytes or so ..........................\n");
        } else if (kind == u"empty") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == u"other") {
            QVERIFY(AccountSetFixture::runScript(path, QStringLiteral("CREATE TABLE Notes(x); INSERT INTO Notes "
                                                                      "VALUES (1);"))
                        .isEmpty());
        } else if (kind == u"four") {
            QVERIFY(AccountSetFixture::build(path));
            QVERIFY(AccountSetFixture::runScript(path, QStringLiteral("DROP TABLE BankLoan;")).isEmpty());
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        }
        // Bytes and modification time are taken before opening, to prove a refused open writes
        // nothing. For the missing kind, no file is created here.
        const QByteArray before = AccountSetFixture::fileBytes(path);
        const QDateTime modified = QFileInfo(path).lastModified();

        Result<std::shared_ptr<Database>> r = Database::open(path);
        auto db = r.valueOr(nullptr);
        QVERIFY(!db);
        QVERIFY(!r.ok());
        QVERIFY2(r.errorText().contains(fragment), qPrintable(r.errorText()));
        // Every kind except the missing file must name the path in the error.
        if (kind != u"missing")
            QVERIFY2(r.errorText().contains(path), qPrintable(r.errorText()));
        QCOMPARE(r.errorCode(), number);
        // Nothing changed, nothing created beside it.
        QCOMPARE(AccountSetFixture::fileBytes(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        // A refused open must not create the missing file, and the other files must still exist.
        QCOMPARE(QFileInfo::exists(path), kind != u"missing");
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }

    void hostileSchemaStaysInside()
    {
        QString path;
        QVERIFY(AccountSetFixture::build(path = newPath(), {QStringLiteral("engagement")}));
        QVERIFY(AccountSetFixture::runScript(path, QStringLiteral("CREATE VIEW Leak AS SELECT * FROM "
                                                                  "pragma_database_list;"))
                    .isEmpty());
        // A view is nothing an account set holds: the file is refused at open.
        const Result<std::shared_ptr<Database>> refused = Database::open(path);
        QVERIFY(!refused);
        QCOMPARE(refused.errorCode(), int(DbError::NotAccountSet));
        QVERIFY2(refused.errorText().contains(u"视图 Leak"), qPrintable(refused.errorText()));
        // With the view dropped, the same file opens.
        QVERIFY(AccountSetFixture::runScript(path, QStringLiteral("DROP VIEW Leak;")).isEmpty());
        auto db = Database::open(path).valueOr(nullptr);
        QVERIFY(db);
        // An untrusted schema cannot reach the connection's own pragmas either.
        Recordset leak = db->openRecordset(QStringLiteral("select * from pragma_database_list"));
        QVERIFY(leak.isOpen());
        // Defensive mode: the schema cannot be written around the engine.
        db->execute(QStringLiteral("PRAGMA writable_schema = ON"));
        const Result<> r = db->execute(QStringLiteral("UPDATE sqlite_master SET sql = 'x' WHERE name = 'ARAP'"));
        QVERIFY(!r.ok());
        // The failed schema write leaves ARAP readable.
        QVERIFY(db->openRecordset(QStringLiteral("select * from ARAP")).isOpen());
    }

    void executeNeverStopsTheCaller()
    {
        auto db = openFixture({QStringLiteral("engagement")});
        QVERIFY(db);
        Result<> r = db->execute(QStringLiteral("INSERT INTO Nowhere (x) VALUES (1)"));
        QVERIFY(!r.ok());
        QVERIFY(r.errorText().contains(u"no such table: Nowhere"));
        // An SQL error carries SQLite's own code. A closed database carries a DbError code
        // instead, as checked below.
        QCOMPARE(r.errorCode(), SQLITE_ERROR);

        // A second statement after the first is refused before anything runs.
        r = db->execute(QStringLiteral("DELETE FROM Client; DROP TABLE Project"));
        QVERIFY(!r.ok());
        // All five clients remain and Project still exists, so neither part of the two-statement
        // text ran.
        QCOMPARE(db->openRecordset(QStringLiteral("select * from Client")).recordCount(), 5);
        QVERIFY(db->openRecordset(QStringLiteral("select * from Project")).isOpen());

        // Values are bound in order to the ? placeholders; exactly one client has key 1.
        r = db->execute(QStringLiteral("UPDATE Client SET Zip = ? WHERE ClientID = ?"), {QStringLiteral("9"), 1});
        QVERIFY(r.ok());
        QCOMPARE(db->recordsAffected(), 1);
        // Statements after closing fail with a clear text.
        db->close();
        r = db->execute(Statements::FillARAP);
        QVERIFY(!r.ok());
        QCOMPARE(r.errorCode(), int(DbError::DatabaseClosed));
    }

    void savepointKeepsOnlyWhatWasReleased_data()
    {
        // zipsOnDisk holds client 1's Zip, a comma, then client 2's. Client 2's change reaches the
        // file only when both savepoints are released. An unreleased outer savepoint discards both
        // changes, even if the inner one was released.
        QTest::addColumn<bool>("releaseInner");
        QTest::addColumn<bool>("releaseOuter");
        QTest::addColumn<QString>("zipsOnDisk"); // of clients 1 and 2 after the scope
        QTest::newRow("both released") << true << true << "outer,inner";
        QTest::newRow("inner left unreleased") << false << true << "outer,";
        QTest::newRow("outer left unreleased") << true << false << ",";
        QTest::newRow("none released") << false << false << ",";
    }

    void savepointKeepsOnlyWhatWasReleased()
    {
        QFETCH(bool, releaseInner);
        QFETCH(bool, releaseOuter);
        QFETCH(QString, zipsOnDisk);
        QString path;
        auto db = openFixture({QStringLiteral("engagement")}, &path);
        QVERIFY(db);
        // Every Zip starts empty, so a discarded change reads back as an empty string.
        QVERIFY(db->execute(QStringLiteral("UPDATE Client SET Zip = ''")).ok());
        {
            // The expected values show that leaving a scope without release() undoes that
            // savepoint's changes.
            Database::Savepoint outer(*db, QStringLiteral("outer_step"));
            QVERIFY(outer.begun());
            QVERIFY(db->execute(QStringLiteral("UPDATE Client SET Zip = 'outer' WHERE ClientID = 1")).ok());
            {
                Database::Savepoint inner(*db, QStringLiteral("inner_step"));
                QVERIFY(inner.begun());
                QVERIFY(db->execute(QStringLiteral("UPDATE Client SET Zip = 'inner' WHERE ClientID = 2")).ok());
                if (releaseInner)
                    QVERIFY(inner.release().ok());
            }
            if (releaseOuter)
                QVERIFY(outer.release().ok());
        }
        // Read by another connection: what the file holds, not what this one sees.
        const QString zips = rawValue(path, QStringLiteral("SELECT Zip FROM Client WHERE ClientID = 1")).toString()
                             + u',' + rawValue(path, QStringLiteral("SELECT Zip FROM Client WHERE ClientID = 2")).toString();
        QCOMPARE(zips, zipsOnDisk);
        // No savepoint is left open: a plain transaction can begin.
        QVERIFY(db->execute(QStringLiteral("BEGIN")).ok());
        QVERIFY(db->execute(QStringLiteral("COMMIT")).ok());
    }

    void savepointOnAClosedDatabaseDoesNothing()
    {
        auto db = openFixture({QStringLiteral("engagement")});
        QVERIFY(db);
        db->close();
        Database::Savepoint savepoint(*db, QStringLiteral("closed_step"));
        QVERIFY(!savepoint.begun());
        // begun() returns a result whose error code says the database is closed. release() on a
        // savepoint that never began fails too.
        QCOMPARE(savepoint.begun().errorCode(), int(DbError::DatabaseClosed));
        QVERIFY(!savepoint.release());
    }

    void boundParametersAreValues()
    {
        auto db = openFixture({QStringLiteral("engagement")});
        QVERIFY(db);
        Recordset rs = db->openRecordset(QStringLiteral("select * from Client where ClientName = ?"),
                                         {QStringLiteral("x' or '1'='1")});
        QVERIFY(rs.isOpen());
        QCOMPARE(rs.recordCount(), 0);
        rs = db->openRecordset(QStringLiteral("select * from Client where ClientName = ?"), {QStringLiteral("乙公司")});
        QCOMPARE(rs.recordCount(), 1);
        // A placeholder with no value leaves the recordset unopened, with an error text that
        // mentions 参数.
        rs = db->openRecordset(QStringLiteral("select * from Client where ClientID = ?"));
        QVERIFY(!rs.isOpen());
        QVERIFY(rs.openResult().errorText().contains(u"参数"));
    }

    void movesThroughRows()
    {
        auto db = openFixture({QStringLiteral("engagement")});
        QVERIFY(db);
        Recordset rs = db->openRecordset(QStringLiteral("select * from Client order by ClientID"));
        QVERIFY(rs.isOpen());
        QCOMPARE(rs.recordCount(), 5);
        QVERIFY(!rs.eof());
        QVERIFY(!rs.bof());
        // A new recordset stands on its first row. Field names are found regardless of case, as
        // "clientname" and "CLIENTID" show.
        QCOMPARE(rs.text(QStringLiteral("ClientName")), QStringLiteral("甲公司"));
        rs.moveLast();
        // Positions count from zero, so the last of five rows is at 4.
        QCOMPARE(rs.absolutePosition(), 4);
        QCOMPARE(rs.text(QStringLiteral("clientname")), QStringLiteral("银行B"));
        // Moving past the last row gives eof and invalid values. A further moveNext stays at eof.
        rs.moveNext();
        QVERIFY(rs.eof());
        QVERIFY(!rs.value(0).isValid());
        rs.moveNext();
        QVERIFY(rs.eof());
        rs.moveFirst();
        QCOMPARE(rs.value(QStringLiteral("CLIENTID")).toInt(), 1);
        // movePrevious from the first row gives bof. moveNext from there returns to the first row.
        rs.movePrevious();
        QVERIFY(rs.bof());
        rs.moveNext();
        QCOMPARE(rs.value(0).toInt(), 1);

        int n = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            ++n;
        QCOMPARE(n, 5);

        Recordset empty = db->openRecordset(QStringLiteral("select * from ARAP"));
        QVERIFY(empty.isOpen());
        // With no rows, both eof and bof hold, and moveLast stays at eof. The field count still
        // comes from ARAP's eight columns.
        QVERIFY(empty.eof());
        QVERIFY(empty.bof());
        QCOMPARE(empty.recordCount(), 0);
        QCOMPARE(empty.fieldCount(), 8);
        empty.moveLast();
        QVERIFY(empty.eof());

        Recordset bad = db->openRecordset(QStringLiteral("select * from Nowhere"));
        QVERIFY(!bad.isOpen());
        QVERIFY(bad.openResult().errorText().contains(u"Nowhere"));
    }

    void fieldTypes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("header");

        // Each row is named table.field, for example "ARAP.Money1". pos is the field's zero-based
        // column position.
        const auto row = [](const char *table, int pos, const char *name, int type, int size, const char *header) {
            QTest::addRow("%s.%s", table, name) << QString::fromUtf8(table) << pos << QString::fromUtf8(name) << type
                                                << size << QString::fromUtf8(header);
        };
        using namespace FieldType;
        row("Client", 0, "ClientID", Long, 4, "编号");
        row("Client", 1, "ClientName", Text, 100, "名称");
        row("Client", 2, "Address", Text, 200, "地址");
        row("Client", 3, "Zip", Text, 20, "邮政编码");
        row("Client", 4, "Receiptor", Text, 50, "联系人");
        row("Client", 5, "Type", Integer, 2, "类型");
        row("ARAP", 0, "ARAPID", Long, 4, "序号");
        row("ARAP", 1, "selected", Boolean, 1, "选择");
        row("ARAP", 2, "No", Text, 10, "发函编号");
        row("ARAP", 3, "ClientID", Long, 4, "客户编号");
        row("ARAP", 4, "ClientName", Text, 100, "名称");
        row("ARAP", 5, "Money1", Double, 8, "应收款数");
        row("ARAP", 6, "Moeny2", Double, 8, "应付款数");
        row("ARAP", 7, "Note", Text, 200, "备注");
        row("BankSaving", 0, "SavingID", Long, 4, "序号");
        row("BankSaving", 1, "BankID", Long, 4, "银行编号");
        row("BankSaving", 2, "BankName", Text, 100, "银行名称");
        row("BankSaving", 3, "AccountName", Text, 100, "帐户名称");
        row("BankSaving", 4, "BankAccount", Text, 50, "银行帐号");
        row("BankSaving", 5, "CurrencyName", Text, 20, "币种");
        row("BankSaving", 6, "Money", Double, 8, "余额");
        row("BankSaving", 7, "Rate", Text, 30, "利率");
        row("BankSaving", 8, "Note", Text, 200, "备注");
        row("BankLoan", 0, "LoanID", Long, 4, "序号");
        row("BankLoan", 1, "BankID", Long, 4, "银行编号");
        row("BankLoan", 2, "BankName", Text, 100, "银行名称");
        row("BankLoan", 3, "BankAccount", Text, 50, "帐户帐号");
        row("BankLoan", 4, "CurrencyName", Text, 20, "币种");
        row("BankLoan", 5, "Money", Double, 8, "余额");
        row("BankLoan", 6, "StartDate", Date, 8, "借款日期");
        row("BankLoan", 7, "EndDate", Date, 8, "还款日期");
        row("BankLoan", 8, "Rate", Text, 30, "利率");
        row("BankLoan", 9, "Interest", Text, 30, "未付利息");
        row("BankLoan", 10, "LoadCondition", Text, 200, "借款条件");
        row("BankLoan", 11, "Note", Text, 200, "备注");
        // Project is checked at one position only, 8.
        row("Project", 8, "BusinessYear", Text, 50, "业务年度");
    }

    // The checks run on an account set built with no fixtures, since they are about the schema and
    // header texts, not rows.
    void fieldTypes()
    {
        QFETCH(QString, table);
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QString, header);
        auto db = openFixture({});
        QVERIFY(db);

        // The same through the table opened directly and through "select *".
        TableRecordset t = db->openTable(table.toLower());
        QVERIFY(t.isOpen());
        QCOMPARE(t.tableName(), table);
        Recordset rs = db->openRecordset(QStringLiteral("select * from [%1]").arg(table));
        QVERIFY(rs.isOpen());
        QCOMPARE(rs.fieldCount(), t.fieldCount());
        // The directly opened table and the "select *" recordset must give the same name, type,
        // size and header for the field.
        for (const FieldInfo &f : {t.field(position), rs.field(position)}) {
            QCOMPARE(f.name, name);
            QCOMPARE(f.type, type);
            QCOMPARE(f.size, size);
            QCOMPARE(f.headerText(), header);
        }
        // fieldCaption finds the caption whatever the case of the table and field names.
        QCOMPARE(db->fieldCaption(table.toUpper(), name.toLower()), header);
        QCOMPARE(db->headerText(table, name), header);
    }

    void headerFallsBackToDescriptionThenName()
    {
        QString path;
        QVERIFY(AccountSetFixture::build(path = newPath()));
        // Zip gets an empty Caption but keeps its FieldProperty row. Receiptor loses its row
        // entirely.
        QVERIFY(AccountSetFixture::runScript(path, QStringLiteral(
                                                       "UPDATE FieldProperty SET Caption = '' WHERE FieldName = 'Zip' "
                                                       "AND TableName = 'Client';"
                                                       "DELETE FROM FieldProperty WHERE FieldName = 'Receiptor';"))
                    .isEmpty());
        auto db = Database::open(path).valueOr(nullptr);
        QVERIFY(db);
        // With the caption empty, the header text falls back to the description. With no row at
        // all, it falls back to the field name.
        QCOMPARE(db->headerText(QStringLiteral("Client"), QStringLiteral("Zip")), QStringLiteral("邮政编码"));
        QCOMPARE(db->fieldCaption(QStringLiteral("Client"), QStringLiteral("Zip")), QString());
        QCOMPARE(db->fieldDescription(QStringLiteral("Client"), QStringLiteral("Zip")), QStringLiteral("邮政编码"));
        QCOMPARE(db->headerText(QStringLiteral("Client"), QStringLiteral("Receiptor")), QStringLiteral("Receiptor"));
        QVERIFY(AccountSetFixture::runScript(path, QStringLiteral("DROP TABLE FieldProperty;")).isEmpty());
        db = Database::open(path).valueOr(nullptr);
        // Without a FieldProperty table the file still opens, and every header is the field's
        // name.
        QVERIFY(db); // header texts are optional
        QCOMPARE(db->headerText(QStringLiteral("ARAP"), QStringLiteral("Money1")), QStringLiteral("Money1"));
    }

    void textForms_data()
    {
        // column is the Scratch column selected, or a whole expression. literal is inserted into
        // that column, and text is the expected text form.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QString>("text");
        QTest::newRow("null number") << "d" << "NULL" << "";
        QTest::newRow("null text") << "t" << "NULL" << "";
        QTest::newRow("12.5") << "d" << "12.5" << "12.5";
        QTest::newRow("12000.5") << "d" << "12000.5" << "12000.5";
        QTest::newRow("12000.0") << "d" << "12000.0" << "12000";
        QTest::newRow("zero") << "d" << "0" << "0";
        QTest::newRow("negative") << "d" << "-3.25" << "-3.25";
        QTest::newRow("7 digits and 3 decimals") << "d" << "1234567.891" << "1234567.891";
        // The sum is not exactly 0.3 in binary, but at fifteen significant digits it shows as 0.3.
        QTest::newRow("binary fraction") << "d" << "0.1 + 0.2" << "0.3";
        QTest::newRow("large") << "d" << "1e20" << "1e+20";
        // Fifteen significant digits at most, rounded, without an exponent
        // from a thousandth up.
        QTest::newRow("a third") << "d" << "1.0 / 3" << "0.333333333333333";
        // Rounded to fifteen significant digits, seven before the point and eight after,
        // 1234567.8901234567 gives 1234567.89012346.
        QTest::newRow("sixteen digits rounded") << "d" << "1234567.8901234567" << "1234567.89012346";
        QTest::newRow("one thousandth") << "d" << "0.001" << "0.001";
        QTest::newRow("half a thousandth") << "d" << "0.0005" << "0.0005";
        // This value has exactly fifteen significant digits, so it is kept whole and without an
        // exponent.
        QTest::newRow("just below 1e14") << "d" << "99999999999999.5" << "99999999999999.5";
        QTest::newRow("negative amount") << "d" << "-10125000.25" << "-10125000.25";
        QTest::newRow("integer") << "i" << "2003" << "2003";
        QTest::newRow("integer in a Double field") << "d" << "500000" << "500000";
        QTest::newRow("text") << "t" << "'3.45%'" << "3.45%";
        QTest::newRow("empty text") << "t" << "''" << "";
        QTest::newRow("date") << "dt" << "'2025-03-15'" << "2025-03-15";
        QTest::newRow("date with a time") << "dt" << "'2025-03-15 08:30:00'" << "2025-03-15 08:30:00";
        QTest::newRow("yes") << "b" << "1" << "1";
        QTest::newRow("no") << "b" << "0" << "0";
        QTest::newRow("text in a Double field") << "d" << "'n/a'" << "n/a";
        // The column is longer than two characters, so NULL goes into d. The select then evaluates
        // 1.5 * 2 on that row and gives "3".
        QTest::newRow("expression") << "1.5 * 2" << "NULL" << "3";
    }

    void textForms()
    {
        QFETCH(QString, column);
        QFETCH(QString, literal);
        QFETCH(QString, text);
        QString path;
        QVERIFY(AccountSetFixture::build(path = newPath()));
        QVERIFY(AccountSetFixture::runScript(path, QStringLiteral("CREATE TABLE Scratch (d DOUBLE, i INTEGER, "
                                                                  "t TEXT(20), dt DATE, b BOOLEAN);"))
                    .isEmpty());
        auto db = Database::open(path).valueOr(nullptr);
        QVERIFY(db);
        // Any column text longer than two characters is an expression, and the literal then goes
        // into d.
        const QString target = column.size() <= 2 ? column : QStringLiteral("d");
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Scratch (%1) VALUES (%2)").arg(target, literal)).ok());
        Recordset rs = db->openRecordset(QStringLiteral("select %1 from Scratch").arg(column));
        QVERIFY(rs.isOpen());
        QCOMPARE(rs.text(0), text);
        // FieldValues::toText must give the same text form as the recordset's text().
        QCOMPARE(FieldValues::toText(rs.value(0)), text);
    }

    void valuesHaveTheirFieldTypes()
    {
        auto db = openFixture({QStringLiteral("banks")});
        QVERIFY(db);
        Recordset rs = db->openRecordset(QStringLiteral("select * from BankLoan where LoanID = 3"));
        // A Date field comes back as a QDate and a Double field as a double, not as their stored
        // text.
        QCOMPARE(rs.value(QStringLiteral("StartDate")).typeId(), QMetaType::QDate);
        QCOMPARE(rs.value(QStringLiteral("StartDate")).toDate(), QDate(2025, 1, 15));
        QCOMPARE(rs.value(QStringLiteral("Money")).typeId(), QMetaType::Double);
        QCOMPARE(rs.value(QStringLiteral("LoanID")).toLongLong(), 3);
        // A NULL field and an unknown field name both give an invalid value, without an error.
        QVERIFY(!rs.value(QStringLiteral("Note")).isValid());
        QVERIFY(!rs.value(QStringLiteral("NoSuchField")).isValid());
        // requireFields fails if any one name is missing, and the code then is ItemNotFound.
        QVERIFY(!rs.requireFields({QStringLiteral("Money"), QStringLiteral("Nope")}).ok());
        QCOMPARE(rs.requireFields({QStringLiteral("Nope")}).errorCode(), int(DbError::ItemNotFound));
    }

    void changesTheEngagementRow()
    {
        QString path;
        auto db = openFixture({}, &path);
        QVERIFY(db);
        // The first pass adds the row if Project is empty, otherwise it edits it. By the second
        // pass a row exists, so it is edited.
        for (int pass = 0; pass < 2; ++pass) {
            Recordset rs = db->openRecordset(Statements::SelectProject);
            QVERIFY(rs.isOpen());
            QVERIFY(rs.isUpdatable());
            QCOMPARE(rs.sourceTable(), QStringLiteral("Project"));
            if (rs.eof())
                QVERIFY(rs.addNew().ok());
            else
                QVERIFY(rs.edit().ok());
            QVERIFY(rs.setValue(QStringLiteral("ClientName"), QStringLiteral("公司%1").arg(pass)).ok());
            QVERIFY(rs.setValue(QStringLiteral("BusinessYear"), QStringLiteral("2024年12月31日")).ok());
            // text() shows the pending value before update() writes it.
            QCOMPARE(rs.text(QStringLiteral("ClientName")), QStringLiteral("公司%1").arg(pass));
            const Result<> r = rs.update();
            QVERIFY2(r.ok(), qPrintable(r.errorText()));
            QCOMPARE(rs.recordCount(), 1);
            // After update() the recordset has one row and has left edit mode.
            QCOMPARE(rs.editMode(), Recordset::EditMode::None);
        }
        // Saving twice leaves exactly one row, with the last values.
        QCOMPARE(rawValue(path, QStringLiteral("select count(*) from Project")).toInt(), 1);
        QCOMPARE(rawValue(path, QStringLiteral("select ClientName from Project")).toString(), QStringLiteral("公司1"));

        Recordset rs = db->openRecordset(Statements::SelectProject);
        // update() and setValue() without a prior edit() or addNew() fail with UpdateWithoutEdit.
        QVERIFY(rs.update().errorCode() == DbError::UpdateWithoutEdit);
        QVERIFY(rs.setValue(QStringLiteral("Tel"), QStringLiteral("1")).errorCode() == DbError::UpdateWithoutEdit);
        QVERIFY(rs.edit().ok());
        // 51 characters are more than Tel can hold, so the value is refused with FieldTooSmall.
        QVERIFY(rs.setValue(QStringLiteral("Tel"), QString(51, u'9')).errorCode() == DbError::FieldTooSmall);
        rs.cancelUpdate();
        // Moving past the only row leaves no current record to edit.
        rs.moveNext();
        QCOMPARE(rs.edit().errorCode(), int(DbError::NoCurrentRecord));

        Recordset join = db->openRecordset(Statements::SelectEnvelopeARAP);
        QVERIFY(join.isOpen());
        // A recordset over a join has no single source table, so it cannot add rows.
        QVERIFY(!join.isUpdatable());
        QCOMPARE(join.addNew().errorCode(), int(DbError::NotUpdatable));
    }

    void tableByKey()
    {
        QString path;
        auto db = openFixture({QStringLiteral("engagement")}, &path);
        QVERIFY(db);
        TableRecordset t = db->openTable(Statements::TableClient);
        QVERIFY(t.isOpen());
        // seek() needs an index chosen first, and an index name that does not exist is refused.
        QCOMPARE(t.seek(QStringLiteral("="), 2).errorCode(), int(DbError::NoCurrentIndex));
        QCOMPARE(t.setIndex(QStringLiteral("ByName")).errorCode(), int(DbError::IndexNotFound));
        QVERIFY(t.setIndex(Statements::PrimaryKey).ok());

        // Edit a found row.
        QVERIFY(t.seek(QStringLiteral("="), 2).ok());
        QVERIFY(!t.noMatch());
        QCOMPARE(t.text(1), QStringLiteral("乙公司"));
        QVERIFY(t.edit().ok());
        QVERIFY(t.setValue(1, QStringLiteral("乙公司（改）")).ok());
        QVERIFY(t.update().ok());
        QCOMPARE(rawValue(path, QStringLiteral("select ClientName from Client where ClientID = 2")).toString(),
                 QStringLiteral("乙公司（改）"));

        // Not found is not an error.
        const Result<> missing = t.seek(QStringLiteral("="), 999);
        QVERIFY(missing.ok());
        QVERIFY(t.noMatch());
        QVERIFY(!t.hasCurrent());
        QCOMPARE(t.edit().errorCode(), int(DbError::NoCurrentRecord));
        QCOMPARE(t.deleteRecord().errorCode(), int(DbError::NoCurrentRecord));

        // Add: the key comes from the database and cannot be written.
        QVERIFY(t.addNew().ok());
        // The key field is written by the database, so setting column 0 is refused. With the five
        // clients present, the new row gets key 6.
        QCOMPARE(t.setValue(0, 77).errorCode(), int(DbError::FieldNotUpdatable));
        QVERIFY(t.setValue(1, QStringLiteral("新往来户")).ok());
        QVERIFY(t.setValue(5, 0).ok());
        QVERIFY(t.update().ok());
        const qint64 key = t.lastModifiedKey();
        QCOMPARE(key, 6);
        QVERIFY(t.seek(QStringLiteral("="), key).ok());
        QCOMPARE(t.text(QStringLiteral("ClientName")), QStringLiteral("新往来户"));
        QCOMPARE(t.value(5).toInt(), 0);

        // Delete.
        QVERIFY(t.deleteRecord().ok());
        QVERIFY(t.seek(QStringLiteral("="), key).ok());
        QVERIFY(t.noMatch());
        // After the delete, the file is back to its five clients.
        QCOMPARE(rawValue(path, QStringLiteral("select count(*) from Client")).toInt(), 5);

        // A row deleted by another path while being edited.
        QVERIFY(t.seek(QStringLiteral("="), 3).ok());
        QVERIFY(t.edit().ok());
        QVERIFY(t.setValue(2, QStringLiteral("x")).ok());
        // The row is deleted through another statement on the same database while it is being
        // edited. The update then finds it gone.
        QVERIFY(db->execute(QStringLiteral("DELETE FROM Client WHERE ClientID = 3")).ok());
        QCOMPARE(t.update().errorCode(), int(DbError::RecordDeleted));

        // Opening an unknown table gives a recordset whose openResult holds TableNotFound.
        QCOMPARE(db->openTable(QStringLiteral("Nowhere")).openResult().errorCode(), int(DbError::TableNotFound));
    }

    void storedValues_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<int>("error");
        QTest::addColumn<QVariant>("stored");
        // error 0 means the value is accepted. An invalid stored value means the field must read
        // back as NULL.
        QTest::newRow("Double from plain text") << "ARAP" << "Money1" << QVariant("12.50") << 0 << QVariant(12.5);
        QTest::newRow("Double from grouped text") << "ARAP" << "Money1" << QVariant("12,000.50") << 0
                                                  << QVariant(12000.5);
        QTest::newRow("Double from a number") << "ARAP" << "Moeny2" << QVariant(-3.0) << 0 << QVariant(-3.0);
        QTest::newRow("Double from empty text") << "ARAP" << "Money1" << QVariant("") << 0 << QVariant();
        QTest::newRow("Double from words") << "ARAP" << "Money1" << QVariant("abc") << int(DbError::ConversionError)
                                           << QVariant();
        QTest::newRow("Yes/No from 1") << "ARAP" << "selected" << QVariant("1") << 0 << QVariant(1);
        QTest::newRow("Yes/No from 0") << "ARAP" << "selected" << QVariant("0") << 0 << QVariant(0);
        // Empty text gives NULL for Double and Long fields but 0 for a Yes/No field. "True" and -1
        // both give 1.
        QTest::newRow("Yes/No from empty") << "ARAP" << "selected" << QVariant("") << 0 << QVariant(0);
        QTest::newRow("Yes/No from True") << "ARAP" << "selected" << QVariant("True") << 0 << QVariant(1);
        QTest::newRow("Yes/No from -1") << "ARAP" << "selected" << QVariant(-1) << 0 << QVariant(1);
        QTest::newRow("Long from text") << "ARAP" << "ClientID" << QVariant("12") << 0 << QVariant(12);
        QTest::newRow("Long from empty") << "ARAP" << "ClientID" << QVariant("") << 0 << QVariant();
        // 1e12 is beyond a Long field's range and is refused with Overflow.
        QTest::newRow("Long out of range") << "ARAP" << "ClientID" << QVariant(1e12) << int(DbError::Overflow)
                                           << QVariant();
        QTest::newRow("Text as typed") << "ARAP" << "No" << QVariant("0001") << 0 << QVariant("0001");
        // Eleven characters are more than No's size of 10.
        QTest::newRow("Text too long") << "ARAP" << "No" << QVariant("12345678901") << int(DbError::FieldTooSmall)
                                       << QVariant();
        // Date text, Chinese date text and a QDate are all stored as yyyy-MM-dd. A day that does
        // not exist, such as 2025-02-30, is refused.
        QTest::newRow("Date from text") << "BankLoan" << "StartDate" << QVariant("2025-3-5") << 0
                                        << QVariant("2025-03-05");
        QTest::newRow("Date from Chinese text") << "BankLoan" << "EndDate" << QVariant("2026年1月14日") << 0
                                                << QVariant("2026-01-14");
        QTest::newRow("Date from a date") << "BankLoan" << "EndDate" << QVariant(QDate(2026, 2, 28)) << 0
                                          << QVariant("2026-02-28");
        QTest::newRow("Date from words") << "BankLoan" << "StartDate" << QVariant("明年") << int(DbError::ConversionError)
                                         << QVariant();
        QTest::newRow("Date that does not exist") << "BankLoan" << "StartDate" << QVariant("2025-02-30")
                                                  << int(DbError::ConversionError) << QVariant();
    }

    void storedValues()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, input);
        QFETCH(int, error);
        QFETCH(QVariant, stored);
        QString path;
        auto db = openFixture({QStringLiteral("balances"), QStringLiteral("banks")}, &path);
        QVERIFY(db);
        // The balances and banks fixtures both hold a row with key 3 in each table edited here.
        TableRecordset t = db->openTable(table);
        QVERIFY(t.setIndex(QStringLiteral("PrimaryKey")).ok());
        QVERIFY(t.seek(QStringLiteral("="), 3).ok());
        QVERIFY(t.edit().ok());
        const Result<> r = t.setValue(field, input);
        QCOMPARE(r.errorCode(), error);
        // A refused value stops the test before update(), with a non-empty error text.
        if (error) {
            QVERIFY(!r.errorText().isEmpty());
            return;
        }
        QVERIFY(t.update().ok());
        const QString key = table == u"ARAP" ? QStringLiteral("ARAPID") : QStringLiteral("LoanID");
        // rawValue returns the field's storage type, so values are compared as text: the real 12.5
        // against "12.5", and the date text as stored.
        const QVariant actual = rawValue(path, QStringLiteral("select %1 from %2 where %3 = 3").arg(field, table, key));
        QCOMPARE(actual.isValid(), stored.isValid());
        if (stored.isValid())
            QCOMPARE(actual.toString(), stored.toString());
    }

    void dataControlFillsAGrid()
    {
        QString path;
        auto db = openFixture({QStringLiteral("balances")}, &path);
        QVERIFY(db);
        DataControl data;
        // The data control opens the file by its path, apart from the connection held in db.
        data.setDatabaseName(path);
        data.setRecordSource(Statements::SelectARAP);
        const Result<> r = data.refresh();
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(data.columnCount(), 8);
        QCOMPARE(data.rowCount(), 4);
        // Column headers come from the header texts of ARAP's fields, in column order.
        const QStringList headers{"序号", "选择", "发函编号", "客户编号", "名称", "应收款数", "应付款数", "备注"};
        for (int c = 0; c < 8; ++c)
            QCOMPARE(data.columns().at(c).headerText(), headers.at(c));
        QCOMPARE(data.columns().at(1).type, int(FieldType::Boolean));
        QCOMPARE(data.columns().at(2).size, 10);
        QCOMPARE(data.columns().at(5).type, int(FieldType::Double));
        const QVariantList first = data.rows().at(0); // Alpha Ltd
        // A Yes/No field arrives as a bool, and the NULL Moeny2 of the first row as an invalid
        // value.
        QCOMPARE(first.at(1).typeId(), QMetaType::Bool);
        QCOMPARE(first.at(1).toBool(), true);
        QCOMPARE(first.at(4).toString(), QStringLiteral("Alpha Ltd"));
        QCOMPARE(first.at(5).toDouble(), 100.0);
        QVERIFY(!first.at(6).isValid());

        // The data control reads what the program's connection wrote.
        QVERIFY(db->execute(QStringLiteral("UPDATE ARAP SET Note = 'x' WHERE ARAPID = 1")).ok());
        // After a refresh, the data control sees the update made through db.
        QVERIFY(data.refresh().ok());
        QCOMPARE(data.rows().at(0).at(7).toString(), QStringLiteral("x"));

        data.setRecordSource(QStringLiteral("select * from Nowhere"));
        QVERIFY(!data.refresh().ok());
        // A failed refresh leaves no rows and no columns from the earlier fill.
        QCOMPARE(data.rowCount(), 0);
        QCOMPARE(data.columnCount(), 0);
        data.setDatabaseName(path + QStringLiteral(".missing"));
        data.setRecordSource(Statements::SelectARAP);
        // A path with no file behind it gives FileNotFound.
        QCOMPARE(data.refresh().errorCode(), int(DbError::FileNotFound));
    }
};

TAVO_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
