// The fixed statements on real account sets: the rows each returns, the fills
// being idempotent, and the bank and letter queries' edge cases.
#include "AccountSetFixture.h"
#include "data/Database.h"
#include "data/Recordset.h"
#include "data/Statements.h"
#include "TestSupport.h"

#include <QTemporaryDir>

using namespace Statements;

// Each test builds a new account-set file from a named fixture, so no row written by one test or
// data row is seen by another; the statements under test come from the Statements namespace and
// are run through Database and Recordset.
class TestStatements : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the files built in m_dir, so every openFixture call writes a new file: the first is
    // set1.cfz, the second set2.cfz, and so on.
    int m_counter = 0;

    // Returns null when the fixture cannot be built or the file cannot be opened; callers check
    // the pointer with QVERIFY, so a bad fixture fails that row instead of crashing.
    std::shared_ptr<Database> openFixture(const QString &fixture)
    {
        const QString path = m_dir.filePath(QStringLiteral("set%1.cfz").arg(++m_counter));
        if (!AccountSetFixture::build(path, {fixture}))
            return nullptr;
        Result<std::shared_ptr<Database>> r = Database::open(path);
        // valueOr(nullptr) turns a failed open into a null pointer, and the reason is still read
        // from r, so the warning shows why the open failed.
        auto db = r.valueOr(nullptr);
        if (!db)
            qWarning("%s", qPrintable(r.errorText()));
        return db;
    }

    // Walks the recordset from its first record to eof and joins each row's field texts with '|'
    // in the order given: with fields ClientID, ClientName, selected, No, a row with an empty No
    // reads "1|甲公司|0|", ending in a bare bar. moveFirst comes first, so the whole set is read even
    // if the cursor was moved before.
    static QStringList rowsOf(Recordset &rs, const QStringList &fields)
    {
        QStringList rows;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (const QString &f : fields)
                cells << rs.text(f);
            rows << cells.join(u'|');
        }
        return rows;
    }

private slots:
    // Each row names a fixture, the statements run on it first, the statement under test with its
    // bound values, the fields to read, whether row order counts, and the rows expected. A row's
    // name starts with the statement's number, the same number used in
    // everyStatementRunsAsWritten_data and textsAreExact_data.
    void rows_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<QStringList>("expected");

        // Sorting by ClientID makes the rows read back the same whatever order the fill inserted
        // them in.
        const QString arapById = QStringLiteral("select ClientID, ClientName, selected, No from ARAP order by ClientID");
        const QStringList arapFields{"ClientID", "ClientName", "selected", "No"};
        // The engagement fixture's clients 4 and 5 are banks (Type 1, see the "7: banks" row);
        // FillARAP copies only Type 0 clients, so three balances result.
        QTest::newRow("1: one balance per counterparty, banks left out")
            << "engagement" << QStringList{FillARAP} << arapById << QVariantList{} << arapFields << true
            << QStringList{"1|甲公司|0|", "2|乙公司|0|", "3|丙公司|0|"};
        // The fill's not exists test skips every client that already has an ARAP row, so the
        // second fill inserts nothing.
        QTest::newRow("1: filling twice adds nothing")
            << "engagement" << QStringList{FillARAP, FillARAP} << arapById << QVariantList{} << arapFields << true
            << QStringList{"1|甲公司|0|", "2|乙公司|0|", "3|丙公司|0|"};
        // Inserting into Client alone writes no ARAP row; the balance appears only when FillARAP
        // runs again.
        QTest::newRow("1: a new counterparty has no balance before the next fill")
            << "engagement"
            << QStringList{FillARAP, "INSERT INTO Client (ClientName, Type) VALUES ('丁公司', 0)"} << arapById
            << QVariantList{} << arapFields << true << QStringList{"1|甲公司|0|", "2|乙公司|0|", "3|丙公司|0|"};
        // The new client gets ClientID 6 because Client already holds five rows (see the "7: no
        // filter" row).
        QTest::newRow("1: a new counterparty gets its balance at the next fill")
            << "engagement"
            << QStringList{FillARAP, "INSERT INTO Client (ClientName, Type) VALUES ('丁公司', 0)", FillARAP}
            << arapById << QVariantList{} << arapFields << true
            << QStringList{"1|甲公司|0|", "2|乙公司|0|", "3|丙公司|0|", "6|丁公司|0|"};
        // The fill writes only ClientID and ClientName, so the balance that comes back reads
        // selected 0, with No and Money1 empty; what the deleted row held is not restored.
        QTest::newRow("1: a deleted balance comes back, unticked")
            << "balances" << QStringList{"DELETE FROM ARAP WHERE ClientID = 1", FillARAP}
            << "select ClientName, selected, No, Money1 from ARAP where ClientID = 1" << QVariantList{}
            << QStringList{"ClientName", "selected", "No", "Money1"} << true << QStringList{"Alpha Ltd|0||"};
        // The fill never updates an existing ARAP row, so client 1 keeps the name it had when its
        // balance was made, even after the rename.
        QTest::newRow("2: a renamed counterparty keeps its balance's name")
            << "engagement"
            << QStringList{FillARAP, "UPDATE Client SET ClientName = '甲公司（新）' WHERE ClientID = 1", FillARAP}
            << SelectARAP << QVariantList{} << QStringList{"ClientID", "ClientName"} << true
            << QStringList{"3|丙公司", "2|乙公司", "1|甲公司"};
        // Moeny2 is the column's name as the table spells it; requireFields in rows() fails the
        // row if any listed field is missing. 已删除公司 is listed here even though the envelope row
        // further down drops it for having no Client row.
        QTest::newRow("2: balances by name")
            << "balances" << QStringList{} << SelectARAP << QVariantList{}
            << QStringList{"ClientName", "selected", "No", "Money1", "Moeny2", "Note"} << true
            << QStringList{"Alpha Ltd|1|0002|100||", "东方公司|0||5|5|", "北方公司|1|0001||12000.5|备注乙",
                           "已删除公司|1|0003|7||"};

        // quote() prints an empty text as '' and a NULL as NULL, so the rows show whether a
        // placeholder holds empty strings or nothing. Sorting on SavingID as well keeps a bank's
        // rows in insertion order.
        const QString savingById =
            QStringLiteral("select BankID, BankName, quote(AccountName) AS a, quote(BankAccount) AS b from BankSaving "
                           "order by BankID, SavingID");
        const QStringList savingFields{"BankID", "BankName", "a", "b"};
        // FillBankSaving writes '' into AccountName and BankAccount; the second fill finds a row
        // for each bank and adds nothing.
        QTest::newRow("3: one placeholder per bank, empty texts")
            << "engagement" << QStringList{FillBankSaving, FillBankSaving} << savingById << QVariantList{}
            << savingFields << true << QStringList{"4|银行A|''|''", "5|银行B|''|''"};
        // The not exists test is per bank. Bank 5 still has its typed row, so it gets no new
        // placeholder. Bank 4 has no rows left, so it gets one. The result is three rows: a new
        // placeholder for bank 4, plus the placeholder and the typed row of bank 5.
        QTest::newRow("3: a bank whose rows were all deleted gets a new placeholder")
            << "engagement"
            << QStringList{FillBankSaving,
                           "INSERT INTO BankSaving (BankID, BankName, AccountName, BankAccount) VALUES (5, '银行B', "
                           "'公司', '123')",
                           "DELETE FROM BankSaving WHERE BankID = 4", FillBankSaving}
            << savingById << QVariantList{} << savingFields << true
            << QStringList{"4|银行A|''|''", "5|银行B|''|''", "5|银行B|'公司'|'123'"};
        // Within 甲银行 the placeholder, whose holder and account are empty, comes before the two
        // real accounts; the bank names come in the order SelectBankSaving returns them.
        QTest::newRow("4: deposits by bank, holder, account")
            << "banks" << QStringList{} << SelectBankSaving << QVariantList{}
            << QStringList{"BankName", "AccountName", "BankAccount"} << true
            << QStringList{"丁银行||", "丙银行||", "乙银行|公司|C-1", "甲银行||", "甲银行|公司|A-001",
                           "甲银行|公司|B-002"};
        // FillBankLoan follows the same per-bank not exists rule, writing '' into BankAccount
        // only.
        QTest::newRow("5: one loan placeholder per bank, filling twice adds nothing")
            << "engagement" << QStringList{FillBankLoan, FillBankLoan}
            << "select BankID, BankName, quote(BankAccount) AS b from BankLoan order by BankID" << QVariantList{}
            << QStringList{"BankID", "BankName", "b"} << true << QStringList{"4|银行A|''", "5|银行B|''"};
        // 丙银行 and 甲银行 have only a placeholder loan with an empty account; 丁银行 has two real ones.
        QTest::newRow("6: loans by bank, account")
            << "banks" << QStringList{} << SelectBankLoan << QVariantList{}
            << QStringList{"BankName", "BankAccount"} << true
            << QStringList{"丁银行|L-1", "丁银行|L-9", "丙银行|", "甲银行|"};
        // masterSource has no ORDER BY (see its exact text in textsAreExact_data), so ordered is
        // false and both lists are sorted before they are compared.
        QTest::newRow("7: counterparties")
            << "engagement" << QStringList{} << masterSource(MasterTable, CounterpartyFilter) << QVariantList{}
            << QStringList{"ClientID", "ClientName", "Type"} << false
            << QStringList{"1|甲公司|0", "2|乙公司|0", "3|丙公司|0"};
        QTest::newRow("7: banks") << "engagement" << QStringList{} << masterSource(MasterTable, BankFilter)
                                  << QVariantList{} << QStringList{"ClientID", "ClientName", "Type"} << false
                                  << QStringList{"4|银行A|1", "5|银行B|1"};
        // An empty filter leaves out the WHERE clause, so all five clients come back, banks
        // included.
        QTest::newRow("7: no filter") << "engagement" << QStringList{} << masterSource(MasterTable, QString())
                                      << QVariantList{} << QStringList{"ClientID"} << false
                                      << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("9: the engagement")
            << "engagement" << QStringList{} << QString(SelectProject) << QVariantList{}
            << QStringList{"FirmName", "ClientName", "BusinessType", "BusinessYear"} << true
            << QStringList{"测试会计师事务所|测试被审计公司|审计|2024年12月31日"};
        // Only ticked balances are listed, by No: 东方公司 has selected 0 in the "balances by name"
        // row and is left out, while 已删除公司 is kept.
        QTest::newRow("10: ticked balances by number, master or not")
            << "balances" << QStringList{} << QString(SelectLetterARAP) << QVariantList{}
            << QStringList{"No", "ClientName", "Money1", "Moeny2", "Note"} << true
            << QStringList{"0001|北方公司||12000.5|备注乙", "0002|Alpha Ltd|100||", "0003|已删除公司|7||"};
        // The client is renamed only after the fixture is built. The bare ClientName and
        // ARAP.ClientName both read the balance's own name, and Client.ClientName reads the new
        // one. 已删除公司 is ticked but has no Client row, so the join drops it.
        QTest::newRow("11: envelopes only where the counterparty exists; balance names kept")
            << "balances" << QStringList{"UPDATE Client SET ClientName = 'Alpha Holdings' WHERE ClientID = 1"}
            << QString(SelectEnvelopeARAP) << QVariantList{}
            << QStringList{"ClientName", "ARAP.ClientName", "Client.ClientName", "No", "Address", "Zip", "Receiptor"}
            << true
            << QStringList{"北方公司|北方公司|北方公司|0001|北方路2号|300002|北联系人",
                           "Alpha Ltd|Alpha Ltd|Alpha Holdings|0002|Alpha Road 1|300001|Ann"};
        // 乙银行 has a deposit and no loan row at all: it has its letter all the same.
        QTest::newRow("12: banks with a deposit or loan line with an account")
            << "banks" << QStringList{} << bankSelection(BankLetterHead, {}) << QVariantList{}
            << QStringList{"ClientID", "ClientName"} << true << QStringList{"11|甲银行", "12|乙银行", "14|丁银行"};
        // The fill adds loan rows with BankAccount '', and BankWhere requires BankAccount<>'', so
        // no bank enters the list through them. Bank 13 stays out in both rows because every one
        // of its lines has an empty account.
        QTest::newRow("12: the loan window's placeholder rows change nothing")
            << "banks" << QStringList{FillBankLoan} << bankSelection(BankLetterHead, {}) << QVariantList{}
            << QStringList{"ClientID", "ClientName"} << true << QStringList{"11|甲银行", "12|乙银行", "14|丁银行"};
        // BankEnvelopeHead shares BankWhere and BankOrder with the letter head (see
        // textsAreExact_data), so the same three banks come back in the same order.
        QTest::newRow("13: the same banks with all their fields")
            << "banks" << QStringList{} << bankSelection(BankEnvelopeHead, {}) << QVariantList{}
            << QStringList{"ClientID", "ClientName", "Address", "Zip", "Receiptor", "Type"} << true
            << QStringList{"11|甲银行|甲银行路|400011|甲柜员|1", "12|乙银行|乙银行路|400012|乙柜员|1",
                           "14|丁银行|丁银行路|400014|丁柜员|1"};
        // Bank 11 is 甲银行. Its placeholder, with an empty account, fails BankAccount<>'', and the
        // two accounts come back sorted by BankAccount.
        QTest::newRow("14: deposit lines by account, placeholder left out")
            << "banks" << QStringList{} << QString(SelectBankSavingLines) << QVariantList{11}
            << QStringList{"BankAccount", "CurrencyName", "Money", "Note"} << true
            << QStringList{"A-001|美元|12000.5|外币", "B-002|人民币|987.5|"};
        // Bank 14 is 丁银行, whose only deposit row is a placeholder, so the statement opens and
        // returns no rows.
        QTest::newRow("14: a bank with placeholders only has no lines")
            << "banks" << QStringList{} << QString(SelectBankSavingLines) << QVariantList{14}
            << QStringList{"BankAccount"} << true << QStringList{};
        // The text is bound through the statement's ? as a single value and compared with BankID,
        // so it matches no bank instead of becoming part of the condition.
        QTest::newRow("14: the key is a value, not text")
            << "banks" << QStringList{} << QString(SelectBankSavingLines) << QVariantList{QStringLiteral("11 or 1=1")}
            << QStringList{"BankAccount"} << true << QStringList{};
        // Rate comes back as the stored text "3.10%", and L-1's empty Interest stays empty;
        // nothing is reformatted.
        QTest::newRow("15: loan lines by account, as stored")
            << "banks" << QStringList{} << QString(SelectBankLoanLines) << QVariantList{14}
            << QStringList{"BankAccount", "Money", "StartDate", "EndDate", "Rate", "Interest", "LoadCondition"}
            << true
            << QStringList{"L-1|500000|2024-06-01|2025-05-31|3.10%||信用", "L-9|987.5|2025-01-15|2026-01-14|3.45%|12.5|抵押"};
        // Bank 11's only loan row is a placeholder with an empty account, so no line is returned.
        QTest::newRow("15: a placeholder loan is never a line")
            << "banks" << QStringList{} << QString(SelectBankLoanLines) << QVariantList{11}
            << QStringList{"BankAccount"} << true << QStringList{};
    }

    // Each "before" statement must succeed before the statement under test is opened with its
    // bound values. The fields are checked to exist before any row is read, so a misspelt name
    // fails with its own message.
    void rows()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, before);
        QFETCH(QString, statement);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, fields);
        QFETCH(bool, ordered);
        QFETCH(QStringList, expected);

        auto db = openFixture(fixture);
        QVERIFY(db);
        for (const QString &sql : before) {
            const Result<> r = db->execute(sql);
            QVERIFY2(r.ok(), qPrintable(r.errorText()));
        }
        Recordset rs = db->openRecordset(statement, params);
        QVERIFY2(rs.isOpen(), qPrintable(rs.openResult().errorText()));
        const Result<> present = rs.requireFields(fields);
        QVERIFY2(present.ok(), qPrintable(present.errorText()));
        QStringList actual = rowsOf(rs, fields);
        // The record count is compared on its own before the contents, so a count mismatch is
        // reported separately from a row mismatch.
        QCOMPARE(rs.recordCount(), expected.size());
        if (!ordered) {
            actual.sort();
            expected.sort();
        }
        QCOMPARE(actual, expected);
    }

    // recordsAffected reports the last execute: the engagement fixture has three counterparties
    // and two banks, so the first fills insert 3, 2 and 2 rows, and a repeated fill inserts 0.
    void fillsReportTheirRows()
    {
        auto db = openFixture(QStringLiteral("engagement"));
        QVERIFY(db);
        QVERIFY(db->execute(FillARAP).ok());
        QCOMPARE(db->recordsAffected(), 3);
        QVERIFY(db->execute(FillARAP).ok());
        QCOMPARE(db->recordsAffected(), 0);
        QVERIFY(db->execute(FillBankSaving).ok());
        QCOMPARE(db->recordsAffected(), 2);
        QVERIFY(db->execute(FillBankLoan).ok());
        QCOMPARE(db->recordsAffected(), 2);
        QVERIFY(db->execute(FillBankLoan).ok());
        QCOMPARE(db->recordsAffected(), 0);
    }

    // Every statement is run once against the demo account set from the program folder; the line
    // statements are given bank 13 as their value.
    void everyStatementRunsAsWritten_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("params");
        QTest::newRow("1") << QString(FillARAP) << QVariantList{};
        QTest::newRow("2") << QString(SelectARAP) << QVariantList{};
        QTest::newRow("3") << QString(FillBankSaving) << QVariantList{};
        QTest::newRow("4") << QString(SelectBankSaving) << QVariantList{};
        QTest::newRow("5") << QString(FillBankLoan) << QVariantList{};
        QTest::newRow("6") << QString(SelectBankLoan) << QVariantList{};
        QTest::newRow("7") << masterSource(MasterTable, CounterpartyFilter) << QVariantList{};
        QTest::newRow("9") << QString(SelectProject) << QVariantList{};
        QTest::newRow("10") << QString(SelectLetterARAP) << QVariantList{};
        QTest::newRow("11") << QString(SelectEnvelopeARAP) << QVariantList{};
        QTest::newRow("12") << bankSelection(BankLetterHead, {}) << QVariantList{};
        QTest::newRow("13") << bankSelection(BankEnvelopeHead, {}) << QVariantList{};
        QTest::newRow("14") << QString(SelectBankSavingLines) << QVariantList{13};
        QTest::newRow("15") << QString(SelectBankLoanLines) << QVariantList{13};
    }

    // The demo file is copied into a temporary folder so that the fills' inserts never write to
    // the program folder's copy. The permissions are set so the copy can be written whatever the
    // source's permissions are.
    void everyStatementRunsAsWritten()
    {
        QFETCH(QString, statement);
        QFETCH(QVariantList, params);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("demo.cfz"));
        QVERIFY(QFile::copy(QStringLiteral(TAVO_PROGRAM_DIR "/demo.cfz"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        auto db = Database::open(path).valueOr(nullptr);
        QVERIFY(db);
        Result<> r;
        // Statements that start with INSERT are executed; every other statement is only opened.
        // Just the open's result is checked here, not the rows it returns.
        if (statement.startsWith(u"INSERT"))
            r = db->execute(statement, params);
        else
            r = db->openRecordset(statement, params).openResult();
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
    }

    // Each row pairs a table constant with the name its primary key field must have.
    void tablesOpenByKey_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        QTest::newRow("client") << QString(TableClient) << "ClientID";
        QTest::newRow("ARAP") << QString(TableARAP) << "ARAPID";
        QTest::newRow("BankSaving") << QString(TableBankSaving) << "SavingID";
        QTest::newRow("BankLoan") << QString(TableBankLoan) << "LoanID";
    }

    // The table's first field must be its key once the PrimaryKey index is set, and a seek for "="
    // 11 must run without error; whether a row matched is not checked.
    void tablesOpenByKey()
    {
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        auto db = openFixture(QStringLiteral("banks"));
        QVERIFY(db);
        TableRecordset t = db->openTable(table);
        QVERIFY2(t.isOpen(), qPrintable(t.openResult().errorText()));
        QVERIFY(t.setIndex(PrimaryKey).ok());
        QCOMPARE(t.field(0).name, keyField);
        QVERIFY(t.field(0).isKey);
        QVERIFY(t.seek(QStringLiteral("="), 11).ok());
    }

    // The statement texts are compared character for character, so their spacing, case and
    // spelling (From, Bankloan) must stay exactly as listed.
    void textsAreExact_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1") << QString(FillARAP)
                           << "INSERT INTO ARAP ( ClientID, ClientName ) SELECT Client.ClientID, Client.ClientName From "
                              "Client WHERE Client.Type=0 and not exists(select ClientID from ARAP where "
                              "ARAP.ClientID=Client.ClientID)";
        QTest::newRow("3") << QString(FillBankSaving)
                           << "INSERT INTO BankSaving ( BankID, BankName,AccountName,BankAccount ) SELECT "
                              "Client.ClientID, Client.ClientName,'','' From Client WHERE Client.Type=1 and not "
                              "exists(select BankID from BankSaving where BankSaving.BankID=Client.ClientID)";
        QTest::newRow("5") << QString(FillBankLoan)
                           << "INSERT INTO BankLoan ( BankID, BankName,BankAccount ) SELECT Client.ClientID, "
                              "Client.ClientName,'' From Client WHERE Client.Type=1 and not exists(select BankID from "
                              "Bankloan where Bankloan.BankID=Client.ClientID)";
        // masterSource wraps the table name in brackets and adds "where" plus the filter only when
        // the filter is not empty.
        QTest::newRow("7 with filter") << masterSource("client", "[type]=0") << "select * from [client] where [type]=0";
        QTest::newRow("7 without filter") << masterSource("client", QString()) << "select * from [client]";
        QTest::newRow("11") << QString(SelectEnvelopeARAP)
                            << "Select *,Client.Address,Client.Zip,Client.Receiptor from ARAP,Client where selected "
                               "and Client.ClientID=ARAP.ClientID order by ARAP.[No]";
        // Extra conditions are joined with OR after the two built-in EXISTS tests and come before
        // ORDER BY.
        QTest::newRow("12") << bankSelection(BankLetterHead, {"EXISTS (x)"})
                            << "SELECT Client.ClientID, Client.ClientName FROM Client WHERE EXISTS (SELECT 1 FROM "
                               "BankSaving WHERE BankSaving.BankID = Client.ClientID AND BankSaving.BankAccount<>'') "
                               "OR EXISTS (SELECT 1 FROM BankLoan WHERE BankLoan.BankID = Client.ClientID AND "
                               "BankLoan.BankAccount<>'') OR EXISTS (x) ORDER BY Client.ClientID";
        // With no extra conditions, the envelope statement is the head, BankWhere and BankOrder
        // joined as they are.
        QTest::newRow("13") << bankSelection(BankEnvelopeHead, {})
                            << QString(BankEnvelopeHead) + BankWhere + BankOrder;
        QTest::newRow("14") << QString(SelectBankSavingLines)
                            << "Select * from BankSaving Where BankAccount<>'' and BankID=? order by BankAccount";
        QTest::newRow("15") << QString(SelectBankLoanLines)
                            << "Select * from Bankloan Where BankAccount<>'' and BankID=? order by BankAccount";
    }

    void textsAreExact()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }
};

TAVO_TEST_MAIN(TestStatements)
#include "tst_statements.moc"
