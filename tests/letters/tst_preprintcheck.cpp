// The check before sending on copies of the demo engagement, each broken in
// one way: what it finds, the row each finding points to, and that the demo
// itself passes.
#include "../data/AccountSetFixture.h"
#include "base/AppPaths.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "letters/LetterRun.h"
#include "letters/LetterTemplates.h"
#include "letters/PrePrintCheck.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using Problem = PrePrintFinding::Problem;

namespace {

// Gives each Problem its enumerator's spelling so findings can be compared as plain strings; a
// value outside the listed cases reads as "?".
QString problemName(Problem p)
{
    switch (p) {
    case Problem::NoCutOffDate: return QStringLiteral("NoCutOffDate");
    case Problem::NoAddress: return QStringLiteral("NoAddress");
    case Problem::NoZip: return QStringLiteral("NoZip");
    case Problem::BadZip: return QStringLiteral("BadZip");
    case Problem::NoReceiptor: return QStringLiteral("NoReceiptor");
    case Problem::NoNumber: return QStringLiteral("NoNumber");
    case Problem::DuplicateNumber: return QStringLiteral("DuplicateNumber");
    case Problem::UnknownCounterparty: return QStringLiteral("UnknownCounterparty");
    case Problem::NoAmount: return QStringLiteral("NoAmount");
    case Problem::BankWithoutLines: return QStringLiteral("BankWithoutLines");
    case Problem::TemplateUnreadable: return QStringLiteral("TemplateUnreadable");
    case Problem::CutText: return QStringLiteral("CutText");
    }
    return QStringLiteral("?");
}

// "NoAddress Client 1 Address" per finding: what it is and where it points.
QStringList described(const PrePrintFindings &findings)
{
    // Each finding becomes "problem table id field", trimmed; an empty table leaves a double blank
    // inside, as in "TemplateUnreadable  0", while an empty field is cut off the end. The
    // two-argument arg fills %1 and %2, the next two calls %3 and %4.
    QStringList out;
    for (const PrePrintFinding &f : findings)
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(problemName(f.problem), f.table)
                   .arg(f.recordId)
                   .arg(f.field)
                   .trimmed();
    return out;
}

QStringList texts(const PrePrintFindings &findings)
{
    // The findings' messages alone, joined into the failure text when a check that should be clean
    // finds something.
    QStringList out;
    for (const PrePrintFinding &f : findings)
        out << f.text;
    return out;
}

// Kind names used in the data columns; kindOf turns them into a LetterKind.
const QString Receivable = QStringLiteral("receivable");
const QString Bank = QStringLiteral("bank");

LetterKind kindOf(const QString &name)
{
    // Any name but "bank", a mistyped one included, runs the counterparty check.
    return name == Bank ? LetterKind::Bank : LetterKind::Counterparty;
}

} // namespace

// The program folder with the demo engagement is made once for the whole run; each test row then
// works on its own numbered copy in m_dir, so a broken copy never reaches another row.
class TestPrePrintCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;
    QTemporaryDir m_dir;
    QString m_program;
    // Raised before every copy so each gets a new file name in m_dir.
    int m_counter = 0;

    // A copy of the demo engagement with sql run on it (empty: as it is).
    QString demoCopy(const QString &sql)
    {
        // QFile::copy does not overwrite an existing file, so the fresh number is what lets every
        // call succeed.
        const QString path = m_dir.filePath(QStringLiteral("demo%1.cfz").arg(++m_counter));
        // Returns an empty path on failure; callers check the path or the database opened from it.
        if (!QFile::copy(m_program + QStringLiteral("/demo.cfz"), path))
            return {};
        // Owner read and write is set on the copy so the script and the later open work whatever
        // permissions the copy came with.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (!sql.isEmpty()) {
            // runScript returns the database's error text, empty when every statement ran.
            const QString error = AccountSetFixture::runScript(path, sql);
            if (!error.isEmpty()) {
                qWarning("%s", qPrintable(error));
                return {};
            }
        }
        return path;
    }

    // Warns with the error text and returns null on failure, so the QVERIFY that follows each call
    // stops the test.
    std::shared_ptr<Database> open(const QString &path)
    {
        // Read-only mode; findings() also compares the file's bytes before and after to show the
        // check leaves the copy as it was.
        Result<std::shared_ptr<Database>> r = Database::open(path, Database::OpenMode::ReadOnly);
        if (!r)
            qWarning("%s", qPrintable(r.errorText()));
        return r.valueOr(nullptr);
    }

private slots:
    void initTestCase()
    {
        // Makes the temporary program folder that every copy is taken from; the demo engagement
        // must be in it.
        m_program = TestSupport::makeProgramFolder(m_programDir);
        QVERIFY(QFile::exists(m_program + QStringLiteral("/demo.cfz")));
    }
    // Hands the program-folder setting an empty path after the last test.
    void cleanupTestCase() { AppPaths::setProgramFolderForTesting(QString()); }

    void demoPasses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("counterparty letters") << Receivable;
        QTest::newRow("bank letters") << Bank;
    }
    // The demo with the program's own templates, letters and all.
    void demoPasses()
    {
        QFETCH(QString, kind);
        auto db = open(demoCopy({}));
        QVERIFY(db);
        // Both kinds run on an unchanged copy with the program's templates and must find nothing;
        // any finding's text is printed.
        const Result<PrePrintFindings> found = PrePrintCheck::run(*db, kindOf(kind));
        QVERIFY2(found, qPrintable(found.errorText()));
        QVERIFY2(found->empty(), qPrintable(texts(*found).join(u'\n')));
        // summary(0) is the sentence for a check with no findings.
        QCOMPARE(PrePrintCheck::summary(0), QStringLiteral("发函前检查未发现问题。"));
    }

    void findings_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sql");
        // expected is the whole described() list in order, compared exactly; textParts are only
        // looked for in the first finding's text.
        QTest::addColumn<QStringList>("expected");  // described()
        QTest::addColumn<QStringList>("textParts"); // in the first finding's text

        const QString R = Receivable;
        const QString B = Bank;
        // Engagement.
        QTest::newRow("no cut-off date") << R << "UPDATE Project SET BusinessYear = '  ';"
                                         << QStringList{"NoCutOffDate Project 1 BusinessYear"}
                                         << QStringList{"业务年度（截止日期）"};
        // Without any Project row the cut-off date is still reported, with record id 0, and for
        // bank letters too.
        QTest::newRow("no engagement row, bank letters") << B << "DELETE FROM Project;"
                                                         << QStringList{"NoCutOffDate Project 0 BusinessYear"}
                                                         << QStringList{"项目基本信息"};
        // Addresses of ticked counterparties (1 东海, 2 北辰 are ticked; 9 瑞丰 is not).
        QTest::newRow("no address") << R << "UPDATE Client SET Address = NULL WHERE ClientID = 1;"
                                    << QStringList{"NoAddress Client 1 Address"}
                                    << QStringList{"往来户“东海精密铸造有限公司”没有地址"};
        QTest::newRow("address of blanks") << R << "UPDATE Client SET Address = '   ' WHERE ClientID = 2;"
                                           << QStringList{"NoAddress Client 2 Address"} << QStringList{"北辰"};
        QTest::newRow("no postcode") << R << "UPDATE Client SET Zip = '' WHERE ClientID = 2;"
                                     << QStringList{"NoZip Client 2 Zip"} << QStringList{"没有邮政编码"};
        QTest::newRow("five-digit postcode") << R << "UPDATE Client SET Zip = '10001' WHERE ClientID = 2;"
                                             << QStringList{"BadZip Client 2 Zip"}
                                             << QStringList{"邮政编码“10001”不是6位数字"};
        QTest::newRow("seven-digit postcode") << R << "UPDATE Client SET Zip = '1000021' WHERE ClientID = 2;"
                                              << QStringList{"BadZip Client 2 Zip"} << QStringList{"1000021"};
        QTest::newRow("letter in postcode") << R << "UPDATE Client SET Zip = '10O002' WHERE ClientID = 2;"
                                            << QStringList{"BadZip Client 2 Zip"} << QStringList{"10O002"};
        QTest::newRow("full-width digits") << R << "UPDATE Client SET Zip = '１０００２２' WHERE ClientID = 2;"
                                           << QStringList{"BadZip Client 2 Zip"} << QStringList{"１０００２２"};
        // Blanks around six digits are not a fault, so the postcode is trimmed before it is
        // tested.
        QTest::newRow("postcode with blanks around is fine")
            << R << "UPDATE Client SET Zip = ' 100002 ' WHERE ClientID = 2;" << QStringList{} << QStringList{};
        QTest::newRow("no contact") << R << "UPDATE Client SET Receiptor = '' WHERE ClientID = 1;"
                                    << QStringList{"NoReceiptor Client 1 Receiptor"} << QStringList{"没有联系人"};
        // The second ticked balance of client 1 would raise the same address fault; the expected
        // list has it once.
        QTest::newRow("counterparty of two ticked balances is told once")
            << R
            << "UPDATE Client SET Address = '' WHERE ClientID = 1;"
               "INSERT INTO ARAP (selected, \"No\", ClientID, ClientName, Money1)"
               " VALUES (1, '0011', 1, '东海精密铸造有限公司', 5);"
            << QStringList{"NoAddress Client 1 Address"} << QStringList{"东海"};
        // Client 9 has only an unticked balance, so none of its faults are reported.
        QTest::newRow("unticked counterparty is not checked")
            << R << "UPDATE Client SET Address = '', Zip = 'x', Receiptor = '' WHERE ClientID = 9;" << QStringList{}
            << QStringList{};
        // Numbers of ticked balances (ARAPID 3 is 0004, ARAPID 1 is 0001, ARAPID 9 is unticked).
        QTest::newRow("no number") << R << "UPDATE ARAP SET \"No\" = '' WHERE ARAPID = 5;"
                                   << QStringList{"NoNumber ARAP 5 No"}
                                   << QStringList{"往来户“远帆物流有限公司”的余额已选中，但没有发函编号"};
        QTest::newRow("null number") << R << "UPDATE ARAP SET \"No\" = NULL WHERE ARAPID = 5;"
                                     << QStringList{"NoNumber ARAP 5 No"} << QStringList{"远帆"};
        // A shared number is reported on both balances, each pointing at its own ARAP row, and the
        // message names both counterparties.
        QTest::newRow("two ticked balances, one number")
            << R << "UPDATE ARAP SET \"No\" = '0001' WHERE ARAPID = 3;"
            << QStringList{"DuplicateNumber ARAP 1 No", "DuplicateNumber ARAP 3 No"}
            << QStringList{"往来户“东海精密铸造有限公司”的发函编号“0001”与往来户“华岳电气设备有限公司”重复"};
        // Blanks around a number are ignored when comparing, so " 0001" collides with "0001"; the
        // expected order here differs from the row above, and the list is compared in order.
        QTest::newRow("same number apart from blanks")
            << R << "UPDATE ARAP SET \"No\" = ' 0001' WHERE ARAPID = 3;"
            << QStringList{"DuplicateNumber ARAP 3 No", "DuplicateNumber ARAP 1 No"} << QStringList{"0001"};
        QTest::newRow("unticked balance may share a number")
            << R << "UPDATE ARAP SET \"No\" = '0001' WHERE ARAPID = 9;" << QStringList{} << QStringList{};
        // The master row of a ticked balance.
        QTest::newRow("counterparty not in the master") << R << "UPDATE ARAP SET ClientID = 99 WHERE ARAPID = 8;"
                                                        << QStringList{"UnknownCounterparty ARAP 8 ClientName"}
                                                        << QStringList{"新岸电子科技有限公司", "客户编号 99", "信封"};
        QTest::newRow("counterparty deleted from the master") << R << "DELETE FROM Client WHERE ClientID = 4;"
                                                              << QStringList{"UnknownCounterparty ARAP 4 ClientName"}
                                                              << QStringList{"青禾"};
        // A null ClientID counts as unknown too, with its own wording.
        QTest::newRow("balance without counterparty") << R << "UPDATE ARAP SET ClientID = NULL WHERE ARAPID = 8;"
                                                      << QStringList{"UnknownCounterparty ARAP 8 ClientName"}
                                                      << QStringList{"没有客户编号"};
        // Amounts (ARAPID 6 has 0 receivable and 15420 payable: a letter to send).
        QTest::newRow("both amounts empty") << R << "UPDATE ARAP SET Money1 = NULL WHERE ARAPID = 5;"
                                            << QStringList{"NoAmount ARAP 5 Money1"}
                                            << QStringList{"应收款数和应付款数都为空或零"};
        // Money1 and Moeny2 are the two amounts; with both null or zero the finding points at
        // Money1, as here where only Moeny2 was changed.
        QTest::newRow("both amounts zero") << R << "UPDATE ARAP SET Moeny2 = 0 WHERE ARAPID = 6;"
                                           << QStringList{"NoAmount ARAP 6 Money1"} << QStringList{"金穗"};
        QTest::newRow("zero and empty") << R << "UPDATE ARAP SET Money1 = 0, Moeny2 = NULL WHERE ARAPID = 1;"
                                        << QStringList{"NoAmount ARAP 1 Money1"} << QStringList{"东海"};
        // The bank check ignores counterparty faults, and the last row of this table shows the
        // reverse.
        QTest::newRow("counterparty faults are not the banks'")
            << B << "UPDATE Client SET Address = '' WHERE ClientID = 1; UPDATE ARAP SET \"No\" = '' WHERE ARAPID = 1;"
            << QStringList{} << QStringList{};
        // Banks (13 示范银行, 14 高新支行, 15 江南支行; each gets a letter in the demo).
        QTest::newRow("bank without address") << B << "UPDATE Client SET Address = '' WHERE ClientID = 13;"
                                              << QStringList{"NoAddress Client 13 Address"}
                                              << QStringList{"银行“示范银行示范市分行营业部”没有地址"};
        QTest::newRow("bank postcode") << B << "UPDATE Client SET Zip = '1001' WHERE ClientID = 14;"
                                       << QStringList{"BadZip Client 14 Zip"} << QStringList{"银行", "1001"};
        QTest::newRow("bank without contact") << B << "UPDATE Client SET Receiptor = NULL WHERE ClientID = 15;"
                                              << QStringList{"NoReceiptor Client 15 Receiptor"} << QStringList{"江南支行"};
        // Deposit and loan rows with a blank BankAccount do not count as lines; the finding points
        // at a BankSaving row, 4 here, and says no letter will be made.
        QTest::newRow("bank with placeholder rows only")
            << B
            << "UPDATE BankSaving SET BankAccount = '' WHERE BankID = 14;"
               "UPDATE BankLoan SET BankAccount = '' WHERE BankID = 14; DELETE FROM BankWealth WHERE BankID = 14;"
            << QStringList{"BankWithoutLines BankSaving 4 BankAccount"}
            << QStringList{"银行“示范商业银行高新支行”没有存款、借款，也没有其他事项", "不会生成询证函"};
        // With no row at all the finding has record id 0.
        QTest::newRow("bank without any row")
            << B
            << "DELETE FROM BankSaving WHERE BankID = 14; DELETE FROM BankLoan WHERE BankID = 14;"
               "DELETE FROM BankWealth WHERE BankID = 14;"
            << QStringList{"BankWithoutLines BankSaving 0 BankAccount"} << QStringList{"高新支行"};
        // Lines in one table and no row in the other: the bank has its letter.
        QTest::newRow("bank without loan rows")
            << B << "DELETE FROM BankLoan WHERE BankID = 14;" << QStringList{} << QStringList{};
        // Lines in either of the two tables are enough for a letter, and so, in the next row, is
        // one BankOtherMatter item.
        QTest::newRow("bank without deposit rows")
            << B << "DELETE FROM BankSaving WHERE BankID = 15;" << QStringList{} << QStringList{};
        QTest::newRow("bank with item lines only")
            << B
            << "DELETE FROM BankSaving WHERE BankID = 14; DELETE FROM BankLoan WHERE BankID = 14;"
               "DELETE FROM BankWealth WHERE BankID = 14;"
               "INSERT INTO BankOtherMatter (BankID, BankName, Matter) VALUES (14, '示范商业银行高新支行', '保管箱');"
            << QStringList{} << QStringList{};
        QTest::newRow("bank faults are not the counterparties'")
            << R << "UPDATE Client SET Zip = '' WHERE ClientID = 13; DELETE FROM BankLoan WHERE BankID = 14;"
            << QStringList{} << QStringList{};
    }
    // Each broken engagement gives its finding and nothing else, and the
    // check leaves the file as it was.
    void findings()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, textParts);
        // The copy is made and broken before the bytes are taken, so the comparison is only about
        // what the check itself does.
        const QString path = demoCopy(sql);
        QVERIFY(!path.isEmpty());
        const QByteArray before = AccountSetFixture::fileBytes(path);
        auto db = open(path);
        QVERIFY(db);
        const Result<PrePrintFindings> found = PrePrintCheck::run(*db, kindOf(kind));
        QVERIFY2(found, qPrintable(found.errorText()));
        QCOMPARE(described(*found), expected);
        for (const QString &part : textParts)
            QVERIFY2(found->front().text.contains(part), qPrintable(found->front().text));
        // Drops this test's hold on the database before the bytes are read again.
        db.reset();
        QCOMPARE(AccountSetFixture::fileBytes(path), before);
    }

    void cutTextsNameTheirLetter_data()
    {
        QTest::addColumn<QString>("kind");
        // letter indexes the generated letters from 0; -1 chooses sheet row 1, a template row.
        QTest::addColumn<int>("letter"); // from 0; -1: a template row
        QTest::addColumn<bool>("lastRow"); // the letter's last row, else its first
        QTest::addColumn<QString>("place");
        QTest::addColumn<QStringList>("textParts");
        const QString R = Receivable;
        const QString B = Bank;
        // Letters follow their own order, not ARAPID: the first is ARAP 1, the second ARAP 10 and
        // the tenth ARAP 4, each named by its number and addressee.
        QTest::newRow("first letter, first row") << R << 0 << false << "CutText ARAP 1"
                                                 << QStringList{"编号0001的往来询证函（致“东海精密铸造有限公司”）"};
        QTest::newRow("first letter, last row") << R << 0 << true << "CutText ARAP 1" << QStringList{"编号0001"};
        QTest::newRow("second letter, first row") << R << 1 << false << "CutText ARAP 10"
                                                  << QStringList{"编号0002", "临川涂料化工有限公司"};
        QTest::newRow("last letter, last row") << R << 9 << true << "CutText ARAP 4"
                                               << QStringList{"编号0010", "青禾包装材料有限公司"};
        QTest::newRow("bank letter with three deposit lines, last row")
            << B << 0 << true << "CutText Client 13"
            << QStringList{"编号0001的银行询证函（致“示范银行示范市分行营业部”）"};
        QTest::newRow("second bank letter, first row") << B << 1 << false << "CutText Client 14"
                                                       << QStringList{"编号0002", "示范商业银行高新支行"};
        QTest::newRow("third bank letter, last row") << B << 2 << true << "CutText Client 15"
                                                     << QStringList{"编号0003", "江南支行"};
        // A template row belongs to no letter, so table and field are empty and the id is 0, and
        // the message names the template's row.
        QTest::newRow("a template row") << R << -1 << false << "CutText  0" << QStringList{"信件第1行"};
    }
    // A cut text is told by the letter it stands in, wherever in the letter.
    void cutTextsNameTheirLetter()
    {
        QFETCH(QString, kind);
        QFETCH(int, letter);
        QFETCH(bool, lastRow);
        QFETCH(QString, place);
        QFETCH(QStringList, textParts);
        auto db = open(demoCopy({}));
        QVERIFY(db);
        Sheet letters;
        // Loads the kind's template into the sheet; loaded.rows is how many rows it takes, and
        // Generate1 writes the letters after them.
        const LetterTemplates::LoadedTemplate loaded =
            LetterTemplates::loadTemplate(letters, LetterTemplates::letterTemplatePath(kindOf(kind)));
        QVERIFY(loaded.read);
        QVERIFY(LetterRun::Generate1(kindOf(kind), letters, loaded.rows, *db));
        // Row starts: the first just after the template, then each page break below it, then one
        // past the last row as an end mark; a break on that first row is skipped so it is not
        // counted twice. With a 20-row template and breaks at 45 and 70 in a 94-row sheet, starts
        // is 21, 45, 70, 95, and letter 1's last row is 69.
        std::vector<int> starts{loaded.rows + 1};
        for (int row : letters.pageBreakRows())
            if (row > loaded.rows + 1)
                starts.push_back(row);
        starts.push_back(letters.rowCount() + 1);
        int row = 1;
        if (letter >= 0) {
            // starts must hold an end mark past the chosen letter, so an index beyond the
            // generated letters fails here rather than reading out of range.
            QVERIFY(letter + 1 < int(starts.size()));
            row = lastRow ? starts[size_t(letter) + 1] - 1 : starts[size_t(letter)];
        }
        const QString cut = QStringLiteral("很长很长的一段文字，打印时放不下");
        // One cut cell, at column 3 of the chosen row, is handed to cutFindings, which must name
        // the letter that row lies in.
        const Result<PrePrintFindings> found =
            PrePrintCheck::cutFindings(*db, kindOf(kind), letters, loaded.rows, {{3, row, cut}});
        QVERIFY2(found, qPrintable(found.errorText()));
        QCOMPARE(described(*found), QStringList{place});
        const PrePrintFinding &f = found->front();
        QCOMPARE(f.sheetRow, row);
        QCOMPARE(f.sheetCol, 3);
        // The message quotes the cut text and says it will be truncated when printed.
        QVERIFY2(f.text.contains(QStringLiteral("“很长很长的一段文字，打印时放不下”打印时放不下，会被截断")),
                 qPrintable(f.text));
        for (const QString &part : textParts)
            QVERIFY2(f.text.contains(part), qPrintable(f.text));
    }

    // Without its template the check still reports the rows, and says that
    // the printed texts were not looked at.
    void unreadableTemplate()
    {
        auto db = open(demoCopy(QStringLiteral("UPDATE Client SET Zip = '' WHERE ClientID = 2;")));
        QVERIFY(db);
        const QString file = LetterTemplates::letterTemplatePath(LetterKind::Counterparty);
        // The template is moved aside only for the run and moved back before anything is checked,
        // so a failed comparison does not leave it missing for the tests after.
        QVERIFY(QFile::rename(file, file + QStringLiteral(".away")));
        const Result<PrePrintFindings> found = PrePrintCheck::run(*db, LetterKind::Counterparty);
        QVERIFY(QFile::rename(file + QStringLiteral(".away"), file));
        QVERIFY2(found, qPrintable(found.errorText()));
        // Record findings are still made, with TemplateUnreadable after them and empty table and
        // field.
        QCOMPARE(described(*found), (QStringList{"NoZip Client 2 Zip", "TemplateUnreadable  0"}));
        QVERIFY(found->back().text.startsWith(QStringLiteral("无法读取信件模版")));
        QVERIFY(found->back().text.endsWith(QStringLiteral("没有检查打印时会被截断的文字。")));
    }

    // An account set whose tables cannot be read is a failure, not a finding.
    void unreadableAccountSet()
    {
        // Without the Receiptor column the records cannot be read, and checkRecords reports that
        // as a failed Result with error text instead of as a finding.
        auto db = open(demoCopy(QStringLiteral("ALTER TABLE Client DROP COLUMN Receiptor;")));
        QVERIFY(db);
        const Result<PrePrintFindings> found = PrePrintCheck::checkRecords(*db, LetterKind::Counterparty);
        QVERIFY(!found);
        QVERIFY(!found.errorText().isEmpty());
    }
};

TAVO_TEST_MAIN(TestPrePrintCheck)
#include "tst_preprintcheck.moc"
