// The confirmation control sheet at the size of a large engagement: 10,000
// counterparty letters of which 6,000 have reply rows. What the user waits
// for: reading the sheet from the account set, filling the grid, the recount
// of the figures after each change (the whole grid is read again), one row's
// state and differences, building the printed sheet, and saving 1,000
// changed rows. No targets are set; the figures go into the report.
#include "data/Database.h"
#include "grid/Sheet.h"
#include "replies/ControlReport.h"
#include "replies/ControlSheet.h"
#include "replies/ControlSheetLayout.h"
#include "replies/ControlSummary.h"
#include "replies/ReplySaver.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int Letters = 10000;
constexpr int Replies = 6000;
constexpr int SavedRows = 1000;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString accountSetPath()
{
    return workDir().filePath(QStringLiteral("control.cfz"));
}

bool exec(sqlite3 *db, const QByteArray &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err ? err : "error");
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool buildAccountSet()
{
    QFile schema(QStringLiteral(TAVO_SOURCE_DIR "/resources/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(accountSetPath()).constData(), &db) != SQLITE_OK)
        return false;
    bool ok = exec(db, schema.readAll())
              && exec(db, "INSERT INTO Project (ClientName, BusinessYear) VALUES ('大公司', '2025年12月31日')")
              && exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO ARAP (selected, [No], ClientID, ClientName, Money1, Moeny2) "
                                         "SELECT 1, printf('%05d', i), i, '往来单位' || i, i * 101.25, "
                                         "CASE WHEN i % 3 = 0 THEN i * 7.5 END FROM n")
                                  .arg(Letters)
                                  .toUtf8())
              && exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO Reply (Kind, LetterID, LetterNo, ClientName, SendDate, SendMethod, "
                                         "Replied, ReplyDate, Agreed, Confirmed1, DiffReason, Preparer) "
                                         "SELECT 0, i, printf('%05d', i), '往来单位' || i, '2026-01-08', '快递', "
                                         "i % 4 <> 0, '2026-01-20', i % 2 = 0, i * 100, "
                                         "CASE WHEN i % 10 = 1 THEN '期末在途款项，已取得期后单据' END, '张敏' FROM n")
                                  .arg(Replies)
                                  .toUtf8());
    sqlite3_close(db);
    return ok;
}

std::shared_ptr<Database> &database()
{
    static std::shared_ptr<Database> db;
    return db;
}

QList<ControlRow> &rows()
{
    static QList<ControlRow> r;
    return r;
}

Sheet &grid()
{
    static Sheet s;
    return s;
}

void BM_LoadControlSheet(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ControlSheet::load(*database(), LetterKind::Counterparty));
    }
}
BENCHMARK(BM_LoadControlSheet)->Unit(benchmark::kMillisecond);

void BM_FillGrid(benchmark::State &state)
{
    for (auto _ : state) {
        Sheet s;
        ControlSheetLayout::setUp(s, LetterKind::Counterparty);
        ControlSheetLayout::fill(s, rows());
        benchmark::DoNotOptimize(s.rowCount());
    }
}
BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond);

// What follows every change in the window: the figures from the whole grid.
void BM_RecountFigures(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ControlSummary::of(ControlSheetLayout::readRows(grid())).letters);
}
BENCHMARK(BM_RecountFigures)->Unit(benchmark::kMillisecond);

void BM_UpdateOneRow(benchmark::State &state)
{
    int row = 1;
    for (auto _ : state) {
        ControlSheetLayout::updateComputed(grid(), row);
        row = row % Letters + 1;
    }
}
BENCHMARK(BM_UpdateOneRow)->Unit(benchmark::kMicrosecond);

void BM_BuildPrintedSheet(benchmark::State &state)
{
    const ControlSheet::Engagement engagement{QStringLiteral("大公司"), QStringLiteral("2025年12月31日")};
    for (auto _ : state) {
        Sheet report;
        ControlReport::build(report, LetterKind::Counterparty, rows(), engagement);
        benchmark::DoNotOptimize(report.rowCount());
    }
}
BENCHMARK(BM_BuildPrintedSheet)->Unit(benchmark::kMillisecond);

// 1,000 changed rows, half of them new replies, saved into a fresh copy.
void BM_SaveChangedRows(benchmark::State &state)
{
    int copy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = workDir().filePath(QStringLiteral("save%1.cfz").arg(++copy));
        QFile::copy(accountSetPath(), path);
        auto db = Database::open(path).valueOr(nullptr);
        Sheet s = grid();
        for (int i = 0; i < SavedRows; ++i) {
            const int row = Replies - SavedRows / 2 + i + 1;
            s.setCellText(ControlSheetLayout::ColNote, row, QStringLiteral("已核对"));
            ControlSheetLayout::setRowModified(s, row, true);
        }
        state.ResumeTiming();
        const GridSaveResult r = ReplySaver(db, LetterKind::Counterparty).save(s);
        if (!r || r.inserted + r.updated != SavedRows)
            state.SkipWithError("save failed");
        state.PauseTiming();
        db.reset();
        QFile::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveChangedRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!buildAccountSet()) {
        std::fprintf(stderr, "could not build the account set\n");
        return 1;
    }
    Result<std::shared_ptr<Database>> opened = Database::open(accountSetPath(), Database::OpenMode::ReadOnly);
    database() = opened.valueOr(nullptr);
    const Result<QList<ControlRow>> loaded =
        database() ? ControlSheet::load(*database(), LetterKind::Counterparty) : Result<QList<ControlRow>>(opened.error());
    rows() = loaded.valueOr({});
    if (!loaded) {
        std::fprintf(stderr, "could not read the account set\n");
        return 1;
    }
    ControlSheetLayout::setUp(grid(), LetterKind::Counterparty);
    ControlSheetLayout::fill(grid(), rows());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
