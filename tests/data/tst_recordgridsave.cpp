// The write-back of a record grid and its fill, without windows: real account
// sets, grids filled from the windows' record sources, changes recorded as the
// windows record them, then the save and the table read back.
#include "AccountSetFixture.h"
#include "data/Database.h"
#include "data/DataControl.h"
#include "data/RecordGridFill.h"
#include "data/RecordMarks.h"
#include "data/RecordSaver.h"
#include "data/Recordset.h"
#include "data/Statements.h"
#include "grid/Sheet.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <sqlite3.h>

// Checks that grids filled from record sources through a DataControl save back through RecordSaver
// into a real SQLite account set, and that what the grid shows afterwards matches what the table
// holds. Each test first calls openSet, which builds a fresh set file and records its path in
// m_path; filled and masterGrid then read that same file, so they only work after openSet. Changes
// are made on the Sheet the way a window makes them: cell texts, row counts, hidden rows, and
// modified marks kept either in item data (master editor) or in the row header (balance and bank
// grids). The save returns a GridSaveResult with insert, update and delete counts and, on failure,
// the stopping cell and its message; the tests then read the table back as "a|b" strings through
// rows.
class TestRecordGridSave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers each set file so every test gets its own file in the shared temporary directory: the
    // first call makes set1.cfz, the second set2.cfz.
    int m_counter = 0;
    // Path of the set opened last; filled and the lock test open it again by name, so it is only
    // meaningful after openSet.
    QString m_path;

    // Builds a set from the named fixtures in a new file and opens it, returning null when the
    // build fails or when the open fails (the open's error text is printed as a warning); callers
    // stop on null with QVERIFY.
    std::shared_ptr<Database> openSet(const QStringList &fixtures)
    {
        m_path = m_dir.filePath(QStringLiteral("set%1.cfz").arg(++m_counter));
        if (!AccountSetFixture::build(m_path, fixtures))
            return nullptr;
        Result<std::shared_ptr<Database>> r = Database::open(m_path);
        // valueOr turns a failed open into null, while r is still kept so its error text can be
        // printed below.
        auto db = r.valueOr(nullptr);
        if (!db)
            qWarning("%s", qPrintable(r.errorText()));
        return db;
    }

    // The grid as a window fills it: record source through the data control.
    Sheet filled(const QString &source, int extraRows = 0)
    {
        // The data control opens the file itself by name rather than sharing the test's Database
        // connection.
        DataControl data;
        data.setDatabaseName(m_path);
        data.setRecordSource(source);
        // A failed refresh only warns; the sheet is still filled from the control and returned, so
        // the test's own counts are what catch it.
        const Result<> r = data.refresh();
        if (!r)
            qWarning("%s", qPrintable(r.errorText()));
        Sheet sheet;
        // extraRows adds blank rows after the records; masterGrid asks for one, which becomes the
        // entry row.
        RecordGridFill::fill(sheet, data, extraRows);
        // Sheet columns count from 1 and the control's column list from 0, so sheet column c takes
        // its header from entry c - 1.
        for (int c = 1; c <= sheet.columnCount(); ++c)
            sheet.setColumnHeaderText(c, data.columns().at(c - 1).headerText());
        return sheet;
    }

    // Each result row comes back as one string with its values joined by "|", as the expected
    // lists below show.
    static QStringList rows(Database &db, const QString &sql) { return AccountSetFixture::rows(db, sql); }

    // Scans rows 1 to rowCount and returns the first whose text in col matches exactly; 0 means no
    // match, which tests check with r > 0.
    static int rowOf(const Sheet &s, int col, const QString &text)
    {
        for (int r = 1; r <= s.rowCount(); ++r)
            if (s.cellText(col, r) == text)
                return r;
        return 0;
    }

    // The master editor's grid of one half of Client, Type column hidden with its item data.
    Sheet masterGrid(int type)
    {
        // A nonzero type picks the bank filter and 0 the counterparty filter; the one extra row is
        // the entry row at the bottom.
        Sheet s = filled(Statements::masterSource(Statements::MasterTable,
                                                  type ? Statements::BankFilter : Statements::CounterpartyFilter),
                         1);
        // Column 1 holds the record key, hidden; after an insert the key shows up there, as
        // masterEntryRowInsertsWithType checks.
        s.setColumnHidden(1, true);
        s.setColumnHidden(s.columnCount(), true);
        // The type is kept as the last column's item data; the insert test shows a new row gets
        // this value in its Type field.
        s.setColumnItemData(s.columnCount(), type);
        return s;
    }

    static RecordSaveRules masterRules(const Sheet &s)
    {
        // Passes the row count less the trailing blank row, with ClientName as the field that must
        // be filled: after typing into entry row 4 and growing the grid to 5 rows, rows up to 4
        // are covered.
        return RecordSaveRules::masterEditor(s.rowCount() - 1, {QStringLiteral("ClientName")});
    }

private slots:
    void fillGivesColumnsTypesAndTexts()
    {
        auto db = openSet({"banks"});
        QVERIFY(db);
        Sheet s = filled(Statements::SelectBankLoan);
        QCOMPARE(s.columnCount(), 13); // the loan table's twelve fields and the trailing Collateral
        QCOMPARE(s.rowCount(), 4);
        QCOMPARE(s.columnFieldName(4), QStringLiteral("BankAccount"));
        QCOMPARE(s.cellType(6, 1), CellType::Number);  // Money
        QCOMPARE(s.cellType(7, 1), CellType::Date);    // StartDate
        QCOMPARE(s.cellType(4, 1), CellType::Edit);
        QCOMPARE(s.cellStyle(4, 1).maxLength, 50);
        // The loan is found by its account text in column 4 so the checks do not depend on the
        // order the records come in.
        const int r = rowOf(s, 4, QStringLiteral("L-9"));
        QVERIFY(r > 0);
        QCOMPARE(s.cellText(6, r), QStringLiteral("987.5"));
        QCOMPARE(s.cellText(7, r), QStringLiteral("2025-01-15"));
        QCOMPARE(s.cellText(2, r), QStringLiteral("14"));
        QCOMPARE(s.displayText(2, r), QStringLiteral("14")); // whole numbers without decimals

        QCOMPARE(filled(Statements::SelectARAP).rowCount(), 0); // no balances in this engagement
    }

    // Filling an already set-up sheet again keeps what belongs to columns (width, hidden state,
    // item data) but resets everything per row: hidden rows, marks and typed text.
    void refillKeepsColumnSettingsDropsMarks()
    {
        auto db = openSet({"engagement"});
        QVERIFY(db);
        Sheet s = masterGrid(0);
        QCOMPARE(s.rowCount(), 4); // three counterparties and the entry row
        s.setColumnWidth(2, 3720);
        s.setRowHidden(2, true);
        RecordMarks::setModified(s, 1, RecordMarkStore::ItemData, true);
        s.setCellText(2, 4, QStringLiteral("typed"));

        DataControl data;
        data.setDatabaseName(m_path);
        // A second control refills the same sheet with one extra row, leaving the column settings
        // made above in place.
        data.setRecordSource(Statements::masterSource("client", "[type]=0"));
        QVERIFY(data.refresh());
        RecordGridFill::fill(s, data, 1);
        QCOMPARE(s.rowCount(), 4);
        QVERIFY(s.isColumnHidden(s.columnCount()));
        // Item data 0 is the value masterGrid(0) stored, so it survived the refill.
        QCOMPARE(s.columnItemData(s.columnCount()), 0);
        QCOMPARE(s.columnWidth(2), 3720);
        QVERIFY(!s.isRowHidden(2));
        QVERIFY(!RecordMarks::isModified(s, 1, RecordMarkStore::ItemData));
        QCOMPARE(s.cellText(2, 4), QString());
    }

    void masterEntryRowInsertsWithType_data()
    {
        // Each row runs the insert once for the counterparty half (0) and once for the bank half
        // (1) of Client.
        QTest::addColumn<int>("type");
        QTest::newRow("counterparty editor") << 0;
        QTest::newRow("bank editor") << 1;
    }
    void masterEntryRowInsertsWithType()
    {
        QFETCH(int, type);
        auto db = openSet({"engagement"});
        QVERIFY(db);
        Sheet s = masterGrid(type);
        // The last row is the blank entry row the fill added.
        const int entry = s.rowCount();
        s.setCellText(2, entry, QStringLiteral("新客户"));
        s.setCellText(3, entry, QStringLiteral("新地址"));
        RecordMarks::setModified(s, entry, RecordMarkStore::ItemData, true);
        // Growing the grid by one makes masterRules cover the typed row: rowCount becomes entry +
        // 1, so rowCount - 1 is entry.
        s.setRowCount(entry + 1); // the entry row grew as the user typed

        const GridSaveResult r = RecordSaver(db, "client").save(s, masterRules(s));
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        // Name and address come from the typed cells, Type from the hidden last column's item
        // data.
        QCOMPARE(r.inserted, 1);
        QCOMPARE(rows(*db, "select ClientName, Address, Type from Client where ClientName='新客户'"),
                 QStringList{QStringLiteral("新客户|新地址|%1").arg(type)});
        // The row now carries its key and no mark: a second save writes nothing.
        QVERIFY(!s.cellText(1, entry).isEmpty());
        QVERIFY(!RecordMarks::isModified(s, entry, RecordMarkStore::ItemData));
        // Saving the unchanged sheet again must write nothing and leave a single copy of the new
        // client.
        const GridSaveResult again = RecordSaver(db, "client").save(s, masterRules(s));
        QVERIFY(again.ok());
        QCOMPARE(again.inserted + again.updated + again.deleted, 0);
        QCOMPARE(rows(*db, "select count(*) from Client where ClientName='新客户'"), QStringList{"1"});
    }

    void rowsByTheirMarks_data()
    {
        QTest::addColumn<QString>("change");
        // Each case names one change made below and the Type=0 rows and counts expected after the
        // save.
        QTest::addColumn<QStringList>("expected"); // ClientID|ClientName of the counterparties after the save
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("updated");
        QTest::addColumn<int>("deleted");
        // The engagement set holds these three counterparties with ClientID 1 to 3.
        const QStringList unchanged{"1|甲公司", "2|乙公司", "3|丙公司"};
        QTest::newRow("changed and marked: written") << "mark" << QStringList{"1|甲公司改", "2|乙公司", "3|丙公司"} << 0 << 1 << 0;
        QTest::newRow("changed, not marked: skipped") << "nomark" << unchanged << 0 << 0 << 0;
        // Hiding a record row and marking it is how a deletion is recorded.
        QTest::newRow("record row hidden: deleted") << "delete" << QStringList{"2|乙公司", "3|丙公司"} << 0 << 0 << 1;
        QTest::newRow("new row hidden before saving: never written") << "addDelete" << unchanged << 0 << 0 << 0;
        // The row is hidden and marked but its record was already removed from the table: nothing
        // is counted and the save still succeeds.
        QTest::newRow("key no longer in the table: skipped") << "gone" << QStringList{"2|乙公司", "3|丙公司"} << 0 << 0 << 0;
        // The new client gets ClientID 6 in this set, after the rows already in Client.
        QTest::newRow("entry row typed but not marked: still inserted") << "entryNoMark"
            << QStringList{"1|甲公司", "2|乙公司", "3|丙公司", "6|丁公司"} << 1 << 0 << 0;
    }
    void rowsByTheirMarks()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        QFETCH(int, inserted);
        QFETCH(int, updated);
        QFETCH(int, deleted);
        auto db = openSet({"engagement"});
        QVERIFY(db);
        Sheet s = masterGrid(0);
        // Every case changes the row of the first counterparty, found by name in column 2.
        const int first = rowOf(s, 2, QStringLiteral("甲公司"));
        if (change == "mark" || change == "nomark") {
            s.setCellText(2, first, QStringLiteral("甲公司改"));
            if (change == "mark")
                RecordMarks::setModified(s, first, RecordMarkStore::ItemData, true);
        } else if (change == "delete" || change == "gone") {
            // Hide and mark together stand for deleting the row; the "gone" case also removes the
            // record behind the grid's back.
            s.setRowHidden(first, true);
            RecordMarks::setModified(s, first, RecordMarkStore::ItemData, true);
            if (change == "gone") {
                QVERIFY(db->execute("delete from Client where ClientID=1"));
            }
        } else if (change == "addDelete") {
            // The entry row is typed, marked and pushed up by growing the grid, then hidden, so it
            // is a new row deleted before any save.
            const int entry = s.rowCount();
            s.setCellText(2, entry, QStringLiteral("丁公司"));
            RecordMarks::setModified(s, entry, RecordMarkStore::ItemData, true);
            s.setRowCount(entry + 1);
            s.setRowHidden(entry, true);
        } else if (change == "entryNoMark") {
            // Same as above but with neither a mark nor hiding: rows past the records are inserted
            // without needing a mark.
            const int entry = s.rowCount();
            s.setCellText(2, entry, QStringLiteral("丁公司"));
            s.setRowCount(entry + 1);
        }
        const GridSaveResult r = RecordSaver(db, "client").save(s, masterRules(s));
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        // Only counterparties are compared, in key order, so the bank rows of Client do not enter
        // the expected lists.
        QCOMPARE(rows(*db, "select ClientID, ClientName from Client where Type=0 order by ClientID"), expected);
        QCOMPARE(r.inserted, inserted);
        QCOMPARE(r.updated, updated);
        QCOMPARE(r.deleted, deleted);
    }

    void missingValueStopsAtThatRow()
    {
        // Three changed rows, the third without a name: the first two are
        // written, the third and the rows after it are not and keep their marks.
        auto db = openSet({"engagement"});
        QVERIFY(db);
        Sheet s = masterGrid(0);
        s.setCellText(3, 1, QStringLiteral("地址一"));
        s.setCellText(3, 2, QStringLiteral("地址二"));
        // Clearing row 3's name leaves the required ClientName empty, so the save stops at column
        // 2, row 3.
        s.setCellText(2, 3, QString());
        s.setCellText(3, 3, QStringLiteral("地址三"));
        const int entry = s.rowCount();
        s.setCellText(2, entry, QStringLiteral("丁公司"));
        s.setRowCount(entry + 1);
        for (int r = 1; r <= 3; ++r)
            RecordMarks::setModified(s, r, RecordMarkStore::ItemData, true);
        // The new entry row after the failing row is marked too; it must stay unwritten because
        // the save stops at row 3.
        RecordMarks::setModified(s, entry, RecordMarkStore::ItemData, true);

        const GridSaveResult r = RecordSaver(db, "client").save(s, masterRules(s));
        QVERIFY(!r.ok());
        QCOMPARE(r.errorText(), QStringLiteral("尚未输入[名称]"));
        QCOMPARE(r.col, 2);
        QCOMPARE(r.row, 3);
        // Row 3's new address is not written: its stored address 丙地址 remains.
        QCOMPARE(rows(*db, "select ClientName, Address from Client where Type=0 order by ClientID"),
                 (QStringList{"甲公司|地址一", "乙公司|地址二", "丙公司|丙地址"}));
        QVERIFY(!RecordMarks::isModified(s, 1, RecordMarkStore::ItemData));
        QVERIFY(!RecordMarks::isModified(s, 2, RecordMarkStore::ItemData));
        QVERIFY(RecordMarks::isModified(s, 3, RecordMarkStore::ItemData));
        QVERIFY(RecordMarks::isModified(s, entry, RecordMarkStore::ItemData));

        // Filled in, the next save writes the rest, each row once.
        s.setCellText(2, 3, QStringLiteral("丙公司二"));
        // Rows 1 and 2 lost their marks in the first save, so this save touches only row 3 (one
        // update) and the entry row (one insert).
        const GridSaveResult again = RecordSaver(db, "client").save(s, masterRules(s));
        QVERIFY2(again.ok(), qPrintable(again.errorText()));
        QCOMPARE(again.updated, 1);
        QCOMPARE(again.inserted, 1);
        QCOMPARE(rows(*db, "select ClientName from Client where Type=0 order by ClientID"),
                 (QStringList{"甲公司", "乙公司", "丙公司二", "丁公司"}));
    }

    // A new row inserted before the save fails must not be inserted again on the next save.
    void newRowWrittenBeforeAFailureIsNotAddedTwice()
    {
        auto db = openSet({"engagement"});
        QVERIFY(db);
        Sheet s = masterGrid(0);
        const int entry = s.rowCount(); // 4: three records and the entry row
        s.setCellText(2, entry, QStringLiteral("丁公司"));
        s.setRowCount(entry + 1);
        // The row after the new one gets only an address, so ClientName is missing there; growing
        // the grid to entry + 2 brings it inside the rules.
        s.setCellText(3, entry + 1, QStringLiteral("无名")); // the next row has no name
        s.setRowCount(entry + 2);
        // The rules are built once for a grid of entry + 2 rows and reused for the second save,
        // which has the same size.
        const RecordSaveRules rules = masterRules(s);
        const GridSaveResult failed = RecordSaver(db, "client").save(s, rules);
        QVERIFY(!failed.ok());
        QCOMPARE(failed.row, entry + 1);
        // The insert of row entry counts even though the save as a whole fails at the next row.
        QCOMPARE(failed.inserted, 1);
        s.setCellText(2, entry + 1, QStringLiteral("戊公司"));
        // With the name filled in, the second save adds 戊公司 and leaves 丁公司 as a single row.
        QVERIFY(RecordSaver(db, "client").save(s, rules).ok());
        QCOMPARE(rows(*db, "select ClientName from Client where Type=0 order by ClientID"),
                 (QStringList{"甲公司", "乙公司", "丙公司", "丁公司", "戊公司"}));
    }

    // Each case types one value into one field of a record and states what the table then holds
    // and its SQLite storage class as typeof reports it.
    void valueRules_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // as the record set presents it
        QTest::addColumn<QString>("storedType");

        QTest::newRow("12.50 in a Double column is 12.5") << "ARAP" << Statements::SelectARAP << "Money1" << "ARAPID"
                                                          << 2 << "12.50" << "12.5" << "real";
        // Group separators are dropped: 12,000.50 is stored as the real 12000.5.
        QTest::newRow("grouped number") << "ARAP" << Statements::SelectARAP << "Moeny2" << "ARAPID" << 2 << "12,000.50"
                                        << "12000.5" << "real";
        // An emptied number cell writes null, not 0 or an empty string.
        QTest::newRow("emptied number is null") << "ARAP" << Statements::SelectARAP << "Moeny2" << "ARAPID" << 2 << ""
                                                << "" << "null";
        QTest::newRow("check box text") << "ARAP" << Statements::SelectARAP << "selected" << "ARAPID" << 3 << "1"
                                        << "1" << "integer";
        // Leading zeros survive because the field keeps text: 0012 stays 0012.
        QTest::newRow("letter number stays text") << "ARAP" << Statements::SelectARAP << "No" << "ARAPID" << 3
                                                  << "0012" << "0012" << "text";
        // The date is stored normalized, 2025/2/3 as the text 2025-02-03.
        QTest::newRow("valid loan date") << "BankLoan" << Statements::SelectBankLoan << "StartDate" << "LoanID" << 3
                                         << "2025/2/3" << "2025-02-03" << "text";
        QTest::newRow("emptied loan date is cleared") << "BankLoan" << Statements::SelectBankLoan << "EndDate"
                                                      << "LoanID" << 3 << "" << "" << "null";
        QTest::newRow("rate stays text") << "BankSaving" << Statements::SelectBankSaving << "Rate" << "SavingID" << 1
                                         << "1.50%" << "1.50%" << "text";
        // The word is taken after trimming the spaces around it and stored as 1.
        QTest::newRow("check box word") << "ARAP" << Statements::SelectARAP << "selected" << "ARAPID" << 2 << " 是 "
                                        << "1" << "integer";
        QTest::newRow("check box word for no") << "ARAP" << Statements::SelectARAP << "selected" << "ARAPID" << 3
                                               << "False" << "0" << "integer";
        // Characters outside the basic plane and accented letters are stored unchanged.
        QTest::newRow("note beyond the basic plane") << "ARAP" << Statements::SelectARAP << "Note" << "ARAPID" << 2
                                                     << "备注𠀀é" << "备注𠀀é" << "text";
        // A parenthesized amount is negative: (1,000.50) is stored as -1000.5.
        QTest::newRow("amount in parentheses is negative") << "BankLoan" << Statements::SelectBankLoan << "Money"
                                                           << "LoanID" << 3 << "(1,000.50)" << "-1000.5" << "real";
        // BankID sits in column 2, which the bank grids hide below; its text 12 is still written
        // as an integer.
        QTest::newRow("hidden bank from the cell is a whole number")
            << "BankSaving" << Statements::SelectBankSaving << "BankID" << "SavingID" << 1 << "12" << "12" << "integer";
    }
    void valueRules()
    {
        QFETCH(QString, table);
        QFETCH(QString, source);
        QFETCH(QString, field);
        QFETCH(QString, keyField);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, storedType);
        auto db = openSet({"balances", "banks"});
        QVERIFY(db);
        Sheet s = filled(source);
        // Every table but ARAP is a bank table, which picks both the hidden column and the rules
        // below.
        const bool bank = table != "ARAP";
        s.setColumnHidden(1, true);
        s.setColumnHidden(bank ? 2 : 4, true);
        int col = 0;
        // Field names are matched ignoring case; if more than one column matched, the last would
        // win.
        for (int c = 1; c <= s.columnCount(); ++c)
            if (s.columnFieldName(c).compare(field, Qt::CaseInsensitive) == 0)
                col = c;
        // The record is found by its key text in column 1.
        const int row = rowOf(s, 1, QString::number(key));
        QVERIFY(col > 0 && row > 0);
        s.setCellText(col, row, typed);
        // These grids keep the modified mark in the row header; the header reads "1" while a row
        // is pending and "0" after it is saved.
        RecordMarks::setModified(s, row, RecordMarkStore::RowHeader, true);
        // No entry row here, so the rules get the full row count.
        const RecordSaveRules rules = bank ? RecordSaveRules::bankLines(s.rowCount())
                                           : RecordSaveRules::balances(s.rowCount());
        const GridSaveResult r = RecordSaver(db, table).save(s, rules);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(r.updated, 1);
        QCOMPARE(s.rowHeaderText(row), QStringLiteral("0"));
        // The field name goes in brackets into both the value and its typeof, and the key is
        // appended last, so the result reads value|class.
        const QString q = QStringLiteral("select [%1], typeof([%1]) from %2 where %3=%4").arg(field, table, keyField).arg(key);
        QCOMPARE(rows(*db, q), QStringList{stored + "|" + storedType});
    }

    // A loan date that is no date, or a day that does not exist, is not
    // dropped: the save stops at its cell with the column named, the stored
    // date stays and the row keeps its mark.
    void loanDateThatIsNoDateStopsTheSave_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("words") << "StartDate" << "明年" << "[借款日期]应输入日期（如 2025-01-31），“明年”不是日期。";
        QTest::newRow("30 February") << "StartDate" << "2025-02-30"
                                     << "[借款日期]应输入日期（如 2025-01-31），“2025-02-30”不是日期。";
        QTest::newRow("month 13") << "EndDate" << "2026/13/1"
                                  << "[还款日期]应输入日期（如 2025-01-31），“2026/13/1”不是日期。";
    }
    void loanDateThatIsNoDateStopsTheSave()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        auto db = openSet({"banks"});
        QVERIFY(db);
        Sheet s = filled(Statements::SelectBankLoan);
        s.setColumnHidden(1, true);
        s.setColumnHidden(2, true);
        int col = 0;
        for (int c = 1; c <= s.columnCount(); ++c)
            if (s.columnFieldName(c).compare(field, Qt::CaseInsensitive) == 0)
                col = c;
        // Works on the loan with LoanID 3.
        const int row = rowOf(s, 1, QStringLiteral("3"));
        QVERIFY(col > 0 && row > 0);
        const QStringList before = rows(*db, "select StartDate, EndDate, Money from BankLoan where LoanID=3");
        s.setCellText(col, row, typed);
        // Money in column 6 is changed too, so an unchanged Money afterwards shows that no part of
        // the row was written.
        s.setCellText(6, row, QStringLiteral("1"));
        RecordMarks::setModified(s, row, RecordMarkStore::RowHeader, true);
        const GridSaveResult r = RecordSaver(db, "BankLoan").save(s, RecordSaveRules::bankLines(s.rowCount()));
        QVERIFY(!r.ok());
        QCOMPARE(r.errorText(), message);
        QCOMPARE(r.col, col);
        QCOMPARE(r.row, row);
        QCOMPARE(rows(*db, "select StartDate, EndDate, Money from BankLoan where LoanID=3"), before);
        // The header still reads "1": the row stays marked and the typed text stays in its cell.
        QCOMPARE(s.rowHeaderText(row), QStringLiteral("1"));
        QCOMPARE(s.cellText(col, row), typed);
    }

    void badValuesStopWithTheCell_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("text in a number column") << "十二" << "[应收款数]应输入数字，“十二”不是数字。";
        // Eleven nines exceed the No field; no exact message is fixed for this case, only that one
        // is given.
        QTest::newRow("text longer than the field")
            << QString(11, QChar(u'9')) << "";
    }
    void badValuesStopWithTheCell()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        auto db = openSet({"balances"});
        QVERIFY(db);
        Sheet s = filled(Statements::SelectARAP);
        s.setColumnHidden(1, true);
        s.setColumnHidden(4, true);
        // An empty expected message selects the length case in column 3, the others the number
        // case in column 6.
        const int col = message.isEmpty() ? 3 : 6; // No (10 characters) or Money1
        // All rows are marked so rows 1 and 3 would be written too; the bad value sits in row 2.
        for (int r = 1; r <= s.rowCount(); ++r)
            RecordMarks::setModified(s, r, RecordMarkStore::RowHeader, true);
        s.setCellText(col, 2, typed);
        s.setCellText(8, 1, QStringLiteral("第一行"));
        s.setCellText(8, 3, QStringLiteral("第三行"));
        const GridSaveResult r = RecordSaver(db, "ARAP").save(s, RecordSaveRules::balances(s.rowCount()));
        QVERIFY(!r.ok());
        if (!message.isEmpty())
            QCOMPARE(r.errorText(), message);
        else
            QVERIFY(!r.errorText().isEmpty());
        QCOMPARE(r.col, col);
        QCOMPARE(r.row, 2);
        const QString first = s.cellText(1, 1);
        const QString third = s.cellText(1, 3);
        // Row 1, before the bad row, has its note written; row 3, after it, does not.
        QCOMPARE(rows(*db, "select Note from ARAP where ARAPID=" + first), QStringList{"第一行"});
        // ifnull makes a null note compare as an empty string, so a note never written gives 0
        // rather than no row.
        QCOMPARE(rows(*db, "select ifnull(Note,'')='第三行' from ARAP where ARAPID=" + third), QStringList{"0"});
        QCOMPARE(s.rowHeaderText(2), QStringLiteral("1"));
    }

    // In one row, a cell that holds no number is named before a value its
    // field refuses, wherever each stands; alone, the refused value is named.
    void cellThatIsNoNumberComesBeforeARefusedValue()
    {
        auto db = openSet({"balances"});
        QVERIFY(db);
        Sheet s = filled(Statements::SelectARAP);
        s.setColumnHidden(1, true);
        s.setColumnHidden(4, true);
        // The too-long text stands in column 3, before the non-number in column 6, yet the number
        // error is the one reported.
        s.setCellText(3, 2, QString(11, QChar(u'9'))); // No holds 10 characters at most
        s.setCellText(6, 2, QStringLiteral("十二"));
        RecordMarks::setModified(s, 2, RecordMarkStore::RowHeader, true);
        GridSaveResult r = RecordSaver(db, "ARAP").save(s, RecordSaveRules::balances(s.rowCount()));
        QVERIFY(!r.ok());
        QCOMPARE(r.errorText(), QStringLiteral("[应收款数]应输入数字，“十二”不是数字。"));
        QCOMPARE(r.col, 6);
        QCOMPARE(r.row, 2);

        // With a valid number in place, the length error in column 3 is now the one that stops the
        // save.
        s.setCellText(6, 2, QStringLiteral("12"));
        r = RecordSaver(db, "ARAP").save(s, RecordSaveRules::balances(s.rowCount()));
        QVERIFY(!r.ok());
        QCOMPARE(r.errorText(), QStringLiteral("字段 'No' 太小，不能接受所输入的数据（最多 10 个字符）。"));
        QCOMPARE(r.col, 3);
        QCOMPARE(s.rowHeaderText(2), QStringLiteral("1"));
    }

    void bankIdIsWrittenFromTheCell()
    {
        // A row inserted for a bank (the insert command copies BankID and
        // BankName) becomes a record of that bank.
        auto db = openSet({"banks"});
        QVERIFY(db);
        Sheet s = filled(Statements::SelectBankSaving);
        s.setColumnHidden(1, true);
        s.setColumnHidden(2, true);
        const int at = rowOf(s, 3, QStringLiteral("乙银行"));
        // The grid first grows by one so that inserting a row at the bank's first row pushes that
        // row and the ones after it down instead of losing the last one.
        s.setRowCount(s.rowCount() + 1);
        s.insertRows(at, 1);
        s.setCellText(2, at, QStringLiteral("12"));
        s.setCellText(3, at, QStringLiteral("乙银行"));
        s.setCellText(5, at, QStringLiteral("D-7"));
        // Typed with a group separator, the amount is stored as 1000.
        s.setCellText(7, at, QStringLiteral("1,000"));
        RecordMarks::setModified(s, at, RecordMarkStore::RowHeader, true);
        const GridSaveResult r = RecordSaver(db, "BankSaving").save(s, RecordSaveRules::bankLines(s.rowCount()));
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(r.inserted, 1);
        // The bank's existing C-1 record is still there, followed by the new D-7 record.
        QCOMPARE(rows(*db, "select BankID, BankName, BankAccount, Money from BankSaving where BankID=12 order by SavingID"),
                 (QStringList{"12|乙银行|C-1|1", "12|乙银行|D-7|1000"}));
    }

    void failedCommitKeepsEverythingPending()
    {
        // A second connection holding a read lock keeps the save from
        // committing: nothing is written and every mark stays.
        auto db = openSet({"engagement"});
        QVERIFY(db);
        Sheet s = masterGrid(0);
        s.setCellText(3, 1, QStringLiteral("新地址"));
        RecordMarks::setModified(s, 1, RecordMarkStore::ItemData, true);

        // A second connection to the same file plays the other reader.
        auto reader = Database::open(m_path).valueOr(nullptr);
        QVERIFY(reader);
        sqlite3_busy_timeout(db->handle(), 0); // fail at once instead of waiting for the lock
        // BEGIN alone takes no lock in SQLite; the select inside the open transaction takes the
        // read lock, which is held until COMMIT.
        QVERIFY(reader->execute("BEGIN"));
        QCOMPARE(rows(*reader, "select count(*) from Client"), QStringList{"5"});
        const GridSaveResult r = RecordSaver(db, "client").save(s, masterRules(s));
        QVERIFY(!r.ok());
        QVERIFY(!r.errorText().isEmpty());
        // Committing ends the reader's transaction and releases its lock.
        QVERIFY(reader->execute("COMMIT"));
        // After the failed commit the row is still marked and the table still holds the old
        // address.
        QVERIFY(RecordMarks::isModified(s, 1, RecordMarkStore::ItemData));
        QCOMPARE(rows(*db, "select Address from Client where ClientID=1"), QStringList{"甲地址"});
        // Once the other reader is gone, the same save goes through.
        QVERIFY(RecordSaver(db, "client").save(s, masterRules(s)).ok());
        QCOMPARE(rows(*db, "select Address from Client where ClientID=1"), QStringList{"新地址"});
    }
};

TAVO_TEST_MAIN(TestRecordGridSave)
#include "tst_recordgridsave.moc"
