// The confirmation control sheet at the size of a large engagement: 10,000
// counterparty letters of which 6,000 have reply rows. What the user waits
// for: reading the sheet from the account set, filling the grid, the recount
// of the figures after each change (the whole grid is read again), one row's
// state and differences, building the printed sheet, and saving 1,000
// changed rows. No targets are set; the figures go into the report.
//
// Each result is checked: every letter read and in the grid, the figures
// (letters and replies received) as the account set holds them, every letter
// on the printed sheet, and the saved rows read back with SQLite.
#include "BenchSupport.h"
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
#include <QSet>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int Letters = 10000;
constexpr int Replies = 6000;
constexpr int SavedRows = 1000;
// Reply rows 1..Replies are stored; of those every fourth has no reply yet.
constexpr int Replied = Replies - Replies / 4;

using BenchSupport::expect;
using BenchSupport::TimesReporter;
using BenchSupport::workDir;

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

// The blank account set the program ships, filled through SQLite.
bool buildAccountSet()
{
    sqlite3 *db = BenchSupport::copyAccountSet("hz.sHZ", accountSetPath());
    if (!db)
        return false;
    bool ok = exec(db, "INSERT INTO Project (ClientName, BusinessYear) VALUES ('大公司', '2025年12月31日')")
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
        const Result<QList<ControlRow>> loaded = ControlSheet::load(*database(), LetterKind::Counterparty);
        if (!BenchSupport::expectOk(state, "the control sheet read", loaded)
            || !expect(state, "lines read from the account set", loaded->size(), Letters))
            return;
    }
}
BENCHMARK(BM_LoadControlSheet)->Unit(benchmark::kMillisecond);

void BM_FillGrid(benchmark::State &state)
{
    for (auto _ : state) {
        Sheet s;
        ControlSheetLayout::setUp(s, LetterKind::Counterparty);
        ControlSheetLayout::fill(s, rows());
        if (!expect(state, "grid rows filled", s.rowCount(), Letters))
            return;
    }
}
BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond);

// What follows every change in the window: the figures from the whole grid.
void BM_RecountFigures(benchmark::State &state)
{
    ControlSummary summary;
    for (auto _ : state)
        summary = ControlSummary::of(ControlSheetLayout::readRows(grid()));
    expect(state, "letters in the figures", summary.letters, Letters)
        && expect(state, "replies in the figures", summary.replies, Replied);
}
BENCHMARK(BM_RecountFigures)->Unit(benchmark::kMillisecond);

void BM_UpdateOneRow(benchmark::State &state)
{
    int row = 1;
    for (auto _ : state) {
        ControlSheetLayout::updateComputed(grid(), row);
        row = row % Letters + 1;
    }
    // Recomputing from what the rows show changes none of the figures.
    const ControlSummary after = ControlSummary::of(ControlSheetLayout::readRows(grid()));
    expect(state, "letters in the figures", after.letters, Letters)
        && expect(state, "replies in the figures", after.replies, Replied);
}
BENCHMARK(BM_UpdateOneRow)->Unit(benchmark::kMicrosecond);

void BM_BuildPrintedSheet(benchmark::State &state)
{
    const ControlSheet::Engagement engagement{QStringLiteral("大公司"), QStringLiteral("2025年12月31日")};
    for (auto _ : state) {
        Sheet report;
        ControlReport::build(report, LetterKind::Counterparty, rows(), engagement);
        if (!expect(state, "lines of the printed sheet",
                    report.rowCount() >= ControlReport::summaryRow(Letters), true))
            return;
    }
    // Every letter's name once in the table of a sheet built as above.
    Sheet report;
    ControlReport::build(report, LetterKind::Counterparty, rows(), engagement);
    const int nameCol =
        int(ControlReport::reportColumns(LetterKind::Counterparty).indexOf(ControlSheetLayout::ColName)) + 1;
    QSet<QString> names;
    for (int r = ControlReport::FirstLineRow; r < ControlReport::FirstLineRow + Letters; ++r)
        names.insert(report.cellText(nameCol, r));
    expect(state, "letters named on the printed sheet", int(names.size()), Letters)
        && expect(state, "the last letter on the printed sheet",
                  names.contains(QStringLiteral("往来单位%1").arg(Letters)), true);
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
        state.PauseTiming();
        db.reset();
        // Half the rows had a reply row (updated), half had none (inserted).
        const bool ok = expect(state, "the save succeeded", bool(r), true)
                        && expect(state, "reply rows updated", r.updated, SavedRows / 2)
                        && expect(state, "reply rows inserted", r.inserted, SavedRows / 2)
                        && expect(state, "reply rows in the saved file (SQLite)",
                                  BenchSupport::sqliteValue(path, "SELECT count(*) FROM Reply"),
                                  Replies + SavedRows / 2)
                        && expect(state, "notes saved in the file (SQLite)",
                                  BenchSupport::sqliteValue(path, "SELECT count(*) FROM Reply WHERE Note = '已核对'"),
                                  SavedRows);
        QFile::remove(path);
        state.ResumeTiming();
        if (!ok)
            return;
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
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("control sheet of %d letters, %d with reply rows: read %.0f ms, fill %.0f ms, recount %.0f ms, one "
                "row %.2f us, printed sheet %.0f ms, save %d rows %.0f ms (no targets)\n",
                Letters, Replies, reporter.time("BM_LoadControlSheet").first, reporter.time("BM_FillGrid").first,
                reporter.time("BM_RecountFigures").first, reporter.time("BM_UpdateOneRow").first,
                reporter.time("BM_BuildPrintedSheet").first, SavedRows, reporter.time("BM_SaveChangedRows").first);
    return BenchSupport::finish(reporter);
}
