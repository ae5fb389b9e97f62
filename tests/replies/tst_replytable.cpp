// The tables account sets gained after their first format (the reply table,
// the bank letter's items 3 to 14 and the fields the standard bank letter
// added): the blank template has them, an account set made from an older
// template gets them when it is opened, and nothing it held changes.
#include "../data/AccountSetFixture.h"
#include "base/AppPaths.h"
#include "data/AccountSetFiles.h"
#include "data/Database.h"
#include "replies/AccountSetSchema.h"
#include "replies/ReplyTable.h"
#include "ScriptedDialogs.h"
#include "shell/Application.h"
#include "shell/mdlGlobalHZ.h"
#include "TestSupport.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <optional>

#include <sqlite3.h>

namespace {

// Everything an account set holds, as text: the definition of each table and
// index (sqlite_sequence aside) and every row of each table, in key order.
QStringList dump(const QString &path, const QStringList &leaveOut = {})
{
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return {QStringLiteral("cannot open")};
    auto rows = [&](const QString &sql) {
        QList<QStringList> result;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return result;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto *t = sqlite3_column_text(st, i);
                cells << (t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QStringLiteral("<null>"));
            }
            result << cells;
        }
        sqlite3_finalize(st);
        return result;
    };
    const auto objects = rows(QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name <> 'sqlite_sequence' ORDER BY type, name"));
    for (const QStringList &o : objects) {
        if (leaveOut.contains(o.at(2), Qt::CaseInsensitive))
            continue;
        out << o.join(u'|');
        if (o.at(0) == QLatin1String("table")) {
            QString where;
            if (o.at(1) == QLatin1String("FieldProperty") && !leaveOut.isEmpty())
                where = QStringLiteral(" WHERE TableName NOT IN ('%1')").arg(leaveOut.join(QStringLiteral("','")));
            for (const QStringList &r : rows(QStringLiteral("SELECT * FROM \"%1\"%2 ORDER BY 1, 2").arg(o.at(1), where)))
                out << o.at(1) + u':' + r.join(u'|');
        }
    }
    sqlite3_close(db);
    return out;
}

// The reply table's definition as SQLite reports it: columns, index, header texts.
QStringList replyDefinition(Database &db)
{
    QStringList out;
    for (const QString &sql : {QStringLiteral("PRAGMA table_info(Reply)"), QStringLiteral("PRAGMA index_list(Reply)"),
                               QStringLiteral("PRAGMA index_info(Reply_Letter)"),
                               QStringLiteral("SELECT * FROM FieldProperty WHERE TableName = 'Reply' ORDER BY FieldName")}) {
        Recordset rs = db.openRecordset(sql);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i)
                cells << rs.text(i);
            out << cells.join(u'|');
        }
    }
    return out;
}

// The tables and fields of an account set, as PRAGMA table_info lists them.
QMap<QString, QStringList> fieldsOf(const QString &path)
{
    QMap<QString, QStringList> out;
    Result<std::shared_ptr<Database>> r = Database::open(path, Database::OpenMode::ReadOnly);
    if (!r)
        return out;
    Database &db = **r;
    Recordset tables = db.openRecordset(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'"));
    for (; !tables.eof(); tables.moveNext()) {
        Recordset fields = db.openRecordset(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {tables.text(0)});
        for (; !fields.eof(); fields.moveNext())
            out[tables.text(0)] << fields.text(0);
    }
    return out;
}

// Every row of the given tables, only the given fields, in key order: what
// an account set held before fields were added after them.
QStringList rowsOf(const QString &path, const QMap<QString, QStringList> &fields)
{
    QStringList out;
    Result<std::shared_ptr<Database>> r = Database::open(path, Database::OpenMode::ReadOnly);
    if (!r)
        return {QStringLiteral("cannot open")};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        QStringList quoted;
        for (const QString &f : it.value())
            quoted << u'"' + f + u'"';
        Recordset rs = (*r)->openRecordset(
            QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY 1, 2").arg(quoted.join(u','), it.key()));
        if (!rs.isOpen())
            out << it.key() + QStringLiteral(": ") + rs.openResult().errorText();
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i)
                cells << rs.text(i);
            out << it.key() + u':' + cells.join(u'|');
        }
    }
    return out;
}

// Empty when after holds every row of before and nothing else but new header
// texts; else what differs.
QString keptRows(const QStringList &before, const QStringList &after)
{
    for (const QString &row : before)
        if (!after.contains(row))
            return QStringLiteral("lost: ") + row;
    for (const QString &row : after)
        if (!before.contains(row) && !row.startsWith(QStringLiteral("FieldProperty:")))
            return QStringLiteral("new: ") + row;
    return {};
}

int userVersion(Database &db)
{
    Recordset rs = db.openRecordset(QStringLiteral("PRAGMA user_version"));
    return rs.eof() ? -1 : rs.value(0).toInt();
}

// Opens account sets for real, with the editor windows left out.
class OpeningApplication : public Application
{
public:
    ~OpeningApplication() override
    {
        if (gApplication == this)
            gApplication = nullptr;
    }
    void SetBaseInfHZ() override {}
    void SetCustomer() override {}
    void SetBank() override {}
};

} // namespace

class TestReplyTable : public QObject
{
    Q_OBJECT

    QTemporaryDir m_program;
    QTemporaryDir m_dir;
    int m_counter = 0;

    // An account set from the first release's blank template, with data.
    QString olderAccountSet()
    {
        const QString path = m_dir.filePath(QStringLiteral("old%1.cfz").arg(++m_counter));
        if (!AccountSetFixture::buildOlder(path, {QStringLiteral("balances"), QStringLiteral("banks")}))
            return {};
        return path;
    }

private slots:
    void initTestCase() { TestSupport::makeProgramFolder(m_program); }

    void blankTemplateHasTheTable()
    {
        Result<std::shared_ptr<Database>> r = Database::open(AccountSetFiles::blankTemplatePath(), Database::OpenMode::ReadOnly);
        auto db = r.valueOr(nullptr);
        QVERIFY2(db, qPrintable(r.errorText()));
        QVERIFY(AccountSetSchema::hasReplyTable(*db));
        QCOMPARE(userVersion(*db), AccountSetSchema::CurrentVersion);
        QCOMPARE(db->headerText(QStringLiteral("Reply"), QStringLiteral("AltProcedure")), QStringLiteral("替代程序"));
    }

    // An older account set gets exactly the table a new one starts with, and
    // keeps everything else as it was, byte for byte in content.
    void olderAccountSetIsBroughtUpToDate()
    {
        const QString path = olderAccountSet();
        QVERIFY(!path.isEmpty());
        const QStringList before = dump(path);
        QVERIFY(before.join(u'\n').contains(QStringLiteral("ARAP:1|1|0002|1|Alpha Ltd|100")));
        QVERIFY(!before.join(u'\n').contains(QStringLiteral("Reply")));

        {
            Result<std::shared_ptr<Database>> r = Database::open(path);
            auto db = r.valueOr(nullptr);
            QVERIFY2(db, qPrintable(r.errorText()));
            QCOMPARE(userVersion(*db), 1);
            const Result<bool> created = AccountSetSchema::ensureReplyTable(*db);
            QVERIFY2(created.ok(), qPrintable(created.errorText()));
            QVERIFY(*created);
            QVERIFY(AccountSetSchema::hasReplyTable(*db));
            // The format number rises once the bank items are there too.
            QCOMPARE(userVersion(*db), 1);
            // The open connection knows the new table and its header texts at once.
            QCOMPARE(db->tableName(QStringLiteral("reply")), QStringLiteral("Reply"));
            QCOMPARE(db->fieldCaption(QStringLiteral("Reply"), QStringLiteral("LetterNo")), QStringLiteral("发函编号"));
            QVERIFY(db->openTable(QStringLiteral("Reply")).isOpen());

            // A second time: nothing to do.
            const Result<bool> again = AccountSetSchema::ensureReplyTable(*db);
            QVERIFY(again);
            QVERIFY(!*again);

            Result<std::shared_ptr<Database>> b = Database::open(AccountSetFiles::blankTemplatePath(), Database::OpenMode::ReadOnly);
            auto blank = b.valueOr(nullptr);
            QVERIFY(blank);
            const QStringList made = replyDefinition(*db);
            QVERIFY(made.size() > 20);
            QCOMPARE(made, replyDefinition(*blank));
        }
        QCOMPARE(dump(path, {QStringLiteral("Reply")}), before);
    }

    // Opening through the program's own open adds the tables and fields.
    void openingAddsTheTable()
    {
        const QString path = olderAccountSet();
        QVERIFY(!path.isEmpty());
        const QMap<QString, QStringList> fields = fieldsOf(path);
        const QStringList before = rowsOf(path, fields);
        QVERIFY(before.size() > 10);
        {
            ScriptedDialogsGuard dialogs;
            OpeningApplication app;
            gApplication = &app;
            app.StartUp();
            app.DoOpenDB(path);
            QVERIFY(gDatabase);
            QCOMPARE(dialogs.dialogs.shown.size(), 0);
            QVERIFY(AccountSetSchema::hasReplyTable(*gDatabase));
            QVERIFY(AccountSetSchema::hasBankItems(*gDatabase));
            QCOMPARE(userVersion(*gDatabase), AccountSetSchema::CurrentVersion);
            QCOMPARE(gClientName, QString());
            gDatabase.reset();
        }
        QCOMPARE(keptRows(before, rowsOf(path, fields)), QString());
        QVERIFY(dump(path).join(u'\n').contains(QStringLiteral("CREATE TABLE Reply")));
        QVERIFY(dump(path).join(u'\n').contains(QStringLiteral("CREATE TABLE BankOtherMatter")));
    }

    // The bank items and trailing fields come to an account set of the first
    // format and to one that already has the reply table alike: exactly what
    // a new account set starts with, every row kept, the format number up.
    void bankItemsAreAdded_data()
    {
        QTest::addColumn<bool>("withReplyTable");
        QTest::newRow("first format") << false;
        QTest::newRow("with the reply table") << true;
    }
    void bankItemsAreAdded()
    {
        QFETCH(bool, withReplyTable);
        const QString path = olderAccountSet();
        QVERIFY(!path.isEmpty());
        if (withReplyTable) {
            auto db = Database::open(path).valueOr(nullptr);
            QVERIFY(db);
            QVERIFY(AccountSetSchema::ensureReplyTable(*db));
        }
        const QMap<QString, QStringList> fields = fieldsOf(path);
        const QStringList before = rowsOf(path, fields);
        {
            auto db = Database::open(path).valueOr(nullptr);
            QVERIFY(db);
            QVERIFY(!AccountSetSchema::hasBankItems(*db));
            const Result<bool> added = AccountSetSchema::ensureBankItems(*db);
            QVERIFY2(added.ok(), qPrintable(added.errorText()));
            QVERIFY(*added);
            QVERIFY(AccountSetSchema::hasBankItems(*db));
            QCOMPARE(userVersion(*db), withReplyTable ? AccountSetSchema::CurrentVersion : 1);
            // Known at once to the open connection, header texts included.
            QCOMPARE(db->fieldCaption(QStringLiteral("BankClosed"), QStringLiteral("CloseDate")),
                     QStringLiteral("注销日期"));
            QCOMPARE(db->fieldCaption(QStringLiteral("BankSaving"), QStringLiteral("Restriction")),
                     QStringLiteral("使用限制"));
            const Result<bool> again = AccountSetSchema::ensureBankItems(*db);
            QVERIFY(again && !*again);
        }
        QCOMPARE(keptRows(before, rowsOf(path, fields)), QString());

        // Table by table and field by field what the blank template has.
        const QMap<QString, QStringList> made = fieldsOf(path);
        QMap<QString, QStringList> blank = fieldsOf(AccountSetFiles::blankTemplatePath());
        if (!withReplyTable)
            blank.remove(QStringLiteral("Reply"));
        QCOMPARE(made, blank);
    }

    // Files that cannot take the table are left exactly as they were.
    void unwritableAccountSetsStayAsTheyAre_data()
    {
        QTest::addColumn<bool>("readOnlyOpen");
        QTest::newRow("opened read-only") << true;
        QTest::newRow("file without write permission") << false;
    }
    void unwritableAccountSetsStayAsTheyAre()
    {
        QFETCH(bool, readOnlyOpen);
        const QString path = olderAccountSet();
        QVERIFY(!path.isEmpty());
        // Readable by everybody, writable by nobody; the folder searchable.
        if (!readOnlyOpen) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther);
            QFile::setPermissions(QFileInfo(path).path(), QFile::permissions(QFileInfo(path).path())
                                                              | QFile::ReadOther | QFile::ExeOther);
        }
        const QByteArray bytes = AccountSetFixture::fileBytes(path);
        {
            // Also as root, as CI runs: permissions are then what counts.
            std::optional<TestSupport::OrdinaryUser> user;
            if (!readOnlyOpen) {
                user.emplace();
                QFile probe(path);
                QVERIFY(!probe.open(QIODevice::ReadWrite));
            }
            Result<std::shared_ptr<Database>> r = Database::open(path, readOnlyOpen ? Database::OpenMode::ReadOnly
                                                            : Database::OpenMode::ReadWrite);
            auto db = r.valueOr(nullptr);
            QVERIFY2(db, qPrintable(r.errorText()));
            const Result<bool> ensured = AccountSetSchema::ensureReplyTable(*db);
            QVERIFY(!ensured.ok());
            QVERIFY(!ensured.errorText().isEmpty());
            QVERIFY(!AccountSetSchema::hasReplyTable(*db));
            const Result<bool> items = AccountSetSchema::ensureBankItems(*db);
            QVERIFY(!items.ok());
            QVERIFY(!items.errorText().isEmpty());
            QVERIFY(!AccountSetSchema::hasBankItems(*db));
        }
        QCOMPARE(AccountSetFixture::fileBytes(path), bytes);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // An account set made without header texts still gets the table.
    void withoutHeaderTexts()
    {
        const QString path = olderAccountSet();
        QVERIFY(!path.isEmpty());
        QCOMPARE(AccountSetFixture::runScript(path, QStringLiteral("DROP TABLE FieldProperty")), QString());
        Result<std::shared_ptr<Database>> r = Database::open(path);
        auto db = r.valueOr(nullptr);
        QVERIFY2(db, qPrintable(r.errorText()));
        QVERIFY(AccountSetSchema::ensureReplyTable(*db));
        QVERIFY(AccountSetSchema::hasReplyTable(*db));
    }

    // One reply per letter: a second row for the same letter is refused.
    void oneReplyPerLetter()
    {
        const QString path = m_dir.filePath(QStringLiteral("new.cfz"));
        QVERIFY(AccountSetFixture::build(path, {QStringLiteral("balances")}));
        Result<std::shared_ptr<Database>> r = Database::open(path);
        auto db = r.valueOr(nullptr);
        QVERIFY(db);
        const QString insert = QStringLiteral("INSERT INTO Reply (Kind, LetterID) VALUES (?, ?)");
        QVERIFY(db->execute(insert, {ReplyTable::CounterpartyKind, 1}));
        QVERIFY(db->execute(insert, {ReplyTable::BankKind, 1}));
        QVERIFY(!db->execute(insert, {ReplyTable::CounterpartyKind, 1}));
    }
};

TAVO_TEST_MAIN(TestReplyTable)
#include "tst_replytable.moc"
