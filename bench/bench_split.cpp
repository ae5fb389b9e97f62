// One PDF file per letter against one PDF of all letters: 1,000 counterparty
// letters of the shipped template, generated once, then written as 1,000
// files with the manifest (LetterSplit) and, in the same run, as one file
// (SheetPdfWriter, as "tavohz-cli letters --out" writes it). Target: the
// split under 2 s. Both draw in batches on every core; the split copies each
// letter's pages out of its batch, so fonts are embedded once per batch, not
// once per file. Each run checks what it wrote: 1,000 files and the
// manifest, or one file of 1,000 pages; otherwise the program exits 1.
#include "BenchSupport.h"
#include "CounterpartyLetters.h"
#include "base/ProcessMemory.h"
#include "data/Database.h"
#include "grid/PdfPages.h"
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

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
        if (!expectOk(state, "the one PDF written", pages) || !expect(state, "its pages", *pages, Letters))
            return;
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
        if (!expectOk(state, "the split written", written))
            return;
        state.PauseTiming();
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        const bool ok = expect(state, "files named", int(written->files.size()), Letters)
                        && expect(state, "files in the folder", int(files.size()), Letters)
                        && expect(state, "manifest lines (with the heading)",
                                  int(fileBytes(written->manifest).count("\r\n")), Letters + 1);
        // Every file one page, read back.
        int onePage = 0;
        for (const QString &name : files) {
            const Result<PdfPages> read = PdfPages::read(fileBytes(QDir(folder).filePath(name)));
            onePage += read && read->pageCount() == 1;
        }
        state.ResumeTiming();
        if (!ok || !expect(state, "files of one page", onePage, Letters))
            return;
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
    if (!buildCounterpartyLetters(accountSetPath(), Letters)) {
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
    return finish(reporter);
}
