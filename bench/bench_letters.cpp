// Letter generation at the sizes of a large engagement: 10,000 counterparty
// letters of a 40-row template, 1,000 bank letters with five deposit lines,
// three loan lines and four lines of items 3 to 14 each, and 10,000
// envelopes, on a real account set. Targets: under 1 s each and under 300 MB
// for the counterparty letters. The baseline in the same run copies the same
// 10,000 template blocks with their spans and merges nothing, which is the
// floor any run stands on. The bank letters run with both shipped forms: the
// standard one (every item listed or struck through) and the one where the
// bank fills in items 3 to 14. Each run checks that it made every letter.
#include "BenchSupport.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "letters/EnvelopeRun.h"
#include "letters/LetterRun.h"
#include "letters/LetterTemplates.h"
#include "letters/TemplateBuilder.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>

namespace {

using namespace BenchSupport;

constexpr int Counterparties = 10000;
constexpr int Banks = 1000;
constexpr int DepositsPerBank = 5;
constexpr int LoansPerBank = 3;
constexpr int LetterRows = 40;

QString accountSetPath()
{
    return workDir().filePath(QStringLiteral("large.cfz"));
}

bool buildAccountSet()
{
    sqlite3 *db = copyAccountSet("demo.cfz", accountSetPath());
    if (!db)
        return false;
    bool ok = exec(db, "BEGIN") && exec(db, "DELETE FROM Client; DELETE FROM ARAP; DELETE FROM BankSaving; "
                                            "DELETE FROM BankLoan; DELETE FROM BankClosed; DELETE FROM BankAcceptance; "
                                            "DELETE FROM BankGuaranteeGiven; DELETE FROM BankWealth;");
    sqlite3_stmt *client = nullptr, *arap = nullptr, *saving = nullptr, *loan = nullptr, *items = nullptr;
    ok = ok
         && sqlite3_prepare_v2(db, "INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) "
                                   "VALUES (?, ?, ?, ?, ?, ?)", -1, &client, nullptr) == SQLITE_OK
         && sqlite3_prepare_v2(db, "INSERT INTO ARAP (selected, \"No\", ClientID, ClientName, Money1, Moeny2, Note) "
                                   "VALUES (1, ?, ?, ?, ?, ?, ?)", -1, &arap, nullptr) == SQLITE_OK
         && sqlite3_prepare_v2(db, "INSERT INTO BankSaving (BankID, BankName, AccountName, BankAccount, CurrencyName, "
                                   "Money, Rate, Note) VALUES (?, ?, '示范市江南机械制造有限公司', ?, '人民币', ?, "
                                   "'0.35%', NULL)", -1, &saving, nullptr) == SQLITE_OK
         && sqlite3_prepare_v2(db, "INSERT INTO BankLoan (BankID, BankName, BankAccount, CurrencyName, Money, StartDate, "
                                   "EndDate, Rate, Interest, LoadCondition, Note) VALUES (?, ?, ?, '人民币', ?, "
                                   "'2025-03-15', '2026-03-14', '3.45%', '0', '抵押', NULL)", -1, &loan, nullptr)
                == SQLITE_OK
         // Four item lines per bank: a closed account, an acceptance, a guarantee, a product.
         && sqlite3_prepare_v2(db, "INSERT INTO BankClosed (BankID, BankName, AccountName, BankAccount, CurrencyName, "
                                   "CloseDate) VALUES (?1, ?2, '示范市江南机械制造有限公司', 'X-' || ?1, '人民币', "
                                   "'2025-09-30'); "
                                   , -1, &items, nullptr) == SQLITE_OK;
    const char *moreItems =
        "INSERT INTO BankAcceptance (BankID, BankName, BillNo, SettleAccount, CurrencyName, Money, IssueDate, DueDate) "
        "SELECT BankID, BankName, 'HP-' || BankID, BankAccount, '人民币', 600000, '2025-11-08', '2026-05-08' "
        "FROM BankClosed; "
        "INSERT INTO BankGuaranteeGiven (BankID, BankName, Guaranteed, GuaranteeForm, CurrencyName, Money, EndDate, "
        "ContractNo) SELECT BankID, BankName, '示范市江南零部件有限公司', '保证', '人民币', 1500000, '2026-12-31', "
        "'BZ-' || BankID FROM BankClosed; "
        "INSERT INTO BankWealth (BankID, BankName, ProductName, ProductType, CurrencyName, Shares, NetValue, BuyDate, "
        "DueDate, Restricted) SELECT BankID, BankName, '稳盈90天理财', '封闭式', '人民币', '2,000,000.00', '1.0125', "
        "'2025-11-15', '2026-02-13', '否' FROM BankClosed;";
    for (int i = 1; ok && i <= Counterparties + Banks; ++i) {
        const bool bank = i > Counterparties;
        const QByteArray name = (bank ? QStringLiteral("示范银行第%1支行") : QStringLiteral("示范往来单位%1有限公司"))
                                    .arg(i)
                                    .toUtf8();
        const QByteArray address = QStringLiteral("示范市人民路%1号").arg(i).toUtf8();
        sqlite3_bind_int(client, 1, i);
        sqlite3_bind_text(client, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(client, 3, address.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(client, 4, "100000", -1, SQLITE_STATIC);
        sqlite3_bind_text(client, 5, "王经理", -1, SQLITE_STATIC);
        sqlite3_bind_int(client, 6, bank ? 1 : 0);
        ok = step(client);
        if (!bank) {
            const QByteArray no = QByteArray::number(i).rightJustified(4, '0');
            sqlite3_bind_text(arap, 1, no.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(arap, 2, i);
            sqlite3_bind_text(arap, 3, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(arap, 4, i * 1013.25);
            sqlite3_bind_double(arap, 5, i * 7.5);
            sqlite3_bind_text(arap, 6, i % 5 == 0 ? "含质保金" : "", -1, SQLITE_STATIC);
            ok = ok && step(arap);
            continue;
        }
        for (int d = 1; ok && d <= DepositsPerBank; ++d) {
            const QByteArray account = QStringLiteral("6200 %1 %2").arg(i).arg(d).toUtf8();
            sqlite3_bind_int(saving, 1, i);
            sqlite3_bind_text(saving, 2, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(saving, 3, account.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(saving, 4, i * 100.5 + d);
            ok = step(saving);
        }
        for (int l = 1; ok && l <= LoansPerBank; ++l) {
            const QByteArray account = QStringLiteral("DK-%1-%2").arg(i).arg(l).toUtf8();
            sqlite3_bind_int(loan, 1, i);
            sqlite3_bind_text(loan, 2, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(loan, 3, account.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(loan, 4, 1000000.0 * l);
            ok = step(loan);
        }
        sqlite3_bind_int(items, 1, i);
        sqlite3_bind_text(items, 2, name.constData(), -1, SQLITE_TRANSIENT);
        ok = ok && step(items);
    }
    for (sqlite3_stmt *st : {client, arap, saving, loan, items})
        sqlite3_finalize(st);
    ok = ok && exec(db, moreItems) && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

std::shared_ptr<Database> &database()
{
    static std::shared_ptr<Database> db;
    return db;
}

// A template as a letter window holds it: loaded, then sized to its used area.
Sheet prepared(Sheet sheet, int rows, int *t)
{
    if (rows > 0)
        sheet.setRowCount(rows);
    LetterTemplates::prepareTemplate(sheet);
    if (rows > 0)
        sheet.setRowCount(rows); // keep exactly the template height asked for
    *t = sheet.rowCount();
    return sheet;
}

void report(benchmark::State &state, const RunResult &r, const Sheet &sheet)
{
    state.counters["records"] = r.valueOr(0);
    state.counters["rows"] = sheet.rowCount();
    state.counters["sheet_MB"] = double(sheet.estimatedMemory()) / (1024.0 * 1024.0);
    state.counters["peak_RSS_MB"] = peakMegabytes();
}

void BM_CopyBlocksBaseline(benchmark::State &state)
{
    int t = 0;
    const Sheet base = prepared(TemplateBuilder::counterpartyLetter(), LetterRows, &t);
    const std::vector<SheetSpan> spans = base.spansInRows(1, t);
    for (auto _ : state) {
        Sheet s = base;
        for (int k = 1; k <= Counterparties; ++k) {
            const int start = k * t + 1;
            s.setRowCount(start + t - 1);
            s.copyRowRange(1, t, start);
            for (const SheetSpan &sp : spans)
                s.addCellSpan(sp.col, sp.row - 1 + start, sp.cols, sp.rows);
        }
        benchmark::DoNotOptimize(s.rowCount());
    }
}

// Runs a letter or envelope run on a fresh copy of base in every iteration;
// a run that fails or makes other than expected records fails the benchmark.
template <typename Run>
void runOnCopies(benchmark::State &state, const Sheet &base, int expected, Run run)
{
    RunResult r = 0;
    Sheet s;
    for (auto _ : state) {
        untimedCopy(state, s, base);
        r = run(s);
        if (!r) {
            state.SkipWithError(r.errorText().toUtf8().constData());
            return;
        }
        if (*r != expected) {
            state.SkipWithError(QStringLiteral("made %1 records, not %2").arg(*r).arg(expected).toUtf8().constData());
            return;
        }
    }
    report(state, r, s);
}

void BM_CounterpartyLetters(benchmark::State &state)
{
    int t = 0;
    const Sheet base = prepared(TemplateBuilder::counterpartyLetter(), LetterRows, &t);
    runOnCopies(state, base, Counterparties,
                [&](Sheet &s) { return LetterRun::Generate1(LetterKind::Counterparty, s, t, *database()); });
}

void BM_BankLetters(benchmark::State &state)
{
    int t = 0;
    const Sheet base = prepared(state.range(0) == 1 ? TemplateBuilder::bankLetterStandard()
                                                    : TemplateBuilder::bankLetterBankFills(),
                                0, &t);
    runOnCopies(state, base, Banks,
                [&](Sheet &s) { return LetterRun::Generate1(LetterKind::Bank, s, t, *database()); });
}

void BM_CounterpartyEnvelopes(benchmark::State &state)
{
    int t = 0;
    const Sheet base = prepared(TemplateBuilder::envelope(), 0, &t);
    runOnCopies(state, base, Counterparties, [&](Sheet &s) {
        return EnvelopeRun::Generate2(LetterKind::Counterparty, s, t, *database(),
                                      [t](const Sheet &) { return 3 * t; });
    });
}

BENCHMARK(BM_CopyBlocksBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CounterpartyLetters)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BankLetters)->ArgName("form")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CounterpartyEnvelopes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // The runs size rows to their wrapped texts: fonts need a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!buildAccountSet()) {
        std::fprintf(stderr, "could not build the large account set\n");
        return 1;
    }
    Result<std::shared_ptr<Database>> opened = Database::open(accountSetPath(), Database::OpenMode::ReadOnly);
    database() = opened.valueOr(nullptr);
    if (!database()) {
        std::fprintf(stderr, "%s\n", opened.errorText().toUtf8().constData());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // On a machine shared with other work the CPU time is the figure to
    // compare with the targets.
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto baseline = reporter.time("BM_CopyBlocksBaseline");
    const auto letters = reporter.time("BM_CounterpartyLetters");
    std::printf("10,000 counterparty letters: %.0f ms wall, %.0f ms CPU (target under 1000 ms); "
                "%.1fx the CPU time of the block copy\n",
                letters.first, letters.second, baseline.second > 0 ? letters.second / baseline.second : 0.0);
    const auto standard = reporter.time("BM_BankLetters/form:1");
    const auto bankFills = reporter.time("BM_BankLetters/form:2");
    std::printf("1,000 bank letters, 5 deposit, 3 loan and 4 item lines each: standard form %.0f ms wall, %.0f ms "
                "CPU (target under 1000 ms); the form the bank fills in %.0f ms wall, %.0f ms CPU\n",
                standard.first, standard.second, bankFills.first, bankFills.second);
    const auto envelopes = reporter.time("BM_CounterpartyEnvelopes");
    std::printf("10,000 envelopes: %.0f ms wall, %.0f ms CPU\n", envelopes.first, envelopes.second);
    std::printf("peak memory of the process: %.0f MB (target under 300 MB)\n", peakMegabytes());
    benchmark::Shutdown();
    return reporter.failed() ? 1 : 0;
}
