// Exporting 10,000 letters of 48 rows x 12 columns (480,000 rows, below the
// hidden template rows as the merge leaves them) to .xlsx, against
// libxlsxwriter writing the same cells, formats, merged ranges, row heights
// and page breaks directly from prepared data in the same run.
//
// Every file written is checked as it lies on disk: the workbooks unpacked
// (minizip) and their worksheets counted (worksheets, rows, merged ranges,
// page breaks, every letter's addressee once); the HTML and text files for
// every letter's addressee, each once.
#include "BenchSupport.h"
#include "grid/export/ExcelExporter.h"
#include "grid/export/HtmlExporter.h"
#include "grid/export/TextExporter.h"
#include "grid/NumberFormat.h"
#include "grid/Sheet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <unzip.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace BenchSupport;

// The sheet holds Letters copies plus one hidden template block, so it has 48 × 10,001 = 480,048
// rows.
constexpr int Letters = 10'000;
constexpr int Rows = 48;
constexpr int Cols = 12;

// A letter template with a title, an address block, a table with borders,
// spans, a number cell and a signature block.
Sheet letterTemplate()
{
    // Sizes are given as columns, then rows. Cell calls take the column before the row, both
    // 1-based.
    Sheet t(Cols, Rows);
    t.setColumnWidth(-1, 800);
    t.setColumnWidth(1, 400);
    t.setRowHeight(1, 600);
    t.setCellText(1, 1, QStringLiteral("企业询证函"));
    // Spans are given as column, row, width, height. The title spans all 12 columns of row 1.
    t.addCellSpan(1, 1, Cols, 1);
    t.setFontSize({1, 1}, 16);
    t.setFontBold({1, 1}, true);
    t.setHAlign({1, 1}, HAlign::Center);
    t.setCellText(10, 2, QStringLiteral("编号：{发函编号}"));
    t.addCellSpan(10, 2, 3, 1);
    t.setCellText(2, 4, QStringLiteral("{客户名称}："));
    t.addCellSpan(2, 4, 6, 1);
    // Each paragraph row spans columns 2 to 12. It wraps its text and has its own height, so each
    // row is written with an explicit height.
    for (int r = 5; r <= 10; ++r) {
        t.setCellText(2, r,
                      QStringLiteral("本公司聘请的{事务所名称}正在对本公司{截止日期}的财务报表进行审计，第%1段。").arg(r));
        t.addCellSpan(2, r, 11, 1);
        t.setWordWrap({2, r}, true);
        t.setRowHeight(r, 480);
    }
    const QStringList heads{QStringLiteral("截止日期"), QStringLiteral("贵公司欠"), QStringLiteral("欠贵公司"),
                            QStringLiteral("备注")};
    // The four headings start at columns 2, 5, 8 and 11, each 3 columns wide. The value
    // placeholders sit in the same places one row lower, in row 13.
    for (int i = 0; i < 4; ++i) {
        t.setCellText(2 + i * 3, 12, heads[i]);
        t.addCellSpan(2 + i * 3, 12, 3, 1);
        t.setCellText(2 + i * 3, 13, QStringLiteral("{值%1}").arg(i));
        t.addCellSpan(2 + i * 3, 13, 3, 1);
    }
    // Only the value under the second heading is a Number cell. letters() fills it through
    // NumberFormat::plain, so the direct writer can write it as a number. Ranges here read first
    // column, first row, last column, last row.
    t.setCellType({5, 13}, CellType::Number);
    t.setHAlign({5, 13, 7, 13}, HAlign::Right);
    t.setCellBorder({2, 12, 13, 13}, BorderMask::All);
    t.setFontBold({2, 12, 13, 12}, true);
    t.setHAlign({2, 12, 13, 12}, HAlign::Center);
    for (int r = 16; r <= 30; ++r)
        t.setCellText(2, r, QStringLiteral("数据证明无误，签章处第%1行").arg(r));
    t.setCellText(9, 34, QStringLiteral("（公司盖章）"));
    t.setCellText(9, 36, QStringLiteral("{事务所名称}"));
    t.addCellSpan(9, 36, 4, 1);
    t.setCellText(9, 37, QStringLiteral("{事务所地址} 电话 {事务所电话}"));
    t.addCellSpan(9, 37, 4, 2);
    t.setFontItalic({9, 34, 12, 38}, true);
    return t;
}

// 10,000 merged letters below the hidden template: each a copy of the
// template with its own values, a page break before every letter after the first.
const Sheet &letters()
{
    // The static is built once, on the first call; main calls it before any timing starts.
    // Template, number, addressee, six paragraphs, eight table cells and two signature spans make
    // 19 spans per letter.
    static const Sheet sheet = [] {
        const Sheet t = letterTemplate();
        Sheet s = t;
        // The rows must exist before copyRowRange writes into them. Letter i then occupies rows
        // (i+1)·48+1 to (i+2)·48, so letter 0 starts at 49 and letter 1 at 97.
        s.setRowCount(Rows * (Letters + 1));
        // The spans are read from the template t, not from s, so the ones added inside the loop
        // are never copied again.
        const auto spans = t.spansInRows(1, Rows);
        for (int i = 0; i < Letters; ++i) {
            const int first = (i + 1) * Rows + 1;
            s.copyRowRange(1, Rows, first);
            for (const SheetSpan &sp : spans)
                s.addCellSpan(sp.col, first + sp.row - 1, sp.cols, sp.rows);
            // Letter 0 starts right below the hidden template and gets no break, which leaves
            // 9,999 breaks.
            if (i > 0)
                s.setRowPageBreak(first, true);
            // The offsets match template rows: first+1 is row 2 (number), first+3 is row 4
            // (addressee) and first+12 is row 13 (values).
            s.setCellText(10, first + 1, QStringLiteral("编号：%1").arg(NumberFormat::format(i + 1, "0000")));
            s.setCellText(2, first + 3, QStringLiteral("客户%1有限公司：").arg(i + 1));
            s.setCellText(2, first + 12, QStringLiteral("2023-12-31"));
            // For example, i = 1 writes 2001 here.
            s.setCellText(5, first + 12, NumberFormat::plain(1000.5 * (i + 1)));
            s.setCellText(8, first + 12, QStringLiteral("%1").arg(NumberFormat::format(12.25 * i, "#,##0.00")));
            // Only every third letter (i = 0, 3, 6, …) is marked as settled; the others get an
            // empty cell.
            s.setCellText(11, first + 12, i % 3 ? QString() : QStringLiteral("已结清"));
        }
        // The template is hidden only after the loop. The copies above were made before this flag
        // was set.
        for (int r = 1; r <= Rows; ++r)
            s.setRowHidden(r, true);
        return s;
    }();
    return sheet;
}

// The same workbook as plain data, ready for libxlsxwriter.
struct PlainCell
{
    // The column is zero-based, as libxlsxwriter counts it.
    lxw_col_t col;
    // This is an index into the sheet's styles, resolved to an lxw_format on first use.
    quint32 style;
    // When set, value is written as a number; otherwise text is written, and it may be empty for a
    // style-only cell.
    bool number;
    double value;
    std::string text;
};
struct PlainRow
{
    // The height is in points, from the sheet's twentieths: a sheet height of 600 becomes 30.0.
    double height; // < 0: default
    bool hidden;
    std::vector<PlainCell> cells;
};
struct PlainMerge
{
    lxw_row_t firstRow;
    lxw_col_t firstCol;
    lxw_row_t lastRow;
    lxw_col_t lastCol;
};
struct PlainWorkbook
{
    std::vector<PlainRow> rows;                  // zero-based sheet rows
    // Sorting by last row lets the writer walk rows and merges together in one forward pass,
    // issuing each merge at its last row.
    std::vector<PlainMerge> merges;              // in order of their last row
    // Each part is an inclusive range of 1-based sheet rows written to one worksheet.
    std::vector<ExcelExporter::WorksheetRows> parts;
    std::vector<quint32> columnStyles;
    std::vector<double> columnWidths;
    // These are the 1-based sheet rows that carry a page break.
    std::vector<int> breaks;
};

const PlainWorkbook &plain()
{
    static const PlainWorkbook book = [] {
        const Sheet &s = letters();
        PlainWorkbook b;
        b.rows.resize(size_t(s.rowCount()));
        for (int c = 1; c <= Cols; ++c) {
            b.columnStyles.push_back(s.columnStyleIndex(c));
            b.columnWidths.push_back(ExcelExporter::columnWidthCharacters(s.columnWidth(c)));
        }
        for (int r = 1; r <= s.rowCount(); ++r) {
            PlainRow &row = b.rows[size_t(r - 1)];
            // Unset heights and heights equal to Sheet::DefaultRowHeight both become -1, so the
            // direct writer leaves those rows at the default unless they are hidden.
            row.height = s.isRowHeightSet(r) && s.rowHeight(r) != Sheet::DefaultRowHeight ? s.rowHeight(r) / 20.0 : -1;
            row.hidden = s.isRowHidden(r);
            for (int c = 1; c <= Cols; ++c) {
                const quint32 style = s.cellStyleIndex(c, r);
                const QString text = s.cellText(c, r);
                // An empty cell styled like its column looks the same as the column default, so it
                // is left out.
                if (text.isEmpty() && style == s.columnStyleIndex(c))
                    continue;
                PlainCell cell{lxw_col_t(c - 1), style, false, 0, {}};
                // A Number cell without a value falls through and is written as its text.
                if (s.cellType(c, r) == CellType::Number && s.cellValue(c, r)) {
                    cell.number = true;
                    cell.value = *s.cellValue(c, r);
                } else {
                    cell.text = text.toStdString();
                }
                row.cells.push_back(std::move(cell));
            }
        }
        for (const SheetSpan &sp : s.spans())
            b.merges.push_back({lxw_row_t(sp.row - 1), lxw_col_t(sp.col - 1), lxw_row_t(sp.lastRow() - 1),
                                lxw_col_t(sp.lastCol() - 1)});
        // The stable sort keeps spans that share a last row in the order spans() gives them.
        std::stable_sort(b.merges.begin(), b.merges.end(),
                         [](const PlainMerge &x, const PlainMerge &y) { return x.lastRow < y.lastRow; });
        b.parts = ExcelExporter::worksheetRows(s, s.rowCount(), 0);
        b.breaks = s.pageBreakRows();
        return b;
    }();
    return book;
}

lxw_format *makeFormat(lxw_workbook *wb, const SheetStyle &st)
{
    lxw_format *f = workbook_add_format(wb);
    format_set_font_name(f, st.fontName.toUtf8().constData());
    format_set_font_size(f, st.fontSize);
    if (st.bold)
        format_set_bold(f);
    if (st.italic)
        format_set_italic(f);
    // Any alignment other than Center or Right becomes left.
    format_set_align(f, st.hAlign == HAlign::Center  ? LXW_ALIGN_CENTER
                        : st.hAlign == HAlign::Right ? LXW_ALIGN_RIGHT
                                                     : LXW_ALIGN_LEFT);
    // libxlsxwriter keeps horizontal and vertical alignment separately, so this call does not undo
    // the one above.
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (st.wordWrap)
        format_set_text_wrap(f);
    // Every set border is written as thin, whatever its own style.
    if (st.borders[BorderLeft].isSet())
        format_set_left(f, LXW_BORDER_THIN);
    if (st.borders[BorderRight].isSet())
        format_set_right(f, LXW_BORDER_THIN);
    if (st.borders[BorderTop].isSet())
        format_set_top(f, LXW_BORDER_THIN);
    if (st.borders[BorderBottom].isSet())
        format_set_bottom(f, LXW_BORDER_THIN);
    // Only Number-typed styles get a number format.
    if (st.type == CellType::Number)
        format_set_num_format(f, st.numberFormat.toUtf8().constData());
    return f;
}

// How often each pattern occurs in a stream of chunks (also across chunk ends).
class PatternCounter
{
public:
    // m_keep is one byte less than the longest pattern. That is the most of a match that can lie
    // before a chunk end.
    explicit PatternCounter(std::vector<std::string> patterns)
        : m_patterns(std::move(patterns)), m_counts(m_patterns.size(), 0)
    {
        for (const std::string &p : m_patterns)
            m_keep = std::max(m_keep, p.size() - 1);
    }
    void feed(const char *data, size_t size)
    {
        const size_t carried = m_tail.size();
        m_tail.append(data, size);
        for (size_t i = 0; i < m_patterns.size(); ++i) {
            const std::string &p = m_patterns[i];
            // Only matches that end in the new data: those in the carried tail alone were counted.
            size_t from = carried >= p.size() - 1 ? carried - (p.size() - 1) : 0;
            // Searching again from at+1 also counts overlapping matches.
            for (size_t at = m_tail.find(p, from); at != std::string::npos; at = m_tail.find(p, at + 1))
                ++m_counts[i];
        }
        // Only the last m_keep bytes are carried into the next feed.
        m_tail.erase(0, m_tail.size() > m_keep ? m_tail.size() - m_keep : 0);
    }
    void endOfStream() { m_tail.clear(); }
    long long count(size_t i) const { return m_counts[i]; }

private:
    std::vector<std::string> m_patterns;
    std::vector<long long> m_counts;
    std::string m_tail;
    size_t m_keep = 0;
};

// Every letter's addressee, as the letters sheet writes it.
constexpr const char AddresseeEnd[] = "有限公司：";

// What a written workbook holds, counted in its unpacked XML.
struct WorkbookCounts
{
    int worksheets = 0;
    long long rows = 0, merges = 0, breaks = 0, addressees = 0;
    bool read = false;
};

WorkbookCounts countWorkbook(const QString &path)
{
    WorkbookCounts c;
    // If the archive cannot be opened, the result keeps read == false, and expectWorkbook's first
    // check fails.
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return c;
    bool ok = true;
    std::vector<char> buffer(1 << 16);
    for (int rc = unzGoToFirstFile(zip); ok && rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        // The last byte stays zero, so the name is always terminated.
        char name[512] = {};
        unz_file_info64 info{};
        ok = unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) == UNZ_OK
             && unzOpenCurrentFile(zip) == UNZ_OK;
        if (!ok)
            break;
        // rfind at position 0 tests whether the entry name starts with the prefix.
        const bool worksheet = std::string(name).rfind("xl/worksheets/sheet", 0) == 0;
        c.worksheets += worksheet;
        PatternCounter counter({"<row ", "<mergeCell ", "<brk ", AddresseeEnd});
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0)
            counter.feed(buffer.data(), size_t(n));
        // unzReadCurrentFile returns 0 at the end of an entry and a negative value on a read
        // error, so a negative value stops the loop and marks the workbook unread.
        ok = n == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
        if (worksheet) {
            c.rows += counter.count(0);
            c.merges += counter.count(1);
            c.breaks += counter.count(2);
        }
        // Addressees are counted in every entry, since the text may lie inline in a worksheet or
        // in xl/sharedStrings.xml, depending on the writer.
        c.addressees += counter.count(3);
    }
    unzClose(zip);
    c.read = ok;
    return c;
}

// The page breaks a workbook of the letters must have: every break of the
// sheet except where a worksheet begins (a new worksheet starts a page anyway).
long long breaksToWrite()
{
    long long n = 0;
    for (int r : letters().pageBreakRows())
        for (const ExcelExporter::WorksheetRows &part : plain().parts)
            n += r > part.first && r <= part.last;
    return n;
}

// A workbook of the letters: as many worksheets as the rows are spread
// over, every merged range and page break, and every letter's addressee.
void expectWorkbook(benchmark::State &state, const QString &path, long long expectedRows)
{
    const Sheet &sheet = letters();
    const WorkbookCounts c = countWorkbook(path);
    // The checks are chained, so each runs only if the ones before it passed.
    expect(state, "workbook unpacked", c.read, true)
        && expect(state, "worksheets in the workbook", size_t(c.worksheets), plain().parts.size())
        && expect(state, "rows in the workbook", c.rows, expectedRows)
        && expect(state, "merged ranges in the workbook", c.merges, (long long)sheet.spans().size())
        && expect(state, "page breaks in the workbook", c.breaks, breaksToWrite())
        && expect(state, "addressees in the workbook", c.addressees, (long long)Letters);
}

// The rows a workbook of the letters must have: those with a cell, a height
// or hidden (as the direct writer writes them).
long long rowsToWrite()
{
    long long n = 0;
    for (const PlainRow &row : plain().rows)
        n += !row.cells.empty() || row.height >= 0 || row.hidden;
    return n;
}

// A text or HTML file of the letters: every letter's addressee once.
void expectAddressees(benchmark::State &state, const char *what, const QString &path)
{
    QFile f(path);
    if (!expect(state, what, f.open(QIODevice::ReadOnly), true))
        return;
    PatternCounter counter({AddresseeEnd});
    // Reading stops at the first empty chunk, which comes at end of file or on a read error.
    for (QByteArray chunk = f.read(1 << 20); !chunk.isEmpty(); chunk = f.read(1 << 20))
        counter.feed(chunk.constData(), size_t(chunk.size()));
    expect(state, what, counter.count(0), (long long)Letters);
}

void BM_ExportXlsx(benchmark::State &state)
{
    const Sheet &sheet = letters();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letters.xlsx"));
    ExcelExporter exporter;
    // Each iteration overwrites the same file. Only the file left by the last iteration is
    // checked.
    for (auto _ : state) {
        if (!expectOk(state, "every export succeeded", exporter.write(sheet, path)))
            return;
    }
    // The counters and checks are skipped if an export failed.
    state.counters["rows"] = sheet.rowCount();
    state.counters["MB"] = double(fileSize(path)) / (1 << 20);
    expectWorkbook(state, path, rowsToWrite());
}

void BM_LibxlsxwriterDirect(benchmark::State &state)
{
    const Sheet &sheet = letters();
    const PlainWorkbook &b = plain();
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("direct.xlsx")));
    for (auto _ : state) {
        lxw_workbook_options options{};
        // In constant-memory mode, libxlsxwriter needs each worksheet's rows written in increasing
        // order. The loop below writes them that way.
        options.constant_memory = LXW_TRUE;
        lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
        // Formats belong to one workbook, so they are made afresh for every workbook, lazily, per
        // style index.
        std::vector<lxw_format *> formats(size_t(sheet.styleCount()), nullptr);
        const auto format = [&](quint32 i) {
            if (!formats[i])
                formats[i] = makeFormat(wb, sheet.style(i));
            return formats[i];
        };
        // These lists stay alive until workbook_close, after the worksheets have been set up with
        // them.
        std::vector<std::vector<lxw_row_t>> breaks(b.parts.size());
        // The iterator is not reset between parts; the merges are sorted by last row and the parts
        // come in row order.
        auto merge = b.merges.cbegin();
        for (size_t p = 0; p < b.parts.size(); ++p) {
            const auto &part = b.parts[p];
            const std::string name = "Sheet" + std::to_string(p + 1);
            lxw_worksheet *ws = workbook_add_worksheet(wb, name.c_str());
            for (size_t c = 0; c < b.columnWidths.size(); ++c)
                worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), b.columnWidths[c], format(b.columnStyles[c]));
            worksheet_set_paper(ws, 9);
            for (int r : b.breaks)
                if (r > part.first && r <= part.last)
                    breaks[p].push_back(lxw_row_t(r - part.first));
            // The list handed to libxlsxwriter ends at its first 0.
            breaks[p].push_back(0);
            worksheet_set_h_pagebreaks(ws, breaks[p].data());
            // This maps sheet rows to worksheet rows. For example, with part.first = 1, sheet row
            // 97 becomes row 96.
            const lxw_row_t base = lxw_row_t(part.first - 1);
            for (int r = part.first; r <= part.last; ++r) {
                const lxw_row_t xr = lxw_row_t(r - 1) - base;
                // Each merge is issued when its last row is reached, before that row's cells are
                // written.
                for (; merge != b.merges.cend() && merge->lastRow == lxw_row_t(r - 1); ++merge)
                    worksheet_merge_range(ws, merge->firstRow - base, merge->firstCol, xr, merge->lastCol, "",
                                          nullptr);
                const PlainRow &row = b.rows[size_t(r - 1)];
                if (row.height >= 0 || row.hidden) {
                    lxw_row_col_options o{};
                    o.hidden = row.hidden;
                    // A hidden row without its own height gets 15.0 points, libxlsxwriter's
                    // default.
                    worksheet_set_row_opt(ws, xr, row.height >= 0 ? row.height : 15.0, nullptr, &o);
                }
                for (const PlainCell &cell : row.cells) {
                    if (cell.number)
                        worksheet_write_number(ws, xr, cell.col, cell.value, format(cell.style));
                    else if (cell.text.empty())
                        worksheet_write_blank(ws, xr, cell.col, format(cell.style));
                    else
                        worksheet_write_string(ws, xr, cell.col, cell.text.c_str(), format(cell.style));
                }
            }
        }
        // workbook_close writes the file and frees the workbook and its formats.
        if (!expect(state, "every workbook closed", workbook_close(wb) == LXW_NO_ERROR, true))
            return;
    }
    state.counters["rows"] = sheet.rowCount();
    state.counters["MB"] = double(fileSize(QFile::decodeName(path))) / (1 << 20);
    expectWorkbook(state, QFile::decodeName(path), rowsToWrite());
}

void BM_ExportHtml(benchmark::State &state)
{
    const Sheet &sheet = letters();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letters.html"));
    HtmlExporter exporter;
    for (auto _ : state) {
        if (!expectOk(state, "every export succeeded", exporter.write(sheet, path)))
            return;
    }
    state.counters["MB"] = double(fileSize(path)) / (1 << 20);
    expectAddressees(state, "addressees in the HTML file", path);
}

void BM_ExportText(benchmark::State &state)
{
    const Sheet &sheet = letters();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letters.txt"));
    TextExporter exporter;
    for (auto _ : state) {
        if (!expectOk(state, "every export succeeded", exporter.write(sheet, path)))
            return;
    }
    state.counters["MB"] = double(fileSize(path)) / (1 << 20);
    expectAddressees(state, "addressees in the text file", path);
}

} // namespace

BENCHMARK(BM_LibxlsxwriterDirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
// HTML and text each run once, because every run writes the whole sheet.
BENCHMARK(BM_ExportHtml)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // The application object exists before any Qt work, including the sheet built in letters().
    QCoreApplication app(argc, argv);
    letters(); // prepared once, outside the timings
    plain();
    benchmark::Initialize(&argc, argv);
    BenchSupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.time("BM_ExportXlsx").first;
    const double direct = reporter.time("BM_LibxlsxwriterDirect").first;
    // The ratio is our time over the direct time, so a value above 1 means the exporter was
    // slower. It prints 0 when the direct time is missing.
    std::printf("export of 10,000 letters (480,000 rows): .xlsx %.0f ms, libxlsxwriter directly %.0f ms (ratio %.2f); "
                "HTML %.0f ms; text %.0f ms\n",
                ours, direct, direct > 0 ? ours / direct : 0.0, reporter.time("BM_ExportHtml").first,
                reporter.time("BM_ExportText").first);
    return BenchSupport::finish(reporter);
}
