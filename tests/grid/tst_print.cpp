#include "base/Units.h"
#include "grid/NumberFormat.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetPdfWriter.h"
#include "grid/SheetRenderer.h"
#include "GridTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

QString pageText(const QString &file, int page)
{
    return runTool(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), file, QStringLiteral("-")});
}

// One confirmation letter of ten columns and 40 rows starting at row `top`,
// with merged cells, borders, a wrapped paragraph, numbers and a shaded row.
void addLetter(Sheet &s, int top, const QString &company, const QString &number, double amount)
{
    const int t = top - 1;
    s.setCellText(1, t + 1, QStringLiteral("企业询证函"));
    s.addCellSpan(1, t + 1, 10, 1);
    s.setFontSize(SheetRange(1, t + 1), 16);
    s.setFontBold(SheetRange(1, t + 1), true);
    s.setHAlign(SheetRange(1, t + 1), HAlign::Center);
    s.setRowHeight(t + 1, 600);

    s.setCellText(8, t + 3, QStringLiteral("编号：") + number);
    s.addCellSpan(8, t + 3, 3, 1);
    s.setHAlign(SheetRange(8, t + 3), HAlign::Right);

    s.setCellText(1, t + 4, QStringLiteral("致：") + company);
    s.addCellSpan(1, t + 4, 6, 1);
    s.setFontUnderline(SheetRange(1, t + 4), true);

    s.setCellText(1, t + 6,
                  QStringLiteral("本公司聘请的会计师事务所正在对本公司财务报表进行审计，按照中国注册会计师审计准则的要求，"
                                 "应当询证本公司与贵公司的往来账项等事项。下列数据出自本公司账簿记录，如与贵公司记录相符，"
                                 "请在本函下端“信息证明无误”处签章证明。"));
    s.addCellSpan(1, t + 6, 10, 3);
    s.setWordWrap(SheetRange(1, t + 6), true);
    s.setVAlign(SheetRange(1, t + 6), VAlign::Top);

    const QStringList heads{QStringLiteral("截止日期"), QStringLiteral("贵公司欠"), QStringLiteral("欠贵公司"),
                            QStringLiteral("备注")};
    const int cols[4] = {1, 3, 6, 9};
    const int widths[4] = {2, 3, 3, 2};
    for (int i = 0; i < 4; ++i) {
        s.setCellText(cols[i], t + 12, heads[i]);
        s.addCellSpan(cols[i], t + 12, widths[i], 1);
        s.addCellSpan(cols[i], t + 13, widths[i], 1);
        s.setHAlign(SheetRange(cols[i], t + 12), HAlign::Center);
    }
    s.setBackColor(SheetRange(1, t + 12, 10, t + 12), Units::colorFromBgr(0xFFC0C0));
    s.setCellText(1, t + 13, QStringLiteral("2023-12-31"));
    s.setCellValue(3, t + 13, amount);
    s.setCellType(SheetRange(3, t + 13), CellType::Number);
    s.setHAlign(SheetRange(3, t + 13), HAlign::Right);
    s.setCellText(6, t + 13, QStringLiteral("0.00"));
    s.setHAlign(SheetRange(6, t + 13), HAlign::Right);
    s.setCellBorder(SheetRange(1, t + 12, 10, t + 13), BorderMask::All);
    s.setCellBorder(SheetRange(1, t + 12, 10, t + 13), BorderMask::Outline, QColor(Qt::black), BorderLine::Medium);

    s.setCellText(7, t + 20, QStringLiteral("（公司盖章）"));
    s.setCellText(7, t + 21, QStringLiteral("2024年1月15日"));
    s.setFontItalic(SheetRange(7, t + 21), true);
    s.setCellText(1, t + 24, QStringLiteral("结论：1. 信息证明无误。"));
    s.setCellText(1, t + 40, QStringLiteral("第%1号函").arg(number));
}

// Three letters, one a page (page breaks before the second and third), no
// headers, grid lines or outer border, as a letter window prints them.
// count letters of 40 rows, one to a page; the first three to the companies
// given, the others to "示范单位N".
Sheet letters(int count, const QStringList &companies)
{
    Sheet s(10, 40 * count);
    s.setDefaultColumnWidth(1000);
    for (int i = 0; i < count; ++i) {
        const QString to = i < companies.size() ? companies[i] : QStringLiteral("示范单位%1").arg(i + 1);
        addLetter(s, 1 + 40 * i, to, QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')), 12000.5 * (i + 1));
        if (i > 0)
            s.setRowPageBreak(1 + 40 * i, true);
    }
    SheetPrintSettings p = s.printSettings();
    p.marginLeft = p.marginRight = p.marginTop = p.marginBottom = 432;
    p.printColHeaders = p.printRowHeaders = p.printGrid = p.printBorder = false;
    s.setPrintSettings(p);
    return s;
}

Sheet threeLetters()
{
    return letters(3, {QStringLiteral("北京华夏贸易有限公司"), QStringLiteral("上海东方机械股份有限公司"),
                       QStringLiteral("广州南方电子科技有限公司")});
}

// One page as pdftoppm draws it (a PPM image), empty when it cannot.
QByteArray pageImage(const QString &file, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {"-r", "30", "-f", QString::number(page), "-l", QString::number(page), file});
    return p.waitForFinished(60000) && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// A receivable/payable balances grid as the input window shows it: column
// captions, a check box column, amounts formatted "#,##0.00", the shared grid
// defaults (margins of 432 twips, white header cells).
Sheet balancesGrid(int rows)
{
    Sheet s(6, rows);
    const QStringList captions{QStringLiteral("单位名称"), QStringLiteral("应收款数"), QStringLiteral("应付款数"),
                               QStringLiteral("备注"), QStringLiteral("选择"), QStringLiteral("发函编号")};
    const int widths[6] = {3400, 1800, 1800, 1800, 600, 1000}; // 11,000 twips with the row headers
    for (int c = 1; c <= 6; ++c) {
        s.setColumnHeaderText(c, captions[c - 1]);
        s.setColumnWidth(c, widths[c - 1]);
    }
    s.setCellType(SheetRange::column(2), CellType::Number);
    s.setCellType(SheetRange::column(3), CellType::Number);
    s.setHAlign(SheetRange::column(2), HAlign::Right);
    s.setHAlign(SheetRange::column(3), HAlign::Right);
    s.setCellType(SheetRange::column(5), CellType::CheckBox);
    s.setHAlign(SheetRange::column(5), HAlign::Center);
    const QStringList names{QStringLiteral("北京华夏贸易有限公司"), QStringLiteral("上海东方机械股份有限公司"),
                            QStringLiteral("广州南方电子科技有限公司"), QStringLiteral("深圳前海国际物流集团有限责任公司"),
                            QStringLiteral("杭州西湖茶业有限公司")};
    for (int r = 1; r <= rows; ++r) {
        s.setCellText(1, r, names[(r - 1) % names.size()] + (r > 5 ? QString::number(r) : QString()));
        s.setCellValue(2, r, 1234567.891 * r);
        s.setCellValue(3, r, r % 3 == 0 ? 0.0 : 98765.4 + r);
        if (r % 4 == 0)
            s.setCellText(4, r, QStringLiteral("已回函，金额相符"));
        s.setCellText(5, r, r % 2 ? QStringLiteral("1") : QStringLiteral("0"));
        s.setCellText(6, r, QStringLiteral("%1").arg(r, 4, 10, QLatin1Char('0')));
    }
    SheetPrintSettings p = s.printSettings();
    p.marginLeft = p.marginRight = p.marginTop = p.marginBottom = 432;
    p.printType = 1;
    s.setPrintSettings(p);
    SheetDisplaySettings d = s.displaySettings();
    d.headerBackColor = Qt::white;
    s.setDisplaySettings(d);
    return s;
}

// One page drawn by the renderer into a white 72-dpi image of the paper's size.
QImage renderedPage(SheetRenderer &renderer, const PageLayout &layout, int page)
{
    QImage img(int(Units::twipsToPixels(layout.paperSize().width(), 72)),
               int(Units::twipsToPixels(layout.paperSize().height(), 72)), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(72 / 0.0254));
    img.setDotsPerMeterY(qRound(72 / 0.0254));
    img.fill(Qt::white);
    QPainter painter(&img);
    SheetRenderer::scaleToTwips(painter, img);
    renderer.renderPage(painter, page);
    painter.end();
    return img;
}

// Keeps a copy of a produced file when TAVO_PRINT_KEEP names a folder (for looking at it).
void keep(const QString &file, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVO_PRINT_KEEP");
    if (!dir.isEmpty()) {
        QFile::remove(dir + "/" + name);
        QFile::copy(file, dir + "/" + name);
    }
}

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT
private slots:
    void threePagesOfChineseText()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("letters.pdf"));
        const Sheet sheet = threeLetters();
        SheetPdfWriter writer(sheet);
        const Result<int> pages = writer.write(file);
        QVERIFY2(pages, qPrintable(pages.errorText()));
        keep(file, QStringLiteral("letters.pdf"));
        QCOMPARE(*pages, 3);
        QCOMPARE(pdfPages(file), 3);

        const QStringList companies{QStringLiteral("北京华夏贸易有限公司"), QStringLiteral("上海东方机械股份有限公司"),
                                    QStringLiteral("广州南方电子科技有限公司")};
        for (int page = 1; page <= 3; ++page) {
            const QString text = pageText(file, page);
            QVERIFY2(text.contains(companies[page - 1]), qPrintable(text));
            for (int other = 1; other <= 3; ++other) {
                if (other != page)
                    QVERIFY(!text.contains(companies[other - 1]));
            }
            // Reading order: title, number, addressee, paragraph, table, conclusion, footer.
            const QStringList order{QStringLiteral("企业询证函"),
                                    QStringLiteral("编号：000%1").arg(page),
                                    QStringLiteral("致：") + companies[page - 1],
                                    QStringLiteral("本公司聘请的会计师事务所"),
                                    QStringLiteral("截止日期"),
                                    NumberFormat::format(12000.5 * page, QStringLiteral("#,##0.00")),
                                    QStringLiteral("（公司盖章）"),
                                    QStringLiteral("结论：1. 信息证明无误。"),
                                    QStringLiteral("第000%1号函").arg(page)};
            qsizetype at = 0;
            for (const QString &piece : order) {
                const qsizetype found = text.indexOf(piece, at);
                QVERIFY2(found >= 0, qPrintable(QStringLiteral("page %1: \"%2\" not found in order in:\n%3")
                                                    .arg(page)
                                                    .arg(piece, text)));
                at = found + piece.size();
            }
            QVERIFY(text.contains(QStringLiteral("贵公司欠")));
        }
    }

    void fontsAreEmbeddedSongFaces()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("fonts.pdf"));
        Sheet s(3, 3);
        s.setCellText(1, 1, QStringLiteral("宋体文字"));
        s.setCellText(1, 2, QStringLiteral("楷体文字"));
        s.setFontName(SheetRange(1, 2), QStringLiteral("楷体_GB2312"));
        s.setCellText(1, 3, QStringLiteral("黑体文字"));
        s.setFontName(SheetRange(1, 3), QStringLiteral("黑体"));
        SheetPdfWriter writer(s);
        QVERIFY(writer.write(file));
        const QString fonts = runTool(QStringLiteral("pdffonts"), {file});
        // The Song, Kai and Hei faces the substitutions name (UMing, UKai, WenQuanYi), never Noto.
        QVERIFY2(fonts.contains(QStringLiteral("UMing")), qPrintable(fonts));
        QVERIFY2(fonts.contains(QStringLiteral("UKai")), qPrintable(fonts));
        QVERIFY2(fonts.contains(QStringLiteral("WenQuanYi")), qPrintable(fonts));
        QVERIFY2(!fonts.contains(QStringLiteral("Noto")), qPrintable(fonts));
        // Every font is embedded (emb) and maps back to Unicode (uni).
        for (const QString &line : fonts.split(u'\n').mid(2)) {
            if (!line.trimmed().isEmpty())
                QVERIFY2(line.contains(QRegularExpression(QStringLiteral("\\s(yes)\\s+(yes|no)\\s+(yes)\\s+\\d+\\s+\\d+$"))),
                         qPrintable(line));
        }
        const QString text = pageText(file, 1);
        QVERIFY(text.contains(QStringLiteral("宋体文字")));
        QVERIFY(text.contains(QStringLiteral("楷体文字")));
        QVERIFY(text.contains(QStringLiteral("黑体文字")));
    }

    void headersGridAndColumnPages()
    {
        // Twelve wide columns: two column pages; headers print their texts or letters.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("wide.pdf"));
        Sheet s(12, 3);
        s.setDefaultColumnWidth(1300);
        for (int c = 1; c <= 12; ++c)
            s.setCellText(c, 1, QStringLiteral("列%1").arg(c));
        s.setColumnHeaderText(2, QStringLiteral("客户名称"));
        SheetPdfWriter writer(s);
        QVERIFY(writer.write(file));
        keep(file, QStringLiteral("wide.pdf"));
        QCOMPARE(pdfPages(file), 2);
        const QString first = pageText(file, 1);
        QVERIFY(first.contains(QStringLiteral("客户名称")));
        QVERIFY(first.contains(QStringLiteral("列7")));
        QVERIFY(!first.contains(QStringLiteral("列8")));
        QVERIFY(first.contains(QRegularExpression(QStringLiteral("\\bA\\b"))));
        const QString second = pageText(file, 2);
        QVERIFY(second.contains(QStringLiteral("列8")));
        QVERIFY(second.contains(QStringLiteral("列12")));
        QVERIFY(second.contains(QRegularExpression(QStringLiteral("\\bL\\b"))));
    }

    void balancesGridPrintsWholeTexts()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("balances.pdf"));
        const Sheet sheet = balancesGrid(80);
        SheetPdfWriter writer(sheet);
        QVERIFY(writer.write(file));
        keep(file, QStringLiteral("balances.pdf"));
        QCOMPARE(pdfPages(file), 2);
        const QString first = pageText(file, 1);
        for (const QString &piece : {QStringLiteral("单位名称"), QStringLiteral("应付款数"), QStringLiteral("发函编号"),
                                     QStringLiteral("深圳前海国际物流集团有限责任公司"), QStringLiteral("1,234,567.89"),
                                     QStringLiteral("98,766.40"), QStringLiteral("已回函，金额相符"),
                                     QStringLiteral("0001")})
            QVERIFY2(first.contains(piece), qPrintable(piece + "\n" + first));
        QVERIFY(pageText(file, 2).contains(QStringLiteral("0080")));
    }

    void hiddenRowsAndColumnsDoNotPrint()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("hidden.pdf"));
        Sheet s(3, 6);
        for (int r = 1; r <= 3; ++r)
            s.setCellText(1, r, QStringLiteral("模板{客户名称}"));
        s.setRowHidden(-1, false);
        for (int r = 1; r <= 3; ++r)
            s.setRowHidden(r, true);
        s.setCellText(1, 4, QStringLiteral("可见的函"));
        s.setCellText(2, 4, QStringLiteral("隐藏列"));
        s.setColumnHidden(2, true);
        s.setCellText(3, 5, QStringLiteral("第三列"));
        SheetPdfWriter writer(s);
        QVERIFY(writer.write(file));
        const QString text = pageText(file, 1);
        QVERIFY(text.contains(QStringLiteral("可见的函")));
        QVERIFY(text.contains(QStringLiteral("第三列")));
        QVERIFY(!text.contains(QStringLiteral("模板")));
        QVERIFY(!text.contains(QStringLiteral("隐藏列")));
        // Row headers number the visible rows by their sheet rows.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\b4\\b"))));
    }

    void bordersStayOnTheirOwnPage()
    {
        // The outline of a block that starts a page prints at the top of that page
        // only; the page before ends without a line under its last row.
        Sheet s(3, 8);
        for (int r = 1; r <= 8; ++r)
            s.setCellText(1, r, QString::number(r));
        s.setRowPageBreak(4, true);
        s.setCellBorder(SheetRange(1, 4, 3, 6), BorderMask::Outline, QColor(Qt::black), BorderLine::Thick);
        SheetPrintSettings p = s.printSettings();
        p.printColHeaders = p.printRowHeaders = p.printBorder = p.printGrid = false;
        s.setPrintSettings(p);
        const PageLayout layout(s);
        QCOMPARE(layout.pageCount(), 2);
        SheetRenderer renderer(s, layout);
        const QPoint origin = layout.cellOrigin();
        // Whether column 2 shows a dark pixel between two heights (twips from the
        // top of the cell area) on a page.
        const auto darkBetween = [&](int page, int fromTwips, int toTwips) {
            const QImage img = renderedPage(renderer, layout, page);
            const int x = int(Units::twipsToPixels(origin.x() + Sheet::DefaultColumnWidth + 600, 72));
            const int y0 = int(Units::twipsToPixels(origin.y() + fromTwips, 72)) - 2;
            const int y1 = std::min(img.height() - 1, int(Units::twipsToPixels(origin.y() + toTwips, 72)) + 2);
            for (int y = y0; y <= y1; ++y) {
                if (img.pixelColor(x, y).lightness() < 128)
                    return true;
            }
            return false;
        };
        const int rowH = Sheet::DefaultRowHeight;
        QVERIFY(!darkBetween(0, 3 * rowH, layout.paperSize().height())); // nothing under row 3 on page 1
        QVERIFY(darkBetween(1, 0, 0));                                   // the top of the block on page 2
        QVERIFY(darkBetween(1, 3 * rowH, 3 * rowH));                     // its bottom under row 6
    }

    void spansReachingIntoAPage_data()
    {
        QTest::addColumn<bool>("acrossColumns");
        QTest::newRow("from the page above") << false;
        QTest::newRow("from the page on the left") << true;
    }

    void spansReachingIntoAPage()
    {
        // A shaded merged cell cut by a page edge is drawn on both pages as one
        // cell: shaded on both sides of the cut, without a line inside it.
        QFETCH(bool, acrossColumns);
        Sheet s(12, 60);
        s.setCellText(12, 60, QStringLiteral("末"));
        SheetPrintSettings p = s.printSettings();
        p.printColHeaders = p.printRowHeaders = p.printBorder = false;
        s.setPrintSettings(p);
        // 10,466 twips across: columns 1 to 8 on the first column page.
        const int col = acrossColumns ? 7 : 2;
        const int row = acrossColumns ? 10 : 50;
        if (!acrossColumns)
            s.setRowPageBreak(52, true);
        s.addCellSpan(col, row, 4, 5);
        s.setBackColor(SheetRange(col, row), QColor(Qt::red));
        s.setCellText(col, row, QStringLiteral("跨页的合并单元格"));
        const PageLayout layout(s);
        QCOMPARE(layout.pageCount(), 4);
        SheetRenderer renderer(s, layout);
        const int pages[2] = {0, acrossColumns ? 2 : 1}; // down then over
        for (int i = 0; i < 2; ++i) {
            const QImage img = renderedPage(renderer, layout, pages[i]);
            // The part of the span on this page, in twips from the cell origin.
            const QPoint origin = layout.cellOrigin();
            QPoint probe; // the middle of the span's first row (or column) on this page
            if (acrossColumns)
                probe = QPoint(i == 0 ? 6 * 1200 + 600 : 600, 9 * 300 + 150);
            else
                probe = QPoint(4 * 1200 + 600, i == 0 ? 49 * 300 + 150 : 150); // clear of the text
            const QPoint px(int(Units::twipsToPixels(origin.x() + probe.x(), 72)),
                            int(Units::twipsToPixels(origin.y() + probe.y(), 72)));
            QCOMPARE(img.pixelColor(px), QColor(Qt::red));
            // No grid line between the span's rows runs through it: red all the
            // way down to the middle of the next row.
            for (int y = px.y(); y <= px.y() + int(Units::twipsToPixels(300, 72)); ++y) {
                const QColor c = img.pixelColor(px.x(), y);
                QVERIFY2(c.red() > 200 && c.green() < 60, qPrintable(QStringLiteral("y %1: %2").arg(y).arg(c.name())));
            }
        }
    }

    void pageRange()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("range.pdf"));
        const Sheet sheet = threeLetters();
        SheetPdfWriter writer(sheet);
        writer.setPageRange(2, 3);
        QVERIFY(writer.write(file));
        QCOMPARE(pdfPages(file), 2);
        QVERIFY(pageText(file, 1).contains(QStringLiteral("上海东方机械股份有限公司")));
    }

    // A long document is drawn in batches (on several threads where the
    // machine has the cores) and joined: every page in order, the pages at
    // the seams as a page written on its own prints them, the progress
    // rising to the end; a cancel halfway leaves the old file.
    void longDocumentInBatches()
    {
        constexpr int Count = 450;
        const Sheet sheet = letters(Count, {});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("long.pdf"));
        SheetPdfWriter writer(sheet);
        writer.setTitle(QStringLiteral("询证函（往来）"));
        std::vector<int> reported;
        writer.setProgress([&](int done, int total) {
            reported.push_back(done);
            return total == Count;
        });
        const Result<int> pages = writer.write(file);
        QVERIFY2(pages, qPrintable(pages.errorText()));
        QCOMPARE(*pages, Count);
        QCOMPARE(pdfPages(file), Count);
        QVERIFY(!reported.empty());
        QVERIFY(std::is_sorted(reported.begin(), reported.end()));
        QCOMPARE(reported.back(), Count);
        QVERIFY(runTool(QStringLiteral("pdfinfo"), {file}).contains(QStringLiteral("询证函（往来）")));
        for (const int page : {1, 100, 101, 102, 200, 201, 301, 449, 450}) {
            // Its own letter: "示范单位1" and not "示范单位10".
            QVERIFY2(pageText(file, page).contains(QRegularExpression(QStringLiteral("示范单位%1(?!\\d)").arg(page))),
                     qPrintable(QString::number(page)));
            const QString alone = dir.filePath(QStringLiteral("page%1.pdf").arg(page));
            SheetPdfWriter one(sheet);
            one.setPageRange(page, page);
            QVERIFY(one.write(alone));
            const QByteArray image = pageImage(file, page);
            QVERIFY(image.size() > 1000);
            QVERIFY2(image == pageImage(alone, 1), qPrintable(QString::number(page)));
        }

        const QByteArray before = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        SheetPdfWriter cancelled(sheet);
        cancelled.setProgress([](int done, int) { return done < Count / 2; });
        const Result<int> again = cancelled.write(file);
        QVERIFY(!again);
        QCOMPARE(again.errorCode(), int(Failure::Cancelled));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == before);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 10);
    }

    void failuresLeaveOldFiles_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("read-only folder") << "readonly";
        QTest::newRow("folder that cannot exist") << "nofolder";
        QTest::newRow("empty sheet") << "empty";
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("a folder as file name") << "folder";
    }

    void failuresLeaveOldFiles()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        QString file = dir.filePath(QStringLiteral("old.pdf"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        Sheet sheet = threeLetters();
        if (what == QLatin1String("empty"))
            sheet = Sheet(3, 3);
        SheetPdfWriter writer(sheet);
        if (what == QLatin1String("cancel"))
            writer.setProgress([](int done, int) { return done < 2; });
        if (what == QLatin1String("folder"))
            file = dir.path();
        if (what == QLatin1String("nofolder"))
            file = dir.filePath(QStringLiteral("old.pdf/new.pdf")); // below a file
        if (what == QLatin1String("readonly")) // searchable by everybody, writable by nobody
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser
                                                  | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                  | QFile::ExeOther);
        const Result<int> written = [&] {
            // Also as root, as CI runs: the folder's permissions are then what counts.
            std::optional<TestSupport::OrdinaryUser> user;
            if (what == QLatin1String("readonly"))
                user.emplace();
            return writer.write(file);
        }();
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!written);
        QVERIFY(!written.errorText().isEmpty());
        QCOMPARE(written.errorCode() == Failure::Cancelled, what == QLatin1String("cancel"));
        if (what == QLatin1String("readonly") || what == QLatin1String("nofolder"))
            QVERIFY2(written.errorText().contains(QStringLiteral("old.pdf")), qPrintable(written.errorText()));
        QFile old(dir.filePath(QStringLiteral("old.pdf")));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old contents"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.pdf")});
    }

    // A cell of ten million characters prints what a cell of its visible part
    // prints, so the renderer lays out only what can be seen: the start of a
    // left-aligned or wrapped text, the end of a right-aligned one, the middle
    // of a centred one.
    void longTextPrintsItsVisiblePart_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<bool>("wrap");
        QTest::newRow("left") << int(HAlign::Left) << false;
        QTest::newRow("right") << int(HAlign::Right) << false;
        QTest::newRow("centred") << int(HAlign::Center) << false;
        QTest::newRow("wrapped") << int(HAlign::Left) << true;
    }
    void longTextPrintsItsVisiblePart()
    {
        QFETCH(int, align);
        QFETCH(bool, wrap);
        const QString unit = QStringLiteral("甲乙丙丁戊己庚辛壬癸ABCDEFGHIJ0123456789");
        const QString huge = unit.repeated(10'000'000 / unit.size());
        const auto page = [&](const QString &text) {
            Sheet s(4, 6);
            s.setColumnWidth(2, 2000);
            s.setRowHeight(2, 600);
            s.setCellText(2, 2, text);
            s.setHAlign(SheetRange(2, 2), HAlign(align));
            s.setWordWrap(SheetRange(2, 2), wrap);
            s.setCellText(4, 2, QStringLiteral("右"));
            const PageLayout layout(s);
            SheetRenderer renderer(s, layout);
            return renderedPage(renderer, layout, 0);
        };
        // What any width of this page can show: far fewer than these.
        constexpr int Shown = 20'000;
        const QString part = HAlign(align) == HAlign::Right    ? huge.right(Shown)
                             : HAlign(align) == HAlign::Center ? huge.mid((huge.size() - Shown) / 2, Shown)
                                                               : huge.left(Shown);
        QCOMPARE(page(huge), page(part));
    }

    void rendersOnImages()
    {
        // The same renderer draws into an image (the preview's device): ink lands
        // inside the margins only, and colour printing off leaves no colour.
        const Sheet sheet = threeLetters();
        for (bool colour : {true, false}) {
            Sheet s = sheet;
            SheetPrintSettings p = s.printSettings();
            p.printColor = colour;
            s.setPrintSettings(p);
            const PageLayout layout(s);
            SheetRenderer renderer(s, layout);
            const QImage img = renderedPage(renderer, layout, 0);
            if (!qEnvironmentVariableIsEmpty("TAVO_PRINT_KEEP"))
                img.save(qEnvironmentVariable("TAVO_PRINT_KEEP") + (colour ? "/page-colour.png" : "/page-grey.png"));
            bool anyInk = false, anyColour = false, inkInMargin = false;
            const int margin = int(Units::twipsToPixels(432, 72)) - 1;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    if (c == Qt::white)
                        continue;
                    anyInk = true;
                    if (c.red() != c.green() || c.green() != c.blue())
                        anyColour = true;
                    if (x < margin || y < margin || x >= img.width() - margin || y >= img.height() - margin)
                        inkInMargin = true;
                }
            }
            QVERIFY(anyInk);
            QVERIFY(!inkInMargin);
            QCOMPARE(anyColour, colour);
        }
    }
};

TAVO_TEST_MAIN(TestPrint)
#include "tst_print.moc"
