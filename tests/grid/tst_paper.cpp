// The paper of a sheet: chosen in the page setup with the keyboard, kept in
// sheet files (older files read as A4), and used by the page layout, the
// PDF writer and the printer's dialogs.
#include "grid/frmPageSetup.h"
#include "grid/PageLayout.h"
#include "grid/PaperSizes.h"
#include "grid/Sheet.h"
#include "grid/SheetFile.h"
#include "grid/SheetPdfWriter.h"
#include "grid/SheetPrinter.h"
#include "GridTestSupport.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPageSetupDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

Sheet smallSheet()
{
    Sheet s(3, 3);
    s.setCellText(1, 1, QStringLiteral("内容"));
    return s;
}

// Paper size in twips as the page layout lays it out (in its orientation).
QSize twipsOf(double widthMm, double heightMm)
{
    return QSize(qRound(widthMm / 25.4 * 1440), qRound(heightMm / 25.4 * 1440));
}

// The sheet file's print settings as JSON.
QJsonObject printObjectOf(const Sheet &s)
{
    return QJsonDocument::fromJson(SheetFile::toBytes(s)).object().value(QLatin1String("print")).toObject();
}

} // namespace

class TestPaper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void listedInThePageSetup()
    {
        frmPageSetup d;
        QStringList items;
        for (int i = 0; i < d.cboPaper->count(); ++i)
            items << d.cboPaper->itemText(i);
        QCOMPARE(items, (QStringList{"A4纸（210×297毫米）", "DL信封（5号，220×110毫米）", "ZL信封（6号，230×120毫米）",
                                     "C5信封（7号，229×162毫米）"}));
        // Its label's mnemonic reaches it.
        bool labelled = false;
        for (QLabel *l : d.findChildren<QLabel *>())
            labelled = labelled || (l->buddy() == d.cboPaper && l->text() == QStringLiteral("纸张(&Z):"));
        QVERIFY(labelled);
    }

    void chosenWithTheKeyboardAndKeptInTheFile_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QSize>("pageTwips"); // landscape
        QTest::newRow("DL") << 1 << int(PaperSize::DL) << twipsOf(220, 110);
        QTest::newRow("ZL") << 2 << int(PaperSize::ZL) << twipsOf(230, 120);
        QTest::newRow("C5") << 3 << int(PaperSize::C5) << twipsOf(229, 162);
    }

    void chosenWithTheKeyboardAndKeptInTheFile()
    {
        QFETCH(int, downs);
        QFETCH(int, paper);
        QFETCH(QSize, pageTwips);
        Sheet s = smallSheet();
        frmPageSetup d;
        d.setSpread(s);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.porientation[0]->isChecked());
        d.cboPaper->setFocus();
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(d.cboPaper, Qt::Key_Down);
        // An envelope turns the page on its side.
        QVERIFY(d.porientation[1]->isChecked());
        QCOMPARE(s.printSettings().paper, PaperSize::A4); // nothing before "确定"
        QTest::mouseClick(d.Command2[0], Qt::LeftButton);
        QVERIFY(d.OK);
        QCOMPARE(s.printSettings().paper, PaperSize(paper));
        QCOMPARE(s.printSettings().orientation, PrintOrientation::Landscape);

        const QString path = m_dir.filePath(QStringLiteral("paper%1.ss6").arg(paper));
        QVERIFY(SheetFile::save(s, path));
        Sheet reopened;
        const Result<> read = SheetFile::load(reopened, path);
        QVERIFY2(read.ok(), qPrintable(read.errorText()));
        QCOMPARE(reopened.printSettings(), s.printSettings());
        QCOMPARE(PageLayout(reopened).paperSize(), pageTwips);
        frmPageSetup again;
        again.setSpread(reopened);
        QCOMPARE(again.selectedPaper(), PaperSize(paper));
        QCOMPARE(again.cboPaper->currentText(), PaperSizes::caption(PaperSize(paper)));

        // Back to A4 with the keyboard: the orientation stays as it was set.
        again.cboPaper->setFocus();
        QTest::keyClick(again.cboPaper, Qt::Key_Home);
        QTest::mouseClick(again.Command2[0], Qt::LeftButton);
        QCOMPARE(reopened.printSettings().paper, PaperSize::A4);
        QCOMPARE(reopened.printSettings().orientation, PrintOrientation::Landscape);
    }

    void olderFileReadsAsA4()
    {
        // A file written before sheets had a paper.
        Sheet s;
        const Result<> read = SheetFile::load(s, TestSupport::testData(QStringLiteral("grid/data/letter_sample.ss6")));
        QVERIFY2(read.ok(), qPrintable(read.errorText()));
        QCOMPARE(s.printSettings().paper, PaperSize::A4);
        QCOMPARE(PageLayout(s).paper().id(), QPageSize::A4);
        frmPageSetup d;
        d.setSpread(s);
        QCOMPARE(d.selectedPaper(), PaperSize::A4);
    }

    void writtenOnlyWhenNotA4()
    {
        // An A4 sheet's file is the file an older program wrote and reads.
        Sheet s = smallSheet();
        QVERIFY(!printObjectOf(s).contains(QLatin1String("paper")));
        SheetPrintSettings p = s.printSettings();
        p.paper = PaperSize::C5;
        s.setPrintSettings(p);
        QCOMPARE(printObjectOf(s).value(QLatin1String("paper")).toString(), QStringLiteral("C5"));
    }

    void unknownPaperIsRefused_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("unknown name") << QByteArray("\"B5\"");
        QTest::newRow("lower case") << QByteArray("\"dl\"");
        QTest::newRow("a number") << QByteArray("1");
    }

    void unknownPaperIsRefused()
    {
        QFETCH(QByteArray, value);
        Sheet s = smallSheet();
        QByteArray bytes = SheetFile::toBytes(s);
        bytes.replace("\"print\":{", "\"print\":{\"paper\":" + value + ",");
        const QString path = m_dir.filePath(QStringLiteral("bad.ss6"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        Sheet kept(2, 2);
        kept.setCellText(1, 1, QStringLiteral("原有内容"));
        const Result<> read = SheetFile::load(kept, path);
        QVERIFY(!read.ok());
        QVERIFY2(read.errorText().contains(QStringLiteral("print.paper")), qPrintable(read.errorText()));
        QCOMPARE(kept.cellText(1, 1), QStringLiteral("原有内容")); // nothing lost
    }

    void pdfPagesAreTheEnvelope()
    {
        Sheet s = smallSheet();
        SheetPrintSettings p = s.printSettings();
        p.paper = PaperSize::DL;
        p.orientation = PrintOrientation::Landscape;
        s.setPrintSettings(p);
        const QString file = m_dir.filePath(QStringLiteral("dl.pdf"));
        const Result<int> written = SheetPdfWriter(s).write(file);
        QVERIFY2(written, qPrintable(written.errorText()));
        // 220 x 110 mm across: 623.6 x 311.8 points, which pdfinfo may round.
        const QString info = runTool(QStringLiteral("pdfinfo"), {file});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+62[34](\\.\\d+)? x 31[12](\\.\\d+)? pts"))),
                 qPrintable(info));
    }

    void printedThroughThePrintDialog()
    {
        // "打印" into a PDF file: the envelope on the pages (the system print
        // dialog does not know it and offers its own default paper), and the
        // printer back on its own paper for the letters printed next.
        const QPageSize printerPaper = SheetPrinter::currentPaper();
        Sheet s = smallSheet();
        SheetPrintSettings p = s.printSettings();
        p.paper = PaperSize::DL;
        p.orientation = PrintOrientation::Landscape;
        s.setPrintSettings(p);
        const QString file = m_dir.filePath(QStringLiteral("printed.pdf"));
        onModal<QPrintDialog>([file](QPrintDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(file);
            d->accept();
        });
        QVERIFY(SheetPrinter::print(s, nullptr));
        const QString info = runTool(QStringLiteral("pdfinfo"), {file});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+62[34](\\.\\d+)? x 31[12](\\.\\d+)? pts"))),
                 qPrintable(info));
        QVERIFY(SheetPrinter::currentPaper().isEquivalentTo(printerPaper));
    }

    void printerPaperFollowsOnlyA4Sheets()
    {
        SheetPrintSettings p;
        QCOMPARE(SheetPrinter::paperFor(p), SheetPrinter::currentPaper());
        p.paper = PaperSize::ZL;
        QCOMPARE(SheetPrinter::paperFor(p).size(QPageSize::Millimeter), QSizeF(120, 230));
    }

    void morePageSetupLeavesThePrinterOnItsPaper()
    {
        // The system dialog opens on the envelope (its margins are measured
        // on it); accepting it keeps the envelope in the list, and the
        // printer's own paper (for the sheets on A4) stays as it was.
        const QPageSize printerPaper = SheetPrinter::currentPaper();
        Sheet s = smallSheet();
        frmPageSetup d;
        d.setSpread(s);
        d.cboPaper->setFocus();
        QTest::keyClick(d.cboPaper, Qt::Key_Down);
        QSizeF seen;
        onModal<QPageSetupDialog>([&seen](QPageSetupDialog *dlg) {
            seen = dlg->printer()->pageLayout().pageSize().size(QPageSize::Millimeter);
            dlg->accept();

        });
        QTest::mouseClick(d.cmdPageSetup, Qt::LeftButton);
        QCOMPARE(seen, QSizeF(110, 220));
        QCOMPARE(d.selectedPaper(), PaperSize::DL);
        QVERIFY(SheetPrinter::currentPaper().isEquivalentTo(printerPaper));
        QTest::mouseClick(d.Command2[0], Qt::LeftButton);
        QCOMPARE(s.printSettings().paper, PaperSize::DL);
    }
};

TAVO_TEST_MAIN(TestPaper)
#include "tst_paper.moc"
