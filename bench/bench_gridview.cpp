// The grid view on a generated letter sheet: 10,000 letters of a 48-row,
// 12-column template (480,000 rows, 540,000 spans, borders, fonts, row
// heights, the template rows hidden), as the letter windows show it.
//   BM_ResetWithSpans   the view told about the whole sheet once: model reset,
//                       row heights, hidden rows, every span in row order
//   BM_ScrollRepaint    jump to another place and repaint the viewport
//                       (argument: letters; 20 letters is the baseline)
//   BM_EditOneCell      a user's entry in a cell of the big sheet, repainted
// Peak memory (VmHWM) is reported as a counter.
//
// Each result is checked on the view: after the reset every row, every span
// and the hidden template rows are in the table view; every scroll landed
// where it was sent and every repaint reached the viewport as a paint event;
// every entry was taken and the sheet holds the last one.

#include "base/AppIdentity.h"
#include "BenchSupport.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace BenchSupport;

constexpr int TemplateRows = 48;
constexpr int Columns = 12;

// A letter template with a title, paragraphs in spans, a bordered table and
// a signature block: 54 spans.
void buildTemplate(Sheet &s)
{
    s.setCellText(2, 2, QStringLiteral("银行询证函"));
    s.setFontSize({2, 2}, 16);
    s.setFontBold({2, 2}, true);
    s.setHAlign({2, 2}, HAlign::Center);
    s.addCellSpan(2, 2, 10, 1);
    s.setRowHeight(2, 600);
    for (int r = 4; r <= 10; ++r) {
        s.setCellText(2, r, QStringLiteral("本公司聘请的{事务所}正在对本公司{年度}财务报表进行审计，第%1段。").arg(r));
        s.setWordWrap({2, r}, true);
        s.addCellSpan(2, r, 10, 1);
        s.setRowHeight(r, 450);
    }
    s.setCellBorder(SheetRange(2, 12, 11, 40), BorderMask::All);
    for (int r = 12; r <= 40; ++r) {
        s.addCellSpan(2, r, 2, 1);
        s.setCellText(2, r, QStringLiteral("{银行名称}"));
        s.setCellText(4, r, QStringLiteral("{帐号}"));
        s.setCellText(6, r, QStringLiteral("12345.67"));
        s.setCellType({6, r}, CellType::Number);
    }
    for (int r = 42; r <= 47; ++r) {
        s.addCellSpan(7, r, 5, 1);
        s.setCellText(7, r, QStringLiteral("（盖章）"));
    }
    for (int r = 1; r <= 48 && int(s.spans().size()) < 54; ++r) {
        if (!s.cellSpan(1, r).inSpan())
            s.addCellSpan(1, r, 1, 2), ++r;
    }
}

// The template at rows 1..48 (hidden, as during a run) and `letters` copies below.
std::unique_ptr<Sheet> generatedSheet(int letters)
{
    auto s = std::make_unique<Sheet>(Columns, TemplateRows);
    buildTemplate(*s);
    const std::vector<SheetSpan> spans = s->spansInRows(1, TemplateRows);
    s->setRowCount(TemplateRows * (letters + 1));
    for (int k = 1; k <= letters; ++k) {
        const int dest = 1 + TemplateRows * k;
        s->copyRowRange(1, TemplateRows, dest);
        for (const SheetSpan &span : spans)
            s->addCellSpan(span.col, span.row + TemplateRows * k, span.cols, span.rows);
        s->setRowPageBreak(dest, true);
    }
    for (int r = 1; r <= TemplateRows; ++r)
        s->setRowHidden(r, true);
    return s;
}

struct Shown
{
    std::unique_ptr<Sheet> sheet;
    std::unique_ptr<GridView> view;
};

// Views stay between benchmarks; they go before the application does.
std::map<int, Shown> &views()
{
    static std::map<int, Shown> cache;
    return cache;
}

Shown &shown(int letters)
{
    Shown &entry = views()[letters];
    if (!entry.view) {
        entry.sheet = generatedSheet(letters);
        entry.view = std::make_unique<GridView>(entry.sheet.get());
        entry.view->resize(1200, 800);
        entry.view->show();
        QCoreApplication::processEvents();
    }
    return entry;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override { m_widget->removeEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }

private:
    QWidget *m_widget;
};

void BM_ResetWithSpans(benchmark::State &state)
{
    Shown &s = shown(int(state.range(0)));
    for (auto _ : state) {
        s.view->refresh();
        benchmark::DoNotOptimize(s.view->tableView()->rowSpan(TemplateRows, 1));
    }
    // What the view now shows: every row, every span, the template rows hidden.
    const QTableView *table = s.view->tableView();
    int spans = 0, hiddenTemplate = 0, hiddenCopies = 0;
    for (const SheetSpan &sp : s.sheet->spans())
        spans += table->rowSpan(sp.row - 1, sp.col - 1) == sp.rows && table->columnSpan(sp.row - 1, sp.col - 1) == sp.cols;
    for (int r = 1; r <= s.sheet->rowCount(); ++r)
        (r <= TemplateRows ? hiddenTemplate : hiddenCopies) += table->isRowHidden(r - 1);
    expect(state, "rows in the view", table->model()->rowCount(), s.sheet->rowCount())
        && expect(state, "spans in the view", spans, int(s.sheet->spans().size()))
        && expect(state, "hidden template rows in the view", hiddenTemplate, TemplateRows)
        && expect(state, "hidden rows of the copies in the view", hiddenCopies, 0);
    state.counters["rows"] = s.sheet->rowCount();
    state.counters["spans"] = double(s.sheet->spans().size());
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ResetWithSpans)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollRepaint(benchmark::State &state)
{
    Shown &s = shown(int(state.range(0)));
    QScrollBar *bar = s.view->tableView()->verticalScrollBar();
    const int max = bar->maximum();
    int step = 0, landed = 0;
    PaintCounter counter(s.view->tableView()->viewport());
    for (auto _ : state) {
        // Jump through the sheet in uneven strides, then paint what shows.
        step = (step + 7919) % 1000;
        const int value = int(qint64(max) * step / 1000);
        bar->setValue(value);
        s.view->tableView()->viewport()->repaint();
        landed += bar->value() == value;
    }
    expect(state, "scrolls that landed where sent", landed, int(state.iterations()))
        && expect(state, "repaints of the viewport", counter.paints, int(state.iterations()));
    state.counters["rows"] = s.sheet->rowCount();
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ScrollRepaint)->Arg(20)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_EditOneCell(benchmark::State &state)
{
    Shown &s = shown(int(state.range(0)));
    const int row = s.sheet->rowCount() / 2;
    s.view->scrollToCell(6, row);
    int n = 0, taken = 0;
    PaintCounter counter(s.view->tableView()->viewport());
    for (auto _ : state) {
        taken += s.view->enterText(6, row, QString::number(++n));
        s.view->tableView()->viewport()->repaint();
    }
    expect(state, "entries taken", taken, n) && expect(state, "repaints of the viewport", counter.paints, n)
        && expect(state, "the cell's text after the last entry", s.sheet->cellText(6, row).toStdString(),
                  QString::number(n).toStdString());
}
BENCHMARK(BM_EditOneCell)->Arg(20)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppIdentity::apply();
    AppIdentity::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("grid view of 10,000 letters (480,000 rows): reset with every span %.0f ms; scroll and repaint %.1f ms "
                "(20 letters: %.1f ms); one entry %.1f ms (20 letters: %.1f ms); peak memory %.0f MB\n",
                reporter.time("BM_ResetWithSpans/10000").first, reporter.time("BM_ScrollRepaint/10000").first,
                reporter.time("BM_ScrollRepaint/20").first, reporter.time("BM_EditOneCell/10000").first,
                reporter.time("BM_EditOneCell/20").first, peakMegabytes());
    views().clear();
    return finish(reporter);
}
