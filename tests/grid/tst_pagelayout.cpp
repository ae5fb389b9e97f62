#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "TestSupport.h"

using Ints = QList<int>;

namespace {

// A4 portrait in twips (595.28 x 841.89 points).
constexpr int A4Width = 11906;
constexpr int A4Height = 16838;

struct Setup
{
    int rows = 10;
    int cols = 5;
    int rowHeight = 300;
    int colWidth = 1200;
    int margin = 720;
    bool landscape = false;
    bool headers = false;
    bool usedOnly = true;
    int lastTextRow = -1; // -1: every row has a text in column 1
    Ints breaks;
    Ints hiddenRows;
    Ints hiddenCols;
    int tallRow = 0; // this row is 20,000 twips high
    bool lastColumnText = true; // the last column holds a text in row 1
};
} // namespace
Q_DECLARE_METATYPE(Setup)

namespace {

Sheet makeSheet(const Setup &s)
{
    Sheet sheet(s.cols, s.rows);
    sheet.setDefaultRowHeight(s.rowHeight);
    sheet.setDefaultColumnWidth(s.colWidth);
    const int lastText = s.lastTextRow < 0 ? s.rows : s.lastTextRow;
    for (int r = 1; r <= lastText; ++r)
        sheet.setCellText(1, r, QStringLiteral("行%1").arg(r));
    if (s.lastColumnText)
        sheet.setCellText(s.cols, 1, QStringLiteral("末列"));
    for (int r : s.breaks)
        sheet.setRowPageBreak(r, true);
    for (int r : s.hiddenRows)
        sheet.setRowHidden(r, true);
    for (int c : s.hiddenCols)
        sheet.setColumnHidden(c, true);
    if (s.tallRow > 0)
        sheet.setRowHeight(s.tallRow, 20000);
    SheetPrintSettings p = sheet.printSettings();
    p.marginLeft = p.marginRight = p.marginTop = p.marginBottom = s.margin;
    p.orientation = s.landscape ? PrintOrientation::Landscape : PrintOrientation::Portrait;
    p.printColHeaders = p.printRowHeaders = s.headers;
    p.printUsedAreaOnly = s.usedOnly;
    sheet.setPrintSettings(p);
    return sheet;
}

Ints toInts(const std::vector<int> &v)
{
    return Ints(v.begin(), v.end());
}

Ints bandsFirst(const std::vector<PageLayout::Band> &bands)
{
    Ints out;
    for (const PageLayout::Band &b : bands)
        out << b.first;
    return out;
}

Ints bandsLast(const std::vector<PageLayout::Band> &bands)
{
    Ints out;
    for (const PageLayout::Band &b : bands)
        out << b.last;
    return out;
}

// The envelope sheet after the block copy: T hidden template rows, then n
// envelopes of T rows each and one empty row.
Sheet envelopeSheet(int templateRows, int envelopes, int rowHeight)
{
    const int rows = templateRows * (envelopes + 1) + 1;
    Sheet s(4, rows);
    s.setDefaultRowHeight(rowHeight);
    for (int r = 1; r < rows; ++r)
        s.setCellText(1, r, QStringLiteral("信封%1").arg((r - 1) / templateRows));
    for (int r = 1; r <= templateRows; ++r)
        s.setRowHidden(r, true);
    // The letter windows print the whole sheet.
    SheetPrintSettings p = s.printSettings();
    p.printColHeaders = p.printRowHeaders = false;
    p.printUsedAreaOnly = false;
    s.setPrintSettings(p);
    return s;
}

// Steps 10a to 10c of the envelope run with the layout's page-break reads.
int envelopePageRows(const PageLayout &layout, int templateRows)
{
    const int x1 = layout.nextPageBreakRow(0);
    const int x2 = layout.nextPageBreakRow(x1);
    int p = x2 - x1;
    if (p < 0) {
        const int x3 = layout.nextPageBreakRow(0);
        p = x3 - templateRows;
    }
    return p > 0 ? (p / templateRows) * templateRows : 0;
}

} // namespace

class TestPageLayout : public QObject
{
    Q_OBJECT
private slots:
    void pages_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("pages");
        QTest::addColumn<Ints>("rowStarts");
        QTest::addColumn<Ints>("rowEnds");
        QTest::addColumn<Ints>("columnStarts");

        // 15,398 twips of room at 720 margins: 51 rows of 300.
        Setup s;
        QTest::newRow("one page") << s << 1 << Ints{1} << Ints{10} << Ints{1};

        s = Setup();
        s.rows = 120;
        QTest::newRow("full pages") << s << 3 << Ints{1, 52, 103} << Ints{51, 102, 120} << Ints{1};

        s.headers = true; // the header row takes 300 of the room: 50 rows
        QTest::newRow("column headers take room") << s << 3 << Ints{1, 51, 101} << Ints{50, 100, 120} << Ints{1};

        s = Setup();
        s.rows = 120;
        s.margin = 432; // 15,974 twips: 53 rows
        QTest::newRow("narrow margins") << s << 3 << Ints{1, 54, 107} << Ints{53, 106, 120} << Ints{1};

        s = Setup();
        s.rows = 120;
        s.landscape = true; // 10,466 twips: 34 rows
        QTest::newRow("landscape") << s << 4 << Ints{1, 35, 69, 103} << Ints{34, 68, 102, 120} << Ints{1};

        s = Setup();
        s.rows = 30;
        s.breaks = {11, 21};
        QTest::newRow("manual breaks") << s << 3 << Ints{1, 11, 21} << Ints{10, 20, 30} << Ints{1};

        s.breaks = {1, 11};
        QTest::newRow("break before the first row is no empty page") << s << 2 << Ints{1, 11} << Ints{10, 30}
                                                                         << Ints{1};

        s = Setup();
        s.rows = 30;
        s.hiddenRows = {10, 11};
        s.breaks = {11};
        QTest::newRow("break on a hidden row moves to the next row") << s << 2 << Ints{1, 12} << Ints{11, 30}
                                                                        << Ints{1};

        s = Setup();
        s.rows = 70;
        s.hiddenRows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("hidden rows take no room") << s << 2 << Ints{11, 62} << Ints{61, 70} << Ints{1};

        s = Setup();
        s.rows = 200;
        s.lastTextRow = 60;
        QTest::newRow("used area only") << s << 2 << Ints{1, 52} << Ints{51, 60} << Ints{1};
        s.usedOnly = false;
        s.lastTextRow = 160;
        QTest::newRow("whole sheet") << s << 4 << Ints{1, 52, 103, 154} << Ints{51, 102, 153, 200} << Ints{1};
        s.lastTextRow = 60;
        QTest::newRow("whole sheet without empty pages at the end") << s << 2 << Ints{1, 52} << Ints{51, 102}
                                                                       << Ints{1};
        s.lastTextRow = 0; // no text anywhere but the last column's "末列" in row 1
        s.rows = 30;
        s.cols = 9; // column 9 only holds 末列
        QTest::newRow("whole sheet, used columns") << s << 2 << Ints{1} << Ints{30} << Ints{1, 9};

        s = Setup();
        s.rows = 20;
        s.tallRow = 5;
        QTest::newRow("a row taller than the page stands alone") << s << 3 << Ints{1, 5, 6} << Ints{4, 5, 20}
                                                                     << Ints{1};

        // 10,466 twips wide: 8 columns of 1,200.
        s = Setup();
        s.rows = 60;
        s.cols = 12;
        QTest::newRow("columns split, down then over") << s << 4 << Ints{1, 52} << Ints{51, 60} << Ints{1, 9};
        s.hiddenCols = {2, 3, 4, 5};
        QTest::newRow("hidden columns take no room") << s << 2 << Ints{1, 52} << Ints{51, 60} << Ints{1};
        s.hiddenCols = {};
        s.colWidth = 1300; // eight fit into 10,466 ...
        QTest::newRow("eight wide columns fit") << s << 4 << Ints{1, 52} << Ints{51, 60} << Ints{1, 9};
        s.headers = true; // ... but only seven beside 600 twips of row headers
        QTest::newRow("row headers take width") << s << 4 << Ints{1, 51} << Ints{50, 60} << Ints{1, 8};

        s = Setup();
        s.rows = 10;
        s.cols = 9;
        s.usedOnly = false;
        s.lastColumnText = false; // column 9 stays empty: no page of its own
        QTest::newRow("whole sheet without an empty column page") << s << 1 << Ints{1} << Ints{10} << Ints{1};

        s = Setup();
        s.rows = 0;
        QTest::newRow("no rows") << s << 0 << Ints{} << Ints{} << Ints{};

        s = Setup();
        s.rows = 5;
        s.hiddenRows = {1, 2, 3, 4, 5};
        QTest::newRow("every row hidden") << s << 0 << Ints{} << Ints{} << Ints{};
    }

    void pages()
    {
        QFETCH(Setup, setup);
        QFETCH(int, pages);
        QFETCH(Ints, rowStarts);
        QFETCH(Ints, rowEnds);
        QFETCH(Ints, columnStarts);

        const Sheet sheet = makeSheet(setup);
        const PageLayout layout(sheet);
        QCOMPARE(layout.pageCount(), pages);
        QCOMPARE(bandsFirst(layout.rowBands()), rowStarts);
        QCOMPARE(bandsLast(layout.rowBands()), rowEnds);
        QCOMPARE(bandsFirst(layout.columnBands()), columnStarts);
        QCOMPARE(toInts(layout.pageStartRows()), rowStarts);
        if (pages > 0) {
            // Pages run down the rows first: page 2 is the second row band when there is one.
            const PageLayout::Page second = layout.page(std::min(1, pages - 1));
            QCOMPARE(second.firstRow, rowStarts.value(rowStarts.size() > 1 ? 1 : 0));
            const PageLayout::Page last = layout.page(pages - 1);
            QCOMPARE(last.firstColumn, columnStarts.constLast());
            QCOMPARE(last.lastRow, rowEnds.constLast());
        }
    }

    void paperGeometry_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QRect>("printable");

        QTest::newRow("portrait") << false << 432 << QRect(432, 432, A4Width - 864, A4Height - 864);
        QTest::newRow("landscape") << true << 720 << QRect(720, 720, A4Height - 1440, A4Width - 1440);
        // 9.99 inches each way leave no room: the margins shrink to leave half an inch.
        QTest::newRow("huge margins") << false << 14386 << QRect(5593, 8059, 720, 720);
        QTest::newRow("negative margins count as none") << false << -500 << QRect(0, 0, A4Width, A4Height);
    }

    void paperGeometry()
    {
        QFETCH(bool, landscape);
        QFETCH(int, margin);
        QFETCH(QRect, printable);
        Setup s;
        s.landscape = landscape;
        s.margin = margin;
        const PageLayout layout(makeSheet(s));
        QCOMPARE(layout.paperSize(), landscape ? QSize(A4Height, A4Width) : QSize(A4Width, A4Height));
        QCOMPARE(layout.printableRect(), printable);
        QVERIFY(layout.pageCount() >= 1);
    }

    void otherPaper()
    {
        Setup s;
        s.rows = 120;
        const Sheet sheet = makeSheet(s);
        // US Letter is 11 inches high: 15,840 - 1,440 = 14,400 twips = 48 rows.
        const PageLayout layout(sheet, QPageSize(QPageSize::Letter));
        QCOMPARE(layout.paperSize(), QSize(12240, 15840));
        QCOMPARE(bandsFirst(layout.rowBands()), (Ints{1, 49, 97}));
    }

    void usedAreaTakesWholeSpansAndFormats()
    {
        Sheet s(10, 100);
        SheetPrintSettings p = s.printSettings();
        p.printColHeaders = p.printRowHeaders = false;
        s.setPrintSettings(p);
        s.setCellText(2, 3, QStringLiteral("致："));
        s.addCellSpan(2, 3, 4, 2); // reaches column 5 and row 4
        s.setCellBorder(SheetRange(1, 6, 3, 6), BorderMask::Bottom);
        const PageLayout layout(s);
        QCOMPARE(layout.printedRows().last, 6);
        QCOMPARE(layout.printedColumns().last, 5);
    }

    void breakRowsForTheEnvelopePass_data()
    {
        QTest::addColumn<int>("templateRows");
        QTest::addColumn<int>("envelopes");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<Ints>("pageStarts");
        QTest::addColumn<int>("pageLength");
        QTest::addColumn<int>("envelopeRows");
        QTest::addColumn<Ints>("breaks");

        // 302-twip rows: 50 to a page, five envelopes of ten rows.
        QTest::newRow("T=10, twelve envelopes, five to a page")
            << 10 << 12 << 302 << Ints{11, 61, 111} << 50 << 50 << Ints{61, 111};
        QTest::newRow("T=10, eight envelopes, two pages (third read)")
            << 10 << 8 << 302 << Ints{11, 61} << 50 << 50 << Ints{61};
        // 12-row envelopes: 50 rows hold four whole envelopes (48 rows).
        QTest::newRow("T=12, page rounded down to whole envelopes")
            << 12 << 10 << 302 << Ints{13, 63, 113} << 50 << 48 << Ints{61, 109};
        QTest::newRow("one page: no break")
            << 10 << 3 << 302 << Ints{11} << 0 << 0 << Ints{};
        // 60-row envelopes do not fit a 50-row page: no break is set.
        QTest::newRow("envelope longer than a page")
            << 60 << 3 << 302 << Ints{61, 111, 161, 211} << 50 << 0 << Ints{};
    }

    void breakRowsForTheEnvelopePass()
    {
        QFETCH(int, templateRows);
        QFETCH(int, envelopes);
        QFETCH(int, rowHeight);
        QFETCH(Ints, pageStarts);
        QFETCH(int, pageLength);
        QFETCH(int, envelopeRows);
        QFETCH(Ints, breaks);

        Sheet s = envelopeSheet(templateRows, envelopes, rowHeight);
        const PageLayout layout(s);
        QCOMPARE(bandsFirst(layout.rowBands()), pageStarts);
        QCOMPARE(layout.pageLengthInRows(), pageLength);
        QCOMPARE(toInts(layout.automaticBreakRows()), pageStarts.mid(1));
        const int p = envelopePageRows(layout, templateRows);
        QCOMPARE(p, envelopeRows);

        // Step 10c: breaks from T + P on, every P rows.
        Ints set;
        if (p > 0) {
            for (int r = templateRows + p; r <= s.rowCount() - 1; r += p) {
                s.setRowPageBreak(r + 1, true);
                set << r + 1;
            }
        }
        QCOMPARE(set, breaks);
        if (p > 0) {
            // With the breaks in place every page begins with a whole envelope.
            const PageLayout after(s);
            for (const PageLayout::Band &b : after.rowBands())
                QCOMPARE((b.first - 1) % templateRows, 0);
            QVERIFY(after.automaticBreakRows().empty() || p < layout.pageLengthInRows());
        }
    }

    void nextPageBreakRowSteps()
    {
        Setup s;
        s.rows = 30;
        s.breaks = {11, 21};
        const PageLayout layout(makeSheet(s));
        QCOMPARE(layout.nextPageBreakRow(0), 11);
        QCOMPARE(layout.nextPageBreakRow(11), 21);
        QCOMPARE(layout.nextPageBreakRow(21), -1);
        QVERIFY(layout.automaticBreakRows().empty()); // both are manual
        QCOMPARE(layout.rowBandOf(1), 0);
        QCOMPARE(layout.rowBandOf(20), 1);
        QCOMPARE(layout.rowBandOf(30), 2);
        QCOMPARE(layout.rowBandOf(31), -1);
        QCOMPARE(layout.page(5).lastRow, -1); // out of range: empty
    }

    void sectionPagesCountALettersPages()
    {
        // 51 rows fill a page. A plain manual break starts a section (a new
        // letter); a break that continues, and a page begun because the one
        // before was full, go on with it.
        Setup s;
        s.rows = 200;
        s.breaks = {11, 41, 150};
        Sheet sheet = makeSheet(s);
        sheet.setRowBreakContinues(41, true);
        const PageLayout layout(sheet);
        QCOMPARE(bandsFirst(layout.rowBands()), (Ints{1, 11, 41, 92, 143, 150}));
        QList<std::pair<int, int>> got;
        for (int i = 0; i < layout.pageCount(); ++i)
            got.append({layout.sectionPage(i).number, layout.sectionPage(i).count});
        const QList<std::pair<int, int>> want{{1, 1}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {1, 1}};
        QCOMPARE(got, want);
        QCOMPARE(layout.sectionPage(6).count, 0); // out of range
        // Two column bands: a section's pages run down, then across.
        s.rows = 60;
        s.breaks = {};
        s.cols = 12;
        const PageLayout wide(makeSheet(s));
        QCOMPARE(wide.pageCount(), 4);
        QCOMPARE(wide.sectionPage(1).number, 2);
        QCOMPARE(wide.sectionPage(2).number, 3);
        QCOMPARE(wide.sectionPage(3).count, 4);
    }

    void settingsOverride()
    {
        Setup s;
        s.rows = 120;
        const Sheet sheet = makeSheet(s);
        SheetPrintSettings p = sheet.printSettings();
        p.orientation = PrintOrientation::Landscape;
        QCOMPARE(PageLayout(sheet, p).pageCount(), 4);
        QCOMPARE(PageLayout(sheet).pageCount(), 3);
    }
};

TAVO_TEST_MAIN(TestPageLayout)
#include "tst_pagelayout.moc"
