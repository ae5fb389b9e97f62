// Our envelope template on envelope paper and on A4: pages of real PDF files,
// the post code digits in their boxes and long names inside the frame, seen
// on rendered pages.
#include "../grid/GridTestSupport.h"
#include "base/Units.h"
#include "grid/PageLayout.h"
#include "grid/SheetPdfWriter.h"
#include "grid/SheetRenderer.h"
#include "letters/EnvelopeRun.h"
#include "letters/LetterTemplates.h"
#include "letters/LetterValues.h"
#include "LetterTestSupport.h"

#include <QImage>
#include <QPainter>

using namespace LetterTestSupport;

namespace {

constexpr double Dpi = 150;
// The template's columns: a gutter, six boxes with gaps, the middle, the
// stamp box and a gutter; the frame runs round all of them.
constexpr int FramedColumns = 15;

const QString LongName = QStringLiteral("东海精密铸造机械设备进出口贸易集团股份有限公司华东区域销售分公司第一部");
const QString LongAddress = QStringLiteral("示范省示范市东海区港城路一百八十八号精密铸造产业园区综合楼二十八层东侧");

// One ticked balance whose counterparty has the given name, address and code.
QString oneBalance(const QString &name, const QString &address, const QString &zip)
{
    return QStringLiteral("INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) "
                          "VALUES (1, '%1', '%2', '%3', '王海', 0);\n"
                          "INSERT INTO ARAP (selected, \"No\", ClientID, ClientName, Money1) VALUES (1, '0001', 1, '%1', 5);\n")
        .arg(name, address, zip);
}

void setPaper(Sheet &s, PaperSize paper)
{
    // As the page setup leaves it: an envelope goes landscape.
    SheetPrintSettings p = s.printSettings();
    p.paper = paper;
    if (paper != PaperSize::A4)
        p.orientation = PrintOrientation::Landscape;
    s.setPrintSettings(p);
}

// Where a cell of a page lies on the paper, in twips.
QRect cellTwips(const Sheet &s, const PageLayout &layout, int page, int col, int row)
{
    const PageLayout::Page p = layout.page(page);
    QPoint at = layout.cellOrigin();
    for (int c = p.firstColumn; c < col; ++c)
        at.rx() += s.isColumnHidden(c) ? 0 : s.columnWidth(c);
    for (int r = p.firstRow; r < row; ++r)
        at.ry() += s.isRowHidden(r) ? 0 : s.rowHeight(r);
    return QRect(at, QSize(s.columnWidth(col), s.rowHeight(row)));
}

QRect toPixels(const QRect &twips)
{
    auto px = [](int t) { return qRound(Units::twipsToPixels(t, Dpi)); };
    return QRect(QPoint(px(twips.left()), px(twips.top())), QPoint(px(twips.right()), px(twips.bottom())));
}

QImage renderedPage(const Sheet &s, const PageLayout &layout, int page)
{
    const QRect paper = toPixels(QRect(QPoint(0, 0), layout.paperSize()));
    QImage img(paper.size(), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(Dpi / 0.0254));
    img.setDotsPerMeterY(qRound(Dpi / 0.0254));
    img.fill(Qt::white);
    QPainter painter(&img);
    SheetRenderer renderer(s, layout);
    SheetRenderer::scaleToTwips(painter, img);
    renderer.renderPage(painter, page);
    painter.end();
    return img;
}

// Dark pixels inside r (clipped to the image), or outside r when outside is set.
int ink(const QImage &img, const QRect &r, bool outside = false)
{
    const QRect area = outside ? img.rect() : r.intersected(img.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (r.contains(x, y) != outside && qGray(img.pixel(x, y)) < 160)
                ++n;
    return n;
}

// Runs of pixel rows with ink inside r, top to bottom: the lines of a text.
int inkBands(const QImage &img, const QRect &r)
{
    int bands = 0;
    bool inBand = false;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const bool any = ink(img, QRect(r.left(), y, r.width(), 1)) > 0;
        bands += any && !inBand;
        inBand = any;
    }
    return bands;
}

} // namespace

class TestEnvelopePaper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;
    QTemporaryDir m_out;
    ScratchAccountSets accountSet{QStringLiteral("paper")};

    // The shipped envelope template on the paper, filled from db.
    Sheet envelopes(Database &db, PaperSize paper, int *templateRows = nullptr)
    {
        Sheet s;
        const LetterTemplates::LoadedTemplate t = LetterTemplates::loadTemplate(s, LetterTemplates::envelopeOpenPath());
        if (!t.read.ok())
            qWarning("%s", qPrintable(t.read.errorText()));
        setPaper(s, paper);
        const RunResult r = EnvelopeRun::Generate2(LetterKind::Counterparty, s, t.rows, db,
                                                   EnvelopeRun::printedPageLength);
        if (!r.ok())
            qWarning("%s", qPrintable(r.errorText()));
        if (templateRows)
            *templateRows = t.rows;
        return s;
    }

private slots:
    void initTestCase()
    {
        TestSupport::makeProgramFolder(m_programDir);
    }

    void postcodeBoxes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("six digits") << "510630" << QStringList{"5", "1", "0", "6", "3", "0"};
        QTest::newRow("blanks and full-width digits") << "５１０ ６３０" << QStringList{"5", "1", "0", "6", "3", "0"};
        QTest::newRow("short: the last boxes empty") << "5106" << QStringList{"5", "1", "0", "6", "", ""};
        QTest::newRow("long: the rest in the last box") << "51063088" << QStringList{"5", "1", "0", "6", "3", "088"};
        QTest::newRow("none") << "" << QStringList{"", "", "", "", "", ""};
    }

    void postcodeBoxes()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, boxes);
        QStringList got;
        for (int box = 1; box <= LetterValues::PostcodeBoxes; ++box)
            got << LetterValues::postcodeBox(code, box);
        QCOMPARE(got, boxes);
        QCOMPARE(LetterValues::postcodeBox(code, 0), QString());
        QCOMPARE(LetterValues::postcodeBox(code, 7), QString());
    }

    void pagesOfARealPdf_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        QTest::newRow("A4: three to a page") << int(PaperSize::A4) << 7 << 3;
        QTest::newRow("A4: one short page") << int(PaperSize::A4) << 3 << 1;
        QTest::newRow("DL: one each") << int(PaperSize::DL) << 7 << 7;
        QTest::newRow("ZL: one each") << int(PaperSize::ZL) << 3 << 3;
        // A C5 page would hold two of our envelopes; an envelope holds one.
        QTest::newRow("C5: one each") << int(PaperSize::C5) << 3 << 3;
    }

    void pagesOfARealPdf()
    {
        QFETCH(int, paper);
        QFETCH(int, count);
        QFETCH(int, pages);
        auto db = accountSet({"engagement"}, tickedBalances(count));
        QVERIFY(db);
        const Sheet s = envelopes(*db, PaperSize(paper));
        const QString file = m_out.filePath(QStringLiteral("envelopes-%1-%2.pdf").arg(paper).arg(count));
        const Result<int> written = SheetPdfWriter(s).write(file);
        QVERIFY2(written, qPrintable(written.errorText()));
        QCOMPARE(pdfPages(file), pages);
        // Every envelope whole on its page: the letter numbers of each page in turn.
        const int perPage = (count + pages - 1) / pages;
        for (int page = 1; page <= pages; ++page) {
            const QString text = runTool(QStringLiteral("pdftotext"),
                                         {"-f", QString::number(page), "-l", QString::number(page), file, "-"});
            for (int k = 1; k <= count; ++k) {
                const bool here = (k - 1) / perPage + 1 == page;
                QCOMPARE(text.contains(QStringLiteral("函证编号：%1").arg(k, 4, 10, QLatin1Char('0'))), here);
            }
        }
    }

    void digitsInTheirBoxes()
    {
        auto db = accountSet({"engagement"}, oneBalance(QStringLiteral("甲公司"), QStringLiteral("甲地"), "５１０ 638"));
        QVERIFY(db);
        int t = 0;
        const Sheet s = envelopes(*db, PaperSize::DL, &t);
        const PageLayout layout(s);
        QCOMPARE(layout.pageCount(), 1);
        const QImage img = renderedPage(s, layout, 0);
        // The boxes: bordered cells in row 2 of the envelope, every other column from 2.
        const int row = t + 2;
        const QString digits = QStringLiteral("510638");
        for (int box = 1; box <= 6; ++box) {
            const int col = 2 * box;
            QCOMPARE(s.cellText(col, row), digits.mid(box - 1, 1));
            const QRect r = toPixels(cellTwips(s, layout, 0, col, row));
            // Ink of the digit inside, clear of the lines; nothing just outside the lines.
            QVERIFY2(ink(img, r.adjusted(4, 4, -4, -4)) > 10, qPrintable(QString::number(box)));
            const QRect ring = r.adjusted(-5, -5, 5, 5);
            const int lines = ink(img, r.adjusted(-2, -2, 2, 2));
            QVERIFY2(ink(img, ring) == lines, qPrintable(QStringLiteral("box %1: ink outside its lines").arg(box)));
        }
        // The stamp box at the right end of the same rows.
        QCOMPARE(s.cellText(14, row), QStringLiteral("贴邮票处"));
    }

    void longTextsStayInsideTheFrame_data()
    {
        QTest::addColumn<int>("paper");
        QTest::newRow("A4") << int(PaperSize::A4);
        QTest::newRow("DL") << int(PaperSize::DL);
    }

    void longTextsStayInsideTheFrame()
    {
        QFETCH(int, paper);
        QCOMPARE(LongName.size(), 35);
        QCOMPARE(LongAddress.size(), 35);
        auto db = accountSet({"engagement"}, oneBalance(LongName, LongAddress, "510630"));
        QVERIFY(db);
        int t = 0;
        const Sheet s = envelopes(*db, PaperSize(paper), &t);
        const PageLayout layout(s);
        const QImage img = renderedPage(s, layout, 0);
        // The frame runs round the envelope's cells from its first row to its
        // last framed row (the template's empty last row is outside).
        const QRect frame = toPixels(cellTwips(s, layout, 0, 1, t + 1).united(
            cellTwips(s, layout, 0, FramedColumns, 2 * t - 1)));
        QCOMPARE(ink(img, frame.adjusted(-2, -2, 2, 2), true), 0);
        // The name wraps to two lines inside its row, the address keeps one.
        QCOMPARE(s.cellText(2, t + 5), LongName);
        const auto lines = [&](int row) {
            // Clear of the lines of the frame and the stamp box above.
            const QRect r = toPixels(cellTwips(s, layout, 0, 2, row));
            return inkBands(img, QRect(frame.left() + 4, r.top() + 3, frame.width() - 8, r.height() - 6));
        };
        QCOMPARE(lines(t + 5), 2);
        QCOMPARE(lines(t + 4), 1);
    }
};

TAVO_TEST_MAIN(TestEnvelopePaper)
#include "tst_envelopepaper.moc"
