// Compaction of a large account set (100,000 balance rows) by packDatabase,
// against SQLite's VACUUM INTO of the same file in the same run. packDatabase
// adds the flush to disk and the atomic rename; the target is within 1.3x.
#include "BenchSupport.h"
#include "data/AccountSetFiles.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>

namespace {

using namespace BenchSupport;

constexpr int BalanceRows = 100000;

QString accountSet()
{
    return workDir().filePath(QStringLiteral("large.cfz"));
}

// The blank account set with 100,000 balances, a tenth of them deleted again.
bool buildLargeAccountSet()
{
    sqlite3 *db = copyAccountSet("hz.sHZ", accountSet());
    if (!db)
        return false;
    bool ok = exec(db, "BEGIN");
    sqlite3_stmt *ins = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO ARAP (selected, \"No\", ClientID, ClientName, Money1, Moeny2, Note) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)",
                                  -1, &ins, nullptr)
                   == SQLITE_OK;
    for (int i = 1; ok && i <= BalanceRows; ++i) {
        const QByteArray no = QByteArray::number(i).rightJustified(4, '0');
        const QByteArray name = QStringLiteral("示范往来单位%1有限公司").arg(i).toUtf8();
        sqlite3_bind_int(ins, 1, i % 3 != 0);
        sqlite3_bind_text(ins, 2, no.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 3, i);
        sqlite3_bind_text(ins, 4, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 5, i * 101.25);
        sqlite3_bind_double(ins, 6, i * 7.5);
        sqlite3_bind_text(ins, 7, i % 5 == 0 ? "含质保金" : "", -1, SQLITE_STATIC);
        ok = step(ins);
    }
    sqlite3_finalize(ins);
    ok = ok && exec(db, "DELETE FROM ARAP WHERE ARAPID % 10 = 0") && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

void BM_PackDatabase(benchmark::State &state)
{
    for (auto _ : state) {
        const DbResult r = AccountSetFiles::packDatabase(accountSet());
        if (!r) {
            state.SkipWithError(r.errorText.toUtf8().constData());
            break;
        }
    }
}

void BM_VacuumIntoDirect(benchmark::State &state)
{
    const QByteArray target = QFile::encodeName(workDir().filePath(QStringLiteral("direct.tmp")));
    const std::string sql = "VACUUM INTO '" + target.toStdString() + "'";
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(accountSet()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const bool ok = exec(db, sql.c_str());
        sqlite3_close(db);
        std::remove(target.constData());
        if (!ok) {
            state.SkipWithError("VACUUM INTO failed");
            break;
        }
    }
}

BENCHMARK(BM_VacuumIntoDirect)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PackDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!buildLargeAccountSet()) {
        std::fprintf(stderr, "could not build the large account set\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pack = reporter.time("BM_PackDatabase").first;
    const double direct = reporter.time("BM_VacuumIntoDirect").first;
    if (pack > 0 && direct > 0)
        std::printf("packDatabase / VACUUM INTO = %.2f (target: at most 1.30)\n", pack / direct);
    benchmark::Shutdown();
    return 0;
}
