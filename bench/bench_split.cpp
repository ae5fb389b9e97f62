// One PDF file per letter against one PDF of all letters: 1,000 counterparty
// letters of the shipped template, generated once, then written as 1,000
// files with the manifest (LetterSplit) and, in the same run, as one file
// (SheetPdfWriter, as "tavohz-cli letters --out" writes it). Target: the
// split under 2 s. Every file embeds its own font subsets, which Qt builds
// glyph by glyph from the outlines; that, not drawing the pages, is what a
// file costs, so the split writes on every core the machine has. Each run checks what it wrote: 1,000 files and the
// manifest, or one file of 1,000 pages; otherwise the program exits 1.
#include "BenchSupport.h"
#include "base/ProcessMemory.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "grid/SheetPdfWriter.h"
#include "letters/LetterRun.h"
#include "letters/LetterSplit.h"
#include "letters/LetterTemplates.h"
#include "letters/MergeMaps.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>

namespace {

using namespace BenchSupport;

constexpr int Letters = 1000;

struct Generated
{
    Sheet sheet;
    int templateRows = 0;
    std::vector<LetterRun::Letter> made;
    LetterSplit::Engagement engagement;
};

Generated &generated()
{
    static Generated g;
    return g;
}

QString accountSetPath()
{
    return workDir().filePath(QStringLiteral("split.cfz"));
}

bool buildAccountSet()
{
    sqlite3 *db = copyAccountSet("demo.cfz", accountSetPath());
    if (!db)
        return false;
    bool ok = exec(db, "BEGIN") && exec(db, "DELETE FROM Client; DELETE FROM ARAP;");
    sqlite3_stmt *client = nullptr, *arap = nullptr;
    ok = ok
         && sqlite3_prepare_v2(db, "INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) "
                                   "VALUES (?1, ?2, '示范市人民路' || ?1 || '号', '100000', '王会计', 1)",
                               -1, &client, nullptr) == SQLITE_OK
         && sqlite3_prepare_v2(db, "INSERT INTO ARAP (selected, \"No\", ClientID, ClientName, Money1, Moeny2) "
                                   "VALUES (1, ?1, ?2, ?3, ?2 * 1000 + 0.5, 0)", -1, &arap, nullptr) == SQLITE_OK;
    for (int i = 1; ok && i <= Letters; ++i) {
        const QByteArray name = QStringLiteral("示范往来单位%1有限公司").arg(i).toUtf8();
        const QByteArray no = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_int(client, 1, i);
        sqlite3_bind_text(client, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(arap, 1, no.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(arap, 2, i);
        sqlite3_bind_text(arap, 3, name.constData(), -1, SQLITE_TRANSIENT);
        ok = step(client) && step(arap);
    }
    sqlite3_finalize(client);
    sqlite3_finalize(arap);
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// The letters, made once with the shipped template.
bool generate()
{
    Result<std::shared_ptr<Database>> opened = Database::open(accountSetPath(), Database::OpenMode::ReadOnly);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.errorText().toUtf8().constData());
        return false;
    }
    Generated &g = generated();
    const LetterTemplates::LoadedTemplate loaded =
        LetterTemplates::loadTemplate(g.sheet, QStringLiteral(TAVO_PROGRAM_DIR "/template_letter.ss6"));
    if (!loaded.read.ok()) {
        std::fprintf(stderr, "%s\n", loaded.read.errorText().toUtf8().constData());
        return false;
    }
    g.templateRows = loaded.rows;
    MergeMaps maps;
    const RunResult r = LetterRun::Generate1(LetterKind::Counterparty, g.sheet, g.templateRows, **opened, maps, g.made);
    if (!r || *r != Letters) {
        std::fprintf(stderr, "the run made %d letters: %s\n", r.valueOr(0), r.errorText().toUtf8().constData());
        return false;
    }
    g.engagement = {maps.engagement().value(QStringLiteral("截止日期")),
                    maps.engagement().value(QStringLiteral("事务所名称"))};
    return true;
}

void BM_OnePdf(benchmark::State &state)
{
    const QString path = workDir().filePath(QStringLiteral("all.pdf"));
    for (auto _ : state) {
        const Result<int> pages = SheetPdfWriter(generated().sheet).write(path);
        if (!pages || *pages != Letters) {
            state.SkipWithError(QStringLiteral("wrote %1 pages, not %2 %3")
                                    .arg(pages.valueOr(0))
                                    .arg(Letters)
                                    .arg(pages.errorText())
                                    .toUtf8()
                                    .constData());
            return;
        }
    }
    state.counters["peak_RSS_MB"] = peakMegabytes();
}

void BM_SplitPdfs(benchmark::State &state)
{
    const QString folder = workDir().filePath(QStringLiteral("split"));
    const Generated &g = generated();
    for (auto _ : state) {
        const Result<LetterSplit::Written> written =
            LetterSplit::write({&g.sheet, g.templateRows, g.made}, g.engagement, folder);
        if (!written) {
            state.SkipWithError(written.errorText().toUtf8().constData());
            return;
        }
        state.PauseTiming();
        const int files = int(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
        const bool manifest = QFileInfo::exists(QDir(folder).filePath(LetterSplit::manifestName()));
        state.ResumeTiming();
        if (written->files.size() != Letters || files != Letters || !manifest) {
            state.SkipWithError(QStringLiteral("wrote %1 files (%2 in the folder), manifest %3")
                                    .arg(written->files.size())
                                    .arg(files)
                                    .arg(manifest ? "written" : "missing")
                                    .toUtf8()
                                    .constData());
            return;
        }
    }
    state.counters["peak_RSS_MB"] = peakMegabytes();
}

BENCHMARK(BM_OnePdf)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);
// The split writes on every core: CPU time is that of the whole process.
BENCHMARK(BM_SplitPdfs)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // As the program and tavohz-cli start: PDF pages reuse the engine's buffers.
    ProcessMemory::keepLargeBlocks();
    // Rows are sized to their wrapped texts and pages painted: fonts need a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!buildAccountSet()) {
        std::fprintf(stderr, "could not build the account set\n");
        return 1;
    }
    if (!generate())
        return 1;
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto one = reporter.time("BM_OnePdf");
    const auto split = reporter.time("BM_SplitPdfs");
    std::printf("1,000 letters as 1,000 PDF files and the manifest: %.0f ms wall, %.0f ms CPU of the process "
                "(target under 2000 ms wall); as one PDF: %.0f ms wall, %.0f ms CPU; the split takes %.1fx the wall "
                "time and %.1fx the CPU time of one file, on %d cores\n",
                split.first, split.second, one.first, one.second, one.first > 0 ? split.first / one.first : 0.0,
                one.second > 0 ? split.second / one.second : 0.0, QThread::idealThreadCount());
    benchmark::Shutdown();
    return reporter.failed() ? 1 : 0;
}
