// Opening an account set from arbitrary bytes: the bytes become a file, the
// program opens it the way it opens any account set, and on success runs
// every statement it ever sends (the fills, the record sources of the input
// windows, the tables by key, the engagement row, the letter and envelope
// statements, the bank lines) and fills each input window's grid through its
// data control. Nothing may crash or hang; failures are only reported.
#include "data/AccountSetFiles.h"
#include "data/BankItemTables.h"
#include "data/Database.h"
#include "data/DataControl.h"
#include "data/Recordset.h"
#include "data/Statements.h"
#include "data/TableRecordset.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString g_path;

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

// Reads every value of every row, as the windows and letters do.
void readAll(Recordset &rs, int maxRows = 200)
{
    if (!rs.isOpen()) {
        if (rs.openResult().errorText().isEmpty())
            fail("record set failed without a message");
        return;
    }
    int n = 0;
    for (rs.moveFirst(); !rs.eof() && n < maxRows; rs.moveNext(), ++n) {
        for (int i = 0; i < rs.fieldCount(); ++i) {
            (void)rs.value(i);
            (void)rs.text(i);
        }
    }
    rs.moveLast();
    rs.movePrevious();
}

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

void runStatements(Database &db)
{
    // 1, 3, 5: the fills, which write.
    for (const char *fill : {Statements::FillARAP, Statements::FillBankSaving, Statements::FillBankLoan}) {
        const Result<> r = db.execute(s(fill));
        if (!r && r.errorText().isEmpty())
            fail("fill failed without a message");
    }
    // 2, 4, 6, 7, 9, 10, 11, 12, 13.
    const QString selects[] = {
        s(Statements::SelectARAP),
        s(Statements::SelectBankSaving),
        s(Statements::SelectBankLoan),
        Statements::masterSource(s(Statements::MasterTable), s(Statements::CounterpartyFilter)),
        Statements::masterSource(s(Statements::MasterTable), s(Statements::BankFilter)),
        s(Statements::SelectProject),
        s(Statements::SelectLetterARAP),
        s(Statements::SelectEnvelopeARAP),
        Statements::bankSelection(Statements::BankEnvelopeHead, BankItemTables::lineConditions(db)),
    };
    for (const QString &sql : selects) {
        Recordset rs = db.openRecordset(sql);
        readAll(rs);
    }
    // 12 with 14 and 15 for each bank, and every line of every table by bank
    // as the letter run reads them.
    Recordset banks =
        db.openRecordset(Statements::bankSelection(Statements::BankLetterHead, BankItemTables::lineConditions(db)));
    readAll(banks);
    for (const char *sql : {Statements::SelectAllBankSavingLines, Statements::SelectAllBankLoanLines}) {
        Recordset lines = db.openRecordset(s(sql));
        readAll(lines);
    }
    for (const BankItemTables::Table *t : BankItemTables::present(db)) {
        Recordset lines = db.openRecordset(BankItemTables::allLinesStatement(*t));
        readAll(lines);
    }
    if (banks.isOpen()) {
        int n = 0;
        for (banks.moveFirst(); !banks.eof() && n < 20; banks.moveNext(), ++n) {
            const QVariant id = banks.value(QStringLiteral("ClientID"));
            Recordset saving = db.openRecordset(s(Statements::SelectBankSavingLines), {id});
            readAll(saving);
            Recordset loan = db.openRecordset(s(Statements::SelectBankLoanLines), {id});
            readAll(loan);
        }
    }
    // 8: each table by its key, the way the save routines reach a row.
    for (const char *name :
         {Statements::TableClient, Statements::TableARAP, Statements::TableBankSaving, Statements::TableBankLoan}) {
        TableRecordset table = db.openTable(s(name));
        if (!table.isOpen())
            continue;
        if (!table.setIndex(s(Statements::PrimaryKey)))
            continue;
        for (qint64 key : {qint64(1), qint64(2), qint64(-1)}) {
            if (table.seek(QStringLiteral("="), key) && !table.noMatch()) {
                for (int i = 0; i < table.fieldCount(); ++i) {
                    (void)table.value(i);
                    (void)table.text(i);
                }
            }
        }
    }
    (void)AccountSetFiles::loadProjectInfo(db);
}

void fillInputWindows()
{
    for (const QString &sql : Statements::inputWindowSources()) {
        DataControl control;
        control.setDatabaseName(g_path);
        control.setRecordSource(sql);
        const Result<> r = control.refresh();
        if (!r && r.errorText().isEmpty())
            fail("grid fill failed without a message");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QByteArray base = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
    QByteArray dir = base + "/tavo-fuzz-accountset-XXXXXX";
    if (!mkdtemp(dir.data()))
        fail("no temporary folder");
    g_path = QFile::decodeName(dir) + QStringLiteral("/fuzz.cfz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(g_path + QLatin1String(suffix));
    {
        QFile f(g_path);
        if (!f.open(QIODevice::WriteOnly))
            fail("cannot write the file");
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    {
        const Result<std::shared_ptr<Database>> opened = Database::open(g_path);
        const std::shared_ptr<Database> db = opened.valueOr(nullptr);
        if (!db) {
            if (opened.errorText().isEmpty())
                fail("refused without a message");
            return 0;
        }
        runStatements(*db);
    }
    fillInputWindows();
    // Compaction of whatever opened, as closing the account set does.
    (void)AccountSetFiles::packDatabase(g_path);
    return 0;
}
