// Letter generation at the sizes of a large engagement: 10,000 counterparty
// letters, 1,000 bank letters with five deposit lines, three loan lines and
// four lines of items 3 to 14 each, and 10,000 envelopes, on a real account
// set. Every run uses the template files the program ships (in the program
// folder), opened as a letter window opens them, at their own height.
// Targets: under 1 s each and under 300 MB for the counterparty letters. The
// baseline in the same run copies the same 10,000 template blocks with their
// spans and merges nothing, which is the floor any run stands on. The bank
// letters run with both shipped forms: the standard one (every item listed or
// struck through) and the one where the bank fills in items 3 to 14.
//
// Each run checks that it made every letter: the run's own count, and, read
// from the sheet it made, every addressee's name once (every counterparty or
// bank), and for the bank letters every deposit account and loan line.
#include "BenchSupport.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "letters/EnvelopeRun.h"
#include "letters/LetterRun.h"
#include "letters/LetterTemplates.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <cstdio>

namespace {

using namespace BenchSupport;

constexpr int Counterparties = 10000;
constexpr int Banks = 1000;
constexpr int DepositsPerBank = 5;
constexpr int LoansPerBank = 3;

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

// A template file as the program ships it, opened as a letter window opens
// it (read, sized to its used area); rows is its height, as the window keeps it.
struct Shipped
{
    Sheet sheet;
    int rows = 0;
    Result<> read;
};

Shipped shipped(const QString &fileName)
{
    Shipped t;
    const LetterTemplates::LoadedTemplate loaded =
        LetterTemplates::loadTemplate(t.sheet, QStringLiteral(TAVO_PROGRAM_DIR "/") + fileName);
    t.rows = loaded.rows;
    t.read = loaded.read;
    return t;
}

// The distinct numbers n of every text in the sheet, below the template
// rows, that holds prefix + n + suffix (a name or an account of the data).
QSet<int> numbersIn(const Sheet &sheet, int templateRows, const QString &prefix, const QString &suffix)
{
    const QRegularExpression re(QRegularExpression::escape(prefix) + QStringLiteral("(\\d+)")
                                + QRegularExpression::escape(suffix));
    QSet<int> found;
    for (int r = templateRows + 1; r <= sheet.rowCount(); ++r)
        for (int c = 1; c <= sheet.columnCount(); ++c) {
            const QString text = sheet.cellText(c, r);
            if (!text.contains(prefix))
                continue;
            for (auto it = re.globalMatch(text); it.hasNext();)
                found.insert(it.next().captured(1).toInt());
        }
    return found;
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
    const Shipped tmpl = shipped(LetterTemplates::letterFileName(LetterKind::Counterparty));
    if (!expectOk(state, "the shipped templates read", tmpl.read))
        return;
    const Sheet &base = tmpl.sheet;
    const int t = tmpl.rows;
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
        expect(state, "sheet rows of the block copy", s.rowCount(), t * (Counterparties + 1));
    }
    state.counters["template_rows"] = t;
}

// Runs a letter or envelope run on a fresh copy of the template in every
// iteration; a run that fails or makes other than expected records fails the
// benchmark. Returns the sheet of the last run (empty when one failed).
template <typename Run>
Sheet runOnCopies(benchmark::State &state, const Shipped &tmpl, int expected, Run run)
{
    if (!expectOk(state, "the shipped templates read", tmpl.read))
        return Sheet();
    RunResult r = 0;
    Sheet s;
    for (auto _ : state) {
        untimedCopy(state, s, tmpl.sheet);
        r = run(s, tmpl.rows);
        if (!expectOk(state, "every run succeeded", r) || !expect(state, "letters the run made", *r, expected))
            return Sheet();
    }
    report(state, r, s);
    state.counters["template_rows"] = tmpl.rows;
    return s;
}

// Every one of count names (or accounts) prefix + n + suffix, n = first ..
// first + count - 1, is in the sheet made (and no other).
void expectAll(benchmark::State &state, const char *what, const Sheet &made, int templateRows, const QString &prefix,
               const QString &suffix, int first, int count)
{
    QSet<int> want;
    for (int n = first; n < first + count; ++n)
        want.insert(n);
    const QSet<int> found = numbersIn(made, templateRows, prefix, suffix);
    if (!expect(state, what, found.size(), count))
        return;
    expect(state, what, found == want, true);
}

void BM_CounterpartyLetters(benchmark::State &state)
{
    const Shipped tmpl = shipped(LetterTemplates::letterFileName(LetterKind::Counterparty));
    const Sheet made = runOnCopies(state, tmpl, Counterparties, [&](Sheet &s, int t) {
        return LetterRun::Generate1(LetterKind::Counterparty, s, t, *database());
    });
    if (made.rowCount() > 0)
        expectAll(state, "every counterparty's name in the letters", made, tmpl.rows, QStringLiteral("示范往来单位"),
                  QStringLiteral("有限公司"), 1, Counterparties);
}

void BM_BankLetters(benchmark::State &state)
{
    const Shipped tmpl = shipped(LetterTemplates::bankLetterFileName(
        state.range(0) == 1 ? LetterTemplates::BankForm::Standard : LetterTemplates::BankForm::BankFills));
    const Sheet made = runOnCopies(state, tmpl, Banks, [&](Sheet &s, int t) {
        return LetterRun::Generate1(LetterKind::Bank, s, t, *database());
    });
    if (made.rowCount() == 0)
        return;
    expectAll(state, "every bank's name in the letters", made, tmpl.rows, QStringLiteral("示范银行第"),
              QStringLiteral("支行"), Counterparties + 1, Banks);
    // Deposit accounts "6200 <bank> <d>" and loans "DK-<bank>-<l>": one line each.
    for (int d = 1; d <= DepositsPerBank; ++d)
        expectAll(state, "every deposit account in the bank letters", made, tmpl.rows, QStringLiteral("6200 "),
                  QStringLiteral(" %1").arg(d), Counterparties + 1, Banks);
    for (int l = 1; l <= LoansPerBank; ++l)
        expectAll(state, "every loan in the bank letters", made, tmpl.rows, QStringLiteral("DK-"),
                  QStringLiteral("-%1").arg(l), Counterparties + 1, Banks);
}

void BM_CounterpartyEnvelopes(benchmark::State &state)
{
    const Shipped tmpl = shipped(LetterTemplates::envelopeSaveName()); // the name of the file on disk
    const Sheet made = runOnCopies(state, tmpl, Counterparties, [&](Sheet &s, int t) {
        return EnvelopeRun::Generate2(LetterKind::Counterparty, s, t, *database(),
                                      [t](const Sheet &) { return 3 * t; });
    });
    if (made.rowCount() > 0)
        expectAll(state, "every counterparty's name on the envelopes", made, tmpl.rows,
                  QStringLiteral("示范往来单位"), QStringLiteral("有限公司"), 1, Counterparties);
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
    std::printf("10,000 counterparty letters of the shipped template: %.0f ms wall, %.0f ms CPU (target under 1000 ms); "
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
    return finish(reporter);
}
