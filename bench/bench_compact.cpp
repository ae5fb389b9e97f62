// Compaction of a large account set (100,000 balance rows) by packDatabase,
// against SQLite's VACUUM INTO of the same file in the same run. packDatabase
// compacts in place (VACUUM through the rollback journal, under the file's
// exclusive lock), which writes the data twice but can never lose another
// connection's commit: safety first, the ratio is reported.
//
// And opening a 100 MB account set as the program opens it (schema checks and
// the integrity check included, the file changed since its last check)
// against a bare open that reads the schema, and again while the file is
// unchanged, as a window's grid opens it for every refresh.
//
// Checked with SQLite on the files: the compacted file and the VACUUM INTO
// copy keep every balance and have no free pages left; the opened account
// set reads all its balances.
#include "BenchSupport.h"
#include "data/AccountSetFiles.h"
#include "data/Database.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

namespace {

using namespace BenchSupport;

constexpr int BalanceRows = 100000;
constexpr int KeptRows = BalanceRows - BalanceRows / 10; // a tenth deleted again
constexpr int BigRows = 90000;

QString accountSet()
{
    return workDir().filePath(QStringLiteral("large.cfz"));
}

QString bigAccountSet()
{
    return workDir().filePath(QStringLiteral("big.cfz"));
}

// A compacted file: every kept balance still there, no free page left.
void expectCompacted(benchmark::State &state, const QString &path)
{
    expect(state, "balances in the compacted file", sqliteValue(path, "SELECT count(*) FROM ARAP"), KeptRows)
        && expect(state, "free pages left after compaction", sqliteValue(path, "PRAGMA freelist_count"), 0);
}

// About 100 MB: 90,000 balances with a note of a kilobyte each.
bool buildBigAccountSet()
{
    sqlite3 *db = copyAccountSet("hz.sHZ", bigAccountSet());
    if (!db)
        return false;
    bool ok = exec(db, "BEGIN");
    sqlite3_stmt *ins = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO ARAP (ClientID, ClientName, Money1, Note) VALUES (?, ?, ?, ?)", -1,
                                  &ins, nullptr)
                   == SQLITE_OK;
    const QByteArray note = QString(340, QChar(u'注')).toUtf8();
    for (int i = 1; ok && i <= BigRows; ++i) {
        const QByteArray name = QStringLiteral("示范往来单位%1有限公司").arg(i).toUtf8();
        sqlite3_bind_int(ins, 1, i);
        sqlite3_bind_text(ins, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 3, i * 101.25);
        sqlite3_bind_text(ins, 4, note.constData(), -1, SQLITE_STATIC);
        ok = step(ins);
    }
    sqlite3_finalize(ins);
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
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
        if (!expectOk(state, "every compaction succeeded", AccountSetFiles::packDatabase(accountSet())))
            return;
    }
    expectCompacted(state, accountSet());
}

void BM_VacuumIntoDirect(benchmark::State &state)
{
    const QString targetPath = workDir().filePath(QStringLiteral("direct.tmp"));
    const QByteArray target = QFile::encodeName(targetPath);
    const std::string sql = "VACUUM INTO '" + target.toStdString() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(targetPath); // VACUUM INTO writes only a new file
        state.ResumeTiming();
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(accountSet()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const bool ok = exec(db, sql.c_str());
        sqlite3_close(db);
        if (!expect(state, "every VACUUM INTO succeeded", ok, true))
            return;
    }
    expectCompacted(state, targetPath);
    QFile::remove(targetPath);
}

// The open of a file changed since it was last checked (as after a save):
// the integrity check reads every page.
void BM_OpenChecked(benchmark::State &state)
{
    std::shared_ptr<Database> db;
    QDateTime stamp = QFileInfo(bigAccountSet()).lastModified();
    for (auto _ : state) {
        state.PauseTiming();
        db.reset();
        stamp = stamp.addSecs(1);
        {
            QFile f(bigAccountSet());
            if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(stamp, QFileDevice::FileModificationTime)) {
                state.SkipWithError("could not touch the account set");
                return;
            }
        }
        state.ResumeTiming();
        Result<std::shared_ptr<Database>> r = Database::open(bigAccountSet());
        if (!expectOk(state, "every checked open succeeded", r))
            return;
        db = *r;
    }
    expect(state, "balances read through the opened account set",
           db->openRecordset(QStringLiteral("SELECT count(*) FROM ARAP")).value(0).toInt(), BigRows);
}

// An open of the same, unchanged file again, as a grid's refresh opens it:
// the file passed the check and is not read through once more.
void BM_OpenUnchanged(benchmark::State &state)
{
    std::shared_ptr<Database> db;
    for (auto _ : state) {
        db.reset();
        Result<std::shared_ptr<Database>> r = Database::open(bigAccountSet(), Database::OpenMode::ReadOnly);
        if (!expectOk(state, "every open of the unchanged file succeeded", r))
            return;
        db = *r;
    }
}

void BM_OpenBare(benchmark::State &state)
{
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(bigAccountSet()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const bool ok = exec(db, "SELECT name FROM sqlite_master");
        sqlite3_close(db);
        if (!expect(state, "every bare open read the schema", ok, true))
            return;
    }
}

BENCHMARK(BM_OpenBare)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenChecked)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenUnchanged)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_VacuumIntoDirect)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PackDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!buildLargeAccountSet() || !buildBigAccountSet()) {
        std::fprintf(stderr, "could not build the large account set\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pack = reporter.time("BM_PackDatabase").first;
    const double direct = reporter.time("BM_VacuumIntoDirect").first;
    if (pack > 0 && direct > 0)
        std::printf("packDatabase (in place) / VACUUM INTO = %.2f\n", pack / direct);
    const double checked = reporter.time("BM_OpenChecked").first;
    const double bare = reporter.time("BM_OpenBare").first;
    const double unchanged = reporter.time("BM_OpenUnchanged").first;
    if (checked > 0 && bare > 0)
        std::printf("open %.0f MB with integrity check: %.1f ms, again while unchanged (a grid's refresh) %.2f ms, "
                    "bare open %.2f ms\n",
                    double(QFileInfo(bigAccountSet()).size()) / (1 << 20), checked, unchanged, bare);
    return finish(reporter);
}
