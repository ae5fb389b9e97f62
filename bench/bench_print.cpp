// Printing speed: page layout of a large generated sheet, drawing one page,
// and writing a thousand letters to a PDF file.
#include "base/AppIdentity.h"
#include "base/Units.h"
#include "BenchSupport.h"
#include "base/ProcessMemory.h"
#include "grid/PageLayout.h"
#include "grid/PdfPages.h"
#include "grid/Sheet.h"
#include "grid/SheetPdfWriter.h"
#include "grid/SheetRenderer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace BenchSupport;

// Every letter block, the template included, is this many rows tall, so the template fills rows 1
// to 40 and letter k fills rows k * 40 + 1 to k * 40 + 40.
constexpr int LetterRows = 40;
constexpr int LetterColumns = 10;

// A letter template of 40 rows and 10 columns: title, addressee, a wrapped
// paragraph, a bordered table of twelve lines with four merged cells each,
// signatures; about fifty merged ranges.
void buildTemplate(Sheet &s)
{
    s.setCellText(1, 1, QStringLiteral("企业询证函"));
    s.addCellSpan(1, 1, 10, 1);
    s.setFontSize(SheetRange(1, 1), 16);
    s.setFontBold(SheetRange(1, 1), true);
    s.setHAlign(SheetRange(1, 1), HAlign::Center);
    s.setRowHeight(1, 600);
    s.setCellText(8, 3, QStringLiteral("编号：{发函编号}"));
    s.addCellSpan(8, 3, 3, 1);
    s.setHAlign(SheetRange(8, 3), HAlign::Right);
    s.setCellText(1, 4, QStringLiteral("致：{客户名称}"));
    s.addCellSpan(1, 4, 6, 1);
    s.setCellText(1, 6,
                  QStringLiteral("本公司聘请的会计师事务所正在对本公司财务报表进行审计，按照中国注册会计师审计准则的要求，"
                                 "应当询证本公司与贵公司的往来账项等事项。下列数据出自本公司账簿记录，如与贵公司记录相符，"
                                 "请在本函下端“信息证明无误”处签章证明；如有不符，请在“信息不符”处列明不符金额。"));
    // The paragraph is merged across all ten columns and three rows (rows 6 to 8), with wrapping
    // and top alignment, so its long text flows inside that area.
    s.addCellSpan(1, 6, 10, 3);
    s.setWordWrap(SheetRange(1, 6), true);
    s.setVAlign(SheetRange(1, 6), VAlign::Top);
    // These starts and widths tile columns 1 to 10 with no gap or overlap: 1+2=3, 3+3=6, 6+3=9,
    // 9+2=11.
    const int cols[4] = {1, 3, 6, 9};
    const int widths[4] = {2, 3, 3, 2};
    const QStringList heads{QStringLiteral("截止日期"), QStringLiteral("贵公司欠"), QStringLiteral("欠贵公司"),
                            QStringLiteral("备注")};
    // Twelve table lines fill rows 10 to 21 with four spans each (48 ranges), which, with the
    // seven other merges, makes the 55 merged ranges of the template.
    for (int line = 0; line < 12; ++line) {
        const int r = 10 + line;
        for (int i = 0; i < 4; ++i)
            s.addCellSpan(cols[i], r, widths[i], 1);
        if (line == 0) {
            for (int i = 0; i < 4; ++i)
                s.setCellText(cols[i], r, heads[i]);
            s.setHAlign(SheetRange(1, r, 10, r), HAlign::Center);
            s.setBackColor(SheetRange(1, r, 10, r), Units::colorFromBgr(0xFFC0C0));
        } else if (line == 1) {
            s.setCellText(1, r, QStringLiteral("{截止日期}"));
            s.setCellText(3, r, QStringLiteral("{应收款数}"));
            s.setCellText(6, r, QStringLiteral("{应付款数}"));
            s.setCellText(9, r, QStringLiteral("{备注}"));
            // Columns 3 to 8 hold the two amount cells, so only the amounts are right-aligned.
            s.setHAlign(SheetRange(3, r, 8, r), HAlign::Right);
        }
    }
    s.setCellBorder(SheetRange(1, 10, 10, 21), BorderMask::All);
    // The medium outline is applied after the thin lines on every edge, so it is the last setting
    // on the table's outer edge.
    s.setCellBorder(SheetRange(1, 10, 10, 21), BorderMask::Outline, QColor(Qt::black), BorderLine::Medium);
    s.setCellText(1, 24, QStringLiteral("结论：1. 信息证明无误。"));
    s.setCellText(6, 24, QStringLiteral("2. 信息不符，请列明不符的详细情况："));
    s.addCellSpan(6, 24, 5, 1);
    s.setCellText(1, 30, QStringLiteral("（公司盖章）"));
    s.setCellText(6, 30, QStringLiteral("（公司盖章）"));
    s.setCellText(1, 31, QStringLiteral("年    月    日"));
    s.setCellText(6, 31, QStringLiteral("年    月    日"));
    s.setCellText(1, 33, QStringLiteral("经办人：{事务所联系人}    电话：{事务所电话}"));
    s.addCellSpan(1, 33, 10, 1);
    s.setCellText(1, 35, QStringLiteral("{事务所名称}  {事务所地址}  邮编：{事务所邮编}"));
    s.addCellSpan(1, 35, 10, 1);
}

// Fills the placeholders for letter k; for k = 7 this gives number 0007, addressee 往来单位7贸易有限公司 and
// amount 1000 + 259 = 1259.50. Texts without a brace are returned at once, which skips the eleven
// replace passes for most cells.
QString merged(QString text, int k)
{
    if (!text.contains(u'{'))
        return text;
    text.replace(QStringLiteral("{发函编号}"), QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0')));
    text.replace(QStringLiteral("{客户名称}"), QStringLiteral("往来单位%1贸易有限公司").arg(k));
    text.replace(QStringLiteral("{截止日期}"), QStringLiteral("2023-12-31"));
    text.replace(QStringLiteral("{应收款数}"), QStringLiteral("%1.50").arg(1000 + 37 * k));
    text.replace(QStringLiteral("{应付款数}"), QStringLiteral("0.00"));
    text.replace(QStringLiteral("{备注}"), QString());
    text.replace(QStringLiteral("{事务所联系人}"), QStringLiteral("张三"));
    text.replace(QStringLiteral("{事务所电话}"), QStringLiteral("010-12345678"));
    text.replace(QStringLiteral("{事务所名称}"), QStringLiteral("华信会计师事务所"));
    text.replace(QStringLiteral("{事务所地址}"), QStringLiteral("北京市西城区金融街1号"));
    text.replace(QStringLiteral("{事务所邮编}"), QStringLiteral("100033"));
    return text;
}

// Letters as the merge engine leaves them: hidden template rows, then one
// filled copy per letter, a page break before each letter after the first.
Sheet letters(int count)
{
    // One template block plus one block per letter; for 1,000 letters that is 40,040 rows.
    const int rows = LetterRows * (count + 1);
    Sheet s(LetterColumns, rows);
    s.setDefaultColumnWidth(1000);
    buildTemplate(s);
    // The spans are read from the template rows once, before any copy, and are re-added at each
    // copy's offset because copyRowRange is followed by its own span pass.
    const std::vector<SheetSpan> spans = s.spansInRows(1, LetterRows);
    for (int k = 1; k <= count; ++k) {
        // Letter k starts right after block k - 1; for k = 1, top is 40 and the letter fills rows
        // 41 to 80.
        const int top = k * LetterRows;
        s.copyRowRange(1, LetterRows, top + 1);
        for (const SheetSpan &sp : spans)
            s.addCellSpan(sp.col, top + sp.row, sp.cols, sp.rows);
        for (int r = 1; r <= LetterRows; ++r) {
            // The row's texts are copied into a vector first because the loop writes cells of that
            // same row while it walks them.
            for (const SheetCellText &t : std::vector<SheetCellText>(s.rowTexts(top + r))) {
                if (t.col >= 1)
                    s.setCellText(t.col, top + r, merged(t.text, k));
            }
        }
        // The first letter follows only hidden rows, so it needs no break; with the later breaks,
        // 1,000 letters make the 1,000 pages the PDF check expects.
        if (k > 1)
            s.setRowPageBreak(top + 1, true);
    }
    // The template rows are hidden so that they take no page of their own.
    for (int r = 1; r <= LetterRows; ++r)
        s.setRowHidden(r, true);
    SheetPrintSettings p = s.printSettings();
    p.marginLeft = p.marginRight = p.marginTop = p.marginBottom = 432;
    p.printColHeaders = p.printRowHeaders = p.printGrid = p.printBorder = false;
    // The whole sheet prints, not just its used area, with no headers, grid or border.
    p.printUsedAreaOnly = false;
    s.setPrintSettings(p);
    return s;
}

const Sheet &thousandLetters()
{
    // Built once per process and shared by the drawing and PDF runs; bigSheet also copies its
    // print settings from it.
    static const Sheet s = letters(1000);
    return s;
}

// 480,000 rows: 12,000 letters of 40 rows (generated by copying, cheap).
const Sheet &bigSheet()
{
    static const Sheet s = [] {
        Sheet t(LetterColumns, 480'000);
        buildTemplate(t);
        // Copies run while a whole block still fits: tops 40 to 479,960, which makes 11,999
        // letters. Breaks go before every copy from the second (row 81 on), which makes 11,998
        // breaks and so 11,999 pages. Spans are not re-added and placeholders are not filled,
        // which keeps the build cheap.
        for (int top = LetterRows; top + LetterRows <= t.rowCount(); top += LetterRows) {
            t.copyRowRange(1, LetterRows, top + 1);
            if (top > LetterRows)
                t.setRowPageBreak(top + 1, true);
        }
        for (int r = 1; r <= LetterRows; ++r)
            t.setRowHidden(r, true);
        t.setPrintSettings(thousandLetters().printSettings());
        t.setDefaultColumnWidth(1000);
        return t;
    }();
    return s;
}

void BM_Layout480kRows(benchmark::State &state)
{
    const Sheet &s = bigSheet();
    int pages = 0;
    for (auto _ : state) {
        // Only building the layout is timed; pageCount reads its result.
        const PageLayout layout(s);
        pages = layout.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    // The 40 template rows are hidden; every letter after them starts a page.
    expect(state, "pages laid out from manual breaks", pages, s.rowCount() / LetterRows - 1);
    state.counters["pages"] = pages;
    state.counters["rows"] = s.rowCount();
}
BENCHMARK(BM_Layout480kRows)->Unit(benchmark::kMillisecond);

void BM_LayoutAutomaticBreaks480kRows(benchmark::State &state)
{
    // No manual breaks: every page is cut where it is full.
    Sheet s = bigSheet();
    // The loop works on a copy of the shared sheet, so clearing every manual break leaves bigSheet
    // unchanged for the other runs.
    for (int r : s.pageBreakRows())
        s.setRowPageBreak(r, false);
    int pages = 0;
    for (auto _ : state) {
        const PageLayout layout(s);
        pages = layout.pageCount();
        benchmark::DoNotOptimize(layout.pageLengthInRows());
    }
    // Pages filled to the end: fewer than one a letter, none empty.
    const PageLayout layout(s);
    int longest = 0;
    for (const PageLayout::Band &band : layout.rowBands())
        longest = std::max(longest, band.last - band.first + 1);
    // A page longer than 40 rows holds more than one letter, so it proves that pages are filled
    // rather than cut at each letter, with fewer pages than the 12,000 blocks.
    expect(state, "automatic breaks fill pages", pages > 0 && pages < s.rowCount() / LetterRows && longest > LetterRows,
           true);
}
BENCHMARK(BM_LayoutAutomaticBreaks480kRows)->Unit(benchmark::kMillisecond);

void BM_RenderPageToImage(benchmark::State &state)
{
    // One letter page at 96 dpi, as the preview draws it at 100%.
    const Sheet &s = thousandLetters();
    const PageLayout layout(s);
    SheetRenderer renderer(s, layout);
    // The paper size is converted at 96 dpi to size the image to exactly one page.
    const QSize px(int(Units::twipsToPixels(layout.paperSize().width(), 96)),
                   int(Units::twipsToPixels(layout.paperSize().height(), 96)));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    // 96 / 0.0254 gives about 3,780 dots per metre, so the image reports the same 96 dpi used for
    // its pixel size.
    img.setDotsPerMeterX(qRound(96 / 0.0254));
    img.setDotsPerMeterY(qRound(96 / 0.0254));
    int page = 0;
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        SheetRenderer::scaleToTwips(p, img);
        renderer.renderPage(p, page);
        // The page number wraps to 0 after the last page, so each iteration draws a different
        // letter.
        page = (page + 1) % layout.pageCount();
    }
    // The last page drawn has ink: its text and its table.
    int inked = 0;
    // Every second scan line is sampled, and pixels with a gray value below 128 count as ink; more
    // than 1,000 of them must be found.
    for (int y = 0; y < img.height(); y += 2) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            inked += qGray(line[x]) < 128;
    }
    expect(state, "a drawn page has ink", inked > 1000, true);
}
BENCHMARK(BM_RenderPageToImage)->Unit(benchmark::kMillisecond);

void BM_Pdf1000Letters(benchmark::State &state)
{
    const Sheet &s = thousandLetters();
    // The temporary folder and its PDF are removed when the function returns, and each iteration
    // overwrites the same file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("letters.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const Result<int> written = SheetPdfWriter(s).write(file);
        if (!expectOk(state, "the PDF written", written) || !expect(state, "PDF pages", *written, 1000))
            return;
        pages = *written;
    }
    // What a reader finds: the pages, and the last letter on the last one.
    QFile pdf(file);
    const bool readable = pdf.open(QIODevice::ReadOnly);
    // If the file cannot be opened, an empty buffer is read, so the read fails and is reported
    // rather than skipped.
    const Result<PdfPages> read = PdfPages::read(readable ? pdf.readAll() : QByteArray());
    if (!expectOk(state, "the PDF read back", read) || !expect(state, "pages in the file", read->pageCount(), 1000))
        return;
    state.counters["pages"] = pages;
    // As a rate counter, pages times iterations is divided by the elapsed time, which gives pages
    // per second.
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["file_MB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peakMegabytes();
}
// Real time is measured because writing the file takes time that CPU time does not count.
BENCHMARK(BM_Pdf1000Letters)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // As the program and tavohz-cli start: PDF pages reuse the engine's buffers.
    ProcessMemory::keepLargeBlocks();
    // Set unconditionally, so it replaces any platform given in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    AppIdentity::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto pdf = reporter.time("BM_Pdf1000Letters");
    // 1,000 pages times 1,000 ms per second, divided by the milliseconds of one write: 2,500 ms
    // gives 400 pages/s. A zero time prints 0.
    std::printf("1,000 letters to one PDF: %.0f ms (%.0f pages/s); peak memory of the whole run: %.0f MB\n", pdf.first,
                pdf.first > 0 ? 1000 * 1000.0 / pdf.first : 0.0, peakMegabytes());
    return finish(reporter);
}
