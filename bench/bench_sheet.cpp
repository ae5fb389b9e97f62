// Sheet model at the size of a large engagement: 10,000 letters of a 40-row,
// 12-column template (400,040 rows; the 12,000-copy run gives the 480,000 rows
// the grid view is sized for). Targets: the 10,000 block copies in under
// 100 ms and under 300 MB peak memory. The argument is the number of copies.
//
// Each result is checked on the sheet made: its rows, every copy's content
// (the title of each block, or every cell's text), spans, page breaks and the
// hidden template rows.

#include "BenchSupport.h"
#include "grid/Sheet.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace {

using namespace BenchSupport;

constexpr int TemplateRows = 40;
constexpr int TemplateCols = 12;

// A letter template of our own making: title, address block, a bordered table
// of amounts, paragraphs spanning the width, signatures; ~20 spans.
Sheet makeTemplate()
{
    Sheet s(TemplateCols, TemplateRows);
    s.setCellText(1, 1, QStringLiteral("询 证 函"));
    s.addCellSpan(1, 1, TemplateCols, 1);
    s.setFontSize({1, 1}, 18);
    s.setFontBold({1, 1}, true);
    s.setHAlign({1, 1}, HAlign::Center);
    s.setRowHeight(1, 720);
    s.setCellText(1, 3, QStringLiteral("{客户名称}："));
    s.setCellText(10, 3, QStringLiteral("编号：{发函编号}"));
    for (int r = 5; r <= 9; ++r) {
        s.setCellText(1, r, QStringLiteral("本公司聘请的{事务所名称}正在对本公司{截止日期}的财务报表进行审计，第 %1 段。").arg(r));
        s.addCellSpan(1, r, TemplateCols, 1);
        s.setWordWrap({1, r}, true);
        s.setRowHeight(r, 600);
    }
    const QStringList heads{QStringLiteral("项目"), QStringLiteral("应收款数"), QStringLiteral("应付款数"),
                            QStringLiteral("备注")};
    for (int i = 0; i < heads.size(); ++i)
        s.setCellText(1 + 3 * i, 12, heads[i]);
    s.setCellText(1, 13, QStringLiteral("{客户名称}"));
    s.setCellText(4, 13, QStringLiteral("{应收款数}"));
    s.setCellText(7, 13, QStringLiteral("{应付款数}"));
    s.setCellText(10, 13, QStringLiteral("{备注}"));
    for (int r = 12; r <= 16; ++r)
        for (int c = 1; c <= TemplateCols; c += 3)
            s.addCellSpan(c, r, 3, 1);
    s.setCellBorder({1, 12, TemplateCols, 16}, BorderMask::All);
    s.setCellBorder({1, 12, TemplateCols, 16}, BorderMask::Outline, QColor(Qt::black), BorderLine::Thick);
    s.setHAlign({4, 13, 9, 16}, HAlign::Right);
    for (int r = 20; r <= 30; ++r)
        s.setCellText(2, r, QStringLiteral("说明 %1：如与贵公司记录相符，请在本函下端“数据证明无误”处签章证明。").arg(r));
    s.setCellText(8, 33, QStringLiteral("{公司名称}（盖章）"));
    s.addCellSpan(8, 33, 5, 1);
    s.setCellText(8, 34, QStringLiteral("{事务所地址} {事务所邮编}"));
    s.setCellText(8, 35, QStringLiteral("电话：{事务所电话} 传真：{事务所传真}"));
    s.setCellBorder({1, 37, TemplateCols, 40}, BorderMask::Outline);
    s.setFontName({1, 20, TemplateCols, 40}, QStringLiteral("楷体_GB2312"));
    return s;
}

void report(benchmark::State &state, const Sheet &s)
{
    state.counters["rows"] = double(s.rowCount());
    state.counters["spans"] = double(s.spans().size());
    state.counters["styles"] = double(s.styleCount());
    state.counters["sheet_MB"] = double(s.estimatedMemory()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peakMegabytes();
}

const QString &title()
{
    static const QString text = QStringLiteral("询 证 函");
    return text;
}

// Rows, and every one of the letters copies of the template below it (its title).
bool expectCopies(benchmark::State &state, const Sheet &s, int letters)
{
    int titles = 0;
    for (int k = 1; k <= letters; ++k)
        titles += s.cellText(1, k * TemplateRows + 1) == title() && s.cellText(10, k * TemplateRows + 3) != QString();
    return expect(state, "sheet rows", s.rowCount(), TemplateRows * (letters + 1))
           && expect(state, "template copies", titles, letters);
}

// Spans of the template on every copy, a break before every copy after the
// first, the template rows hidden (and no other).
void expectStructure(benchmark::State &state, const Sheet &s, const Sheet &tmpl, int letters)
{
    int hiddenTemplate = 0, hiddenCopies = 0;
    for (int r = 1; r <= s.rowCount(); ++r)
        (r <= TemplateRows ? hiddenTemplate : hiddenCopies) += s.isRowHidden(r);
    expect(state, "spans", s.spans().size(), tmpl.spans().size() * size_t(letters + 1))
        && expect(state, "page breaks", s.pageBreakRows().size(), size_t(letters - 1))
        && expect(state, "hidden template rows", hiddenTemplate, TemplateRows)
        && expect(state, "hidden rows of the copies", hiddenCopies, 0);
}

// Peak memory of the process once the 10,000 copies were made (they run
// first; the peak only grows).
double &peakAfterCopies()
{
    static double mb = 0;
    return mb;
}

// The block copy alone, as the merge engine does it: grow, copy below.
void copyBlocks(Sheet &s, int letters)
{
    for (int k = 1; k <= letters; ++k) {
        s.setRowCount(TemplateRows * (k + 1));
        s.copyRowRange(1, TemplateRows, k * TemplateRows + 1);
    }
}

// Everything structural of a letter run: copies, spans re-created on every
// copy, page breaks, template rows hidden.
void generate(Sheet &s, int letters)
{
    Sheet::UpdateGuard batch(s);
    const std::vector<SheetSpan> templateSpans = s.spansInRows(1, TemplateRows);
    for (int k = 1; k <= letters; ++k) {
        const int r = k * TemplateRows;
        s.setRowCount(r + TemplateRows);
        s.copyRowRange(1, TemplateRows, r + 1);
        if (k > 1)
            s.setRowPageBreak(r + 1, true);
        for (const SheetSpan &sp : templateSpans)
            s.addCellSpan(sp.col, r + sp.row, sp.cols, sp.rows);
    }
    for (int r = 1; r <= TemplateRows; ++r)
        s.setRowHidden(r, true);
}

void BM_CopyBlock(benchmark::State &state)
{
    const Sheet tmpl = makeTemplate();
    Sheet s;
    for (auto _ : state) {
        untimedCopy(state, s, tmpl);
        copyBlocks(s, int(state.range(0)));
        benchmark::DoNotOptimize(s.rowCount());
    }
    expectCopies(state, s, int(state.range(0)));
    report(state, s);
    if (state.range(0) == 10000)
        peakAfterCopies() = peakMegabytes();
}
BENCHMARK(BM_CopyBlock)->Arg(10000)->Arg(12000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GenerateStructure(benchmark::State &state)
{
    const Sheet tmpl = makeTemplate();
    Sheet s;
    for (auto _ : state) {
        untimedCopy(state, s, tmpl);
        generate(s, int(state.range(0)));
        benchmark::DoNotOptimize(s.rowCount());
    }
    if (expectCopies(state, s, int(state.range(0))))
        expectStructure(state, s, tmpl, int(state.range(0)));
    report(state, s);
}
BENCHMARK(BM_GenerateStructure)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Setting every cell's text once, as placeholder substitution does: every
// cell of every copy is read and written back, with the placeholders filled.
void BM_SetEveryCellTextMerged(benchmark::State &state)
{
    const Sheet tmpl = makeTemplate();
    Sheet s;
    for (auto _ : state) {
        state.PauseTiming();
        s = tmpl;
        generate(s, int(state.range(0)));
        state.ResumeTiming();
        Sheet::UpdateGuard batch(s);
        for (int r = TemplateRows + 1; r <= s.rowCount(); ++r) {
            const QString number = QStringLiteral("%1").arg((r - 1) / TemplateRows, 4, 10, QLatin1Char('0'));
            for (int c = 1; c <= TemplateCols; ++c) {
                QString text = s.cellText(c, r);
                if (text.contains(u'{')) {
                    text.replace(QStringLiteral("{客户名称}"), QStringLiteral("甲有限公司"));
                    text.replace(QStringLiteral("{发函编号}"), number);
                    text.replace(QStringLiteral("{应收款数}"), QStringLiteral("12,000.50"));
                }
                s.setCellText(c, r, text);
            }
        }
    }
    // Every placeholder of the copies filled: two names and the number of its
    // own letter in each.
    const int letters = int(state.range(0));
    int names = 0, left = 0, numbers = 0;
    for (int r = TemplateRows + 1; r <= s.rowCount(); ++r)
        for (int c = 1; c <= TemplateCols; ++c) {
            const QString text = s.cellText(c, r);
            names += text.contains(QStringLiteral("甲有限公司"));
            left += text.contains(QStringLiteral("{客户名称}")) || text.contains(QStringLiteral("{发函编号}"))
                    || text.contains(QStringLiteral("{应收款数}"));
        }
    for (int k = 1; k <= letters; ++k)
        numbers += s.cellText(10, k * TemplateRows + 3)
                   == QStringLiteral("编号：%1").arg(k, 4, 10, QLatin1Char('0'));
    expectCopies(state, s, letters) && expect(state, "names filled in", names, 2 * letters)
        && expect(state, "placeholders left", left, 0) && expect(state, "letter numbers filled in", numbers, letters);
    report(state, s);
}
BENCHMARK(BM_SetEveryCellTextMerged)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Worst case: a distinct new text in every one of the 5.76 million cells.
void BM_SetEveryCellTextDistinct(benchmark::State &state)
{
    const Sheet tmpl = makeTemplate();
    Sheet s;
    for (auto _ : state) {
        state.PauseTiming();
        s = Sheet();
        s = tmpl;
        copyBlocks(s, int(state.range(0)));
        state.ResumeTiming();
        Sheet::UpdateGuard batch(s);
        for (int r = TemplateRows + 1; r <= s.rowCount(); ++r)
            for (int c = 1; c <= TemplateCols; ++c)
                s.setCellText(c, r, QString::number(r * 100 + c));
    }
    int wrong = 0;
    for (int r = TemplateRows + 1; r <= s.rowCount(); ++r)
        for (int c = 1; c <= TemplateCols; ++c)
            wrong += s.cellText(c, r) != QString::number(r * 100 + c);
    expect(state, "sheet rows", s.rowCount(), TemplateRows * (int(state.range(0)) + 1))
        && expect(state, "cells without their own text", wrong, 0);
    report(state, s);
}
BENCHMARK(BM_SetEveryCellTextDistinct)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("10,000 block copies: %.0f ms (target under 100 ms), peak memory then %.0f MB (target under 300 MB); "
                "with spans, breaks and hidden rows %.0f ms; peak memory at the end (after a distinct text in every "
                "cell) %.0f MB\n",
                reporter.time("BM_CopyBlock/10000").first, peakAfterCopies(),
                reporter.time("BM_GenerateStructure/10000").first, peakMegabytes());
    return finish(reporter);
}
