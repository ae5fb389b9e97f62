// The balances window at 100,000 counterparties: filling its grid from the
// account set, and saving 100,000 changed rows. Each is measured beside the
// same reads or writes done with the SQLite C API directly (the select read
// into values; the updates in one transaction), in the same run; the aims are
// a fill within 1.5x and a save within 2x of that. Every run checks its own
// result (the rows filled, the values stored, read back with SQLite) and
// stops with an error and a non-zero exit code on a wrong one.
#include "BenchSupport.h"
#include "base/AppIdentity.h"
#include "base/ProcessMemory.h"
#include "data/Database.h"
#include "data/frmWLInput.h"
#include "data/RecordMarks.h"
#include "data/Statements.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"
#include "shell/mdlGlobalHZ.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int Rows = 100000;

QString accountSetPath()
{
    return BenchSupport::workDir().filePath(QStringLiteral("balances.cfz"));
}

bool buildAccountSet()
{
    sqlite3 *db = BenchSupport::copyAccountSet("hz.sHZ", accountSetPath());
    if (!db)
        return false;
    const QByteArray counterparties =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO Client (ClientName, Address, Zip, Receiptor, Type) "
                       "SELECT '往来单位' || printf('%06d', i), '某市某路' || i || '号', '100000', '财务部', 0 FROM n")
            .arg(Rows)
            .toUtf8();
    const bool ok = BenchSupport::exec(db, "INSERT INTO Project (ClientName, BusinessYear) VALUES ('大公司', '2025年12月31日')")
                    && BenchSupport::exec(db, counterparties.constData())
                    // The balances the window reads: every third one ticked and numbered.
                    && BenchSupport::exec(db, "INSERT INTO ARAP (selected, [No], ClientID, ClientName, Money1, Moeny2, Note) "
                                              "SELECT ClientID % 3 = 0, CASE WHEN ClientID % 3 = 0 THEN printf('%04d', ClientID) END, "
                                              "ClientID, ClientName, ClientID * 101.25, ClientID * 7.5, '备注' FROM Client");
    sqlite3_close(db);
    return ok;
}

// One number from the account set on a connection of its own: what is on
// disk, not what the program's connection holds. NaN when the query fails.
double queryNumber(const char *sql)
{
    return BenchSupport::sqliteNumber(accountSetPath(), sql);
}

// The window on the open account set, built once.
frmWLInput *theWindow = nullptr;

frmWLInput &window()
{
    if (!theWindow)
        theWindow = new frmWLInput;
    return *theWindow;
}

void BM_FillBalances(benchmark::State &state)
{
    frmWLInput &w = window();
    const int tableRows = int(queryNumber("SELECT count(*) FROM ARAP"));
    for (auto _ : state) {
        w.FillData();
        if (w.spdData->sheet().rowCount() != tableRows) {
            state.SkipWithError("the grid does not hold every row of the table");
            break;
        }
    }
    // The amounts shown are the amounts stored: their sums agree.
    const Sheet &sheet = w.spdData->sheet();
    double shown = 0;
    for (int r = 1; r <= sheet.rowCount(); ++r)
        shown += sheet.cellValue(frmWLInput::ColMoney1, r).value_or(0);
    if (shown != queryNumber("SELECT total(Money1) FROM ARAP"))
        state.SkipWithError("the amounts in the grid are not those of the table");
    state.counters["rows"] = sheet.rowCount();
}

// The same with the C API: statement 1 on the program's connection, then every
// value of every row of the record source into a value the program could keep.
void BM_FillBalancesCApi(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(accountSetPath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        // The window first adds the balances of counterparties that have none.
        BenchSupport::exec(gDatabase->handle(), Statements::FillARAP);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select * from ARAP order by ClientName", -1, &st, nullptr);
        std::vector<QVariantList> rows;
        rows.reserve(Rows);
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(n);
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    row << QVariant(qlonglong(sqlite3_column_int64(st, c)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(st, c));
                    break;
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                default:
                    row << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                      sqlite3_column_bytes(st, c)));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        if (rows.size() != size_t(Rows)) {
            state.SkipWithError("the select did not read every row");
            break;
        }
    }
    sqlite3_close(db);
}

// The receivable typed into row r in a round: exact in binary, so that sums
// of them compare exactly.
double typedAmount(int r, int round)
{
    return r + round * 0.25;
}

// Every row gets a new receivable and its modified mark, outside the timing;
// the number of rows changed.
int changeEveryRow(frmWLInput &w, int round)
{
    Sheet &sheet = w.spdData->sheet();
    Sheet::UpdateGuard batch(sheet);
    for (int r = 1; r <= w.lastRecordRow(); ++r) {
        sheet.setCellText(frmWLInput::ColMoney1, r, QString::number(typedAmount(r, round), 'f', 2));
        w.setRowModified(r);
    }
    w.Modified = true;
    return w.lastRecordRow();
}

// What the save left on disk against what was typed, read back with SQLite
// on a connection of its own: every changed row holds its amount, stored as
// a number, and no row is left marked. An empty text when all is well.
const char *checkSaved(frmWLInput &w, int changed, int round)
{
    const Sheet &sheet = w.spdData->sheet();
    QHash<qint64, double> typed; // the key of a row -> the amount typed into it
    for (int r = 1; r <= changed; ++r)
        typed.insert(sheet.cellText(frmWLInput::ColKey, r).toLongLong(), typedAmount(r, round));
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    int stored = 0;
    if (sqlite3_open_v2(QFile::encodeName(accountSetPath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT ARAPID, Money1 FROM ARAP", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto it = typed.constFind(sqlite3_column_int64(st, 0));
            if (it != typed.cend() && sqlite3_column_type(st, 1) == SQLITE_FLOAT
                && sqlite3_column_double(st, 1) == *it)
                ++stored;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (stored != changed)
        return "the save did not store every changed row as typed";
    if (w.hasModifiedRows() || w.Modified)
        return "rows are still marked after the save";
    return "";
}

void BM_SaveBalances(benchmark::State &state)
{
    frmWLInput &w = window();
    w.FillData();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int changed = changeEveryRow(w, ++round);
        state.ResumeTiming();
        if (!w.SaveData()) {
            state.SkipWithError("save failed");
            break;
        }
        state.PauseTiming();
        const char *wrong = checkSaved(w, changed, round);
        state.ResumeTiming();
        if (*wrong) {
            state.SkipWithError(wrong);
            break;
        }
    }
    state.counters["rows"] = w.lastRecordRow();
}

// The same writes with the C API: one UPDATE of the window's fields per row,
// all in one transaction.
void BM_SaveBalancesCApi(benchmark::State &state)
{
    sqlite3 *db = gDatabase->handle();
    std::vector<qlonglong> keys;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT ARAPID FROM ARAP ORDER BY ClientName", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        const sqlite3_int64 before = sqlite3_total_changes64(db);
        BenchSupport::exec(db, "BEGIN");
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db,
                           "UPDATE ARAP SET selected = ?, [No] = ?, ClientName = ?, Money1 = ?, Moeny2 = ?, Note = ? "
                           "WHERE ARAPID = ?",
                           -1, &st, nullptr);
        for (size_t i = 0; i < keys.size(); ++i) {
            sqlite3_bind_int(st, 1, int(i % 3 == 0));
            sqlite3_bind_text(st, 2, "0001", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, "往来单位", -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 4, double(i) + round * 0.25);
            sqlite3_bind_double(st, 5, double(i) * 7.5);
            sqlite3_bind_text(st, 6, "备注", -1, SQLITE_STATIC);
            sqlite3_bind_int64(st, 7, keys[i]);
            if (!BenchSupport::step(st) || sqlite3_changes(db) != 1) {
                state.SkipWithError("update failed");
                break;
            }
        }
        sqlite3_finalize(st);
        if (!BenchSupport::exec(db, "COMMIT") || sqlite3_total_changes64(db) - before != sqlite3_int64(keys.size())) {
            state.SkipWithError("the updates did not all reach the table");
            break;
        }
    }
}

BENCHMARK(BM_FillBalances)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillBalancesCApi)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveBalances)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveBalancesCApi)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The program's memory settings and fonts, as it starts.
    ProcessMemory::keepLargeBlocks();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppIdentity::installFontSubstitutions();
    if (!buildAccountSet()) {
        std::fprintf(stderr, "could not build the account set\n");
        return 1;
    }
    Result<std::shared_ptr<Database>> opened = Database::open(accountSetPath());
    gDatabase = opened.valueOr(nullptr);
    if (!gDatabase) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.errorText()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    BenchSupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto [fillWall, fillCpu] = reporter.time("BM_FillBalances/");
    const auto [fillApiWall, fillApiCpu] = reporter.time("BM_FillBalancesCApi");
    const auto [saveWall, saveCpu] = reporter.time("BM_SaveBalances/");
    const auto [saveApiWall, saveApiCpu] = reporter.time("BM_SaveBalancesCApi");
    std::printf("peak memory: %.0f MB\n", BenchSupport::peakMegabytes());
    const bool failed = reporter.failed();
    if (fillApiCpu > 0 && saveApiCpu > 0)
        std::printf("%d rows: save %.2fx the C API (aim 2x), fill %.2fx the C API (aim 1.5x)%s\n", Rows,
                    saveCpu / saveApiCpu, fillCpu / fillApiCpu, failed ? "; A RESULT WAS WRONG" : "");
    else if (failed)
        std::printf("A RESULT WAS WRONG\n");
    delete theWindow;
    gDatabase.reset();
    benchmark::Shutdown();
    return failed ? 1 : 0;
}
