// Exports that print like our pages and hold values a spreadsheet can count
// with: the workbook's page setup and values, and the HTML page's page breaks.
#include "grid/export/ExcelPageSetup.h"
#include "grid/export/ExportPaper.h"
#include "grid/export/SheetExporter.h"
#include "grid/Sheet.h"
#include "TestSupport.h"
#include "XlsxParts.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

Q_DECLARE_METATYPE(CellType)
Q_DECLARE_METATYPE(HAlign)

namespace {

Result<> writeSheet(const Sheet &s, ExportFormat f, const QString &path)
{
    return SheetExporter::create(f)->write(s, path);
}

QStringList matches(const QByteArray &text, const QString &pattern)
{
    QStringList out;
    auto it = QRegularExpression(pattern).globalMatch(QString::fromUtf8(text));
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

// letters letters of rows rows each over columns columns of width twips, a
// manual break before every letter but the first, "函n" in each first cell.
Sheet letters(int count, int rows, int columns, int width)
{
    Sheet s(columns, count * rows);
    for (int c = 1; c <= columns; ++c)
        s.setColumnWidth(c, width);
    for (int i = 0; i < count; ++i) {
        const int first = i * rows + 1;
        s.setCellText(1, first, QStringLiteral("函%1").arg(i + 1));
        s.setCellText(columns, first + rows - 1, QStringLiteral("落款"));
        if (i > 0)
            s.setRowPageBreak(first, true);
    }
    return s;
}

// What the HTML page holds: per table its class, its header's class ("-"
// without a header) and the first cell's text of each row, with the row's
// class when it has one.
struct HtmlTable
{
    QString tableClass;
    QString headClass;
    QStringList rows;
};

QList<HtmlTable> htmlTables(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<HtmlTable> tables;
    QXmlStreamReader xml(&f);
    QString rowClass;
    bool firstCell = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString cls = xml.attributes().value(QLatin1String("class")).toString();
        if (xml.name() == u"table") {
            tables.append({cls, QStringLiteral("-"), {}});
        } else if (xml.name() == u"thead" && !tables.isEmpty()) {
            tables.last().headClass = cls;
        } else if (xml.name() == u"tr") {
            rowClass = cls;
            firstCell = true;
        } else if (xml.name() == u"td" && firstCell && !tables.isEmpty()) {
            firstCell = false;
            const QString text = xml.readElementText();
            tables.last().rows << (rowClass.isEmpty() ? text : text + u'|' + rowClass);
        }
    }
    return xml.hasError() ? QList<HtmlTable>() : tables;
}

} // namespace

class TestExportPrint : public QObject
{
    Q_OBJECT

private slots:
    void cellValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CellType>("type");
        QTest::addColumn<HAlign>("align");
        QTest::addColumn<QString>("value");  // as stored: a number, or the text itself for text
        QTest::addColumn<QString>("format"); // number format; "" for text

        const auto E = CellType::Edit;
        const auto R = HAlign::Right;
        const QString amount = QStringLiteral("#,##0.00");
        const auto serial = [](int y, int m, int d) {
            return QString::number(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); // Excel's day number
        };
        QTest::newRow("merged amount") << "1,285,600.00" << E << R << "1285600" << amount;
        QTest::newRow("small amount") << "987.50" << E << R << "987.5" << amount;
        QTest::newRow("zero") << "0.00" << E << R << "0" << amount;
        QTest::newRow("negative amount") << "-12,000.50" << E << R << "-12000.5" << amount;
        QTest::newRow("static text amount") << "452,000.00" << CellType::StaticText << R << "452000" << amount;
        QTest::newRow("fifteen digits") << "1,234,567,890,123.45" << E << R << "1234567890123.45" << amount;
        QTest::newRow("number cell keeps its own format") << "1,234.5" << CellType::Number << HAlign::Left << "1234.5"
                                                          << amount;
        // Texts that only look like numbers, or amounts not in the merge's form, stay text.
        QTest::newRow("amount left-aligned") << "1,285,600.00" << E << HAlign::Left << "" << "";
        QTest::newRow("amount centred") << "1,285,600.00" << E << HAlign::Center << "" << "";
        QTest::newRow("account number") << "6200 0001 0000 1001" << E << R << "" << "";
        QTest::newRow("postcode") << "100000" << E << R << "" << "";
        QTest::newRow("letter number") << "0001" << E << R << "" << "";
        QTest::newRow("loan amount as stored") << "5000000" << E << R << "" << "";
        QTest::newRow("ungrouped with decimals") << "1285600.00" << E << R << "" << "";
        QTest::newRow("rate") << "0.35%" << E << R << "" << "";
        QTest::newRow("three decimals") << "1,285.600" << E << R << "" << "";
        QTest::newRow("bad grouping") << "12,85,600.00" << E << R << "" << "";
        QTest::newRow("brackets") << "(1,000.00)" << E << R << "" << "";
        QTest::newRow("amount in a sentence") << "合计 1,000.00" << E << R << "" << "";
        QTest::newRow("sixteen digits") << "12,345,678,901,234.56" << E << R << "" << "";
        QTest::newRow("check box") << "1" << CellType::CheckBox << R << "" << "";

        QTest::newRow("data date") << "2025-03-15" << E << HAlign::Center << serial(2025, 3, 15) << "yyyy-mm-dd";
        QTest::newRow("engagement date") << "2025年12月31日" << E << HAlign::Center << serial(2025, 12, 31)
                                         << "yyyy\"年\"mm\"月\"dd\"日\"";
        QTest::newRow("date without zeros") << "2025年1月5日" << E << HAlign::Left << serial(2025, 1, 5)
                                            << "yyyy\"年\"m\"月\"d\"日\"";
        QTest::newRow("slashes") << "2025/3/15" << E << R << serial(2025, 3, 15) << "yyyy/m/dd";
        QTest::newRow("dots") << "2025.03.15" << E << R << serial(2025, 3, 15) << "yyyy.mm.dd";
        QTest::newRow("no such day") << "2025-02-30" << E << HAlign::Center << "" << "";
        QTest::newRow("mixed separators") << "2025-03/15" << E << HAlign::Center << "" << "";
        QTest::newRow("date in a sentence") << "截至2025年12月31日" << E << HAlign::Left << "" << "";
        QTest::newRow("date and time") << "2025-03-15 10:30" << E << HAlign::Left << "" << "";
        QTest::newRow("loan number") << "DK2025-0015" << E << HAlign::Center << "" << "";
    }
    // Amounts and dates a letter merge wrote into plain cells become numbers
    // and dates with a format that shows them as before; other texts stay text.
    void cellValues()
    {
        QFETCH(QString, text);
        QFETCH(CellType, type);
        QFETCH(HAlign, align);
        QFETCH(QString, value);
        QFETCH(QString, format);
        Sheet s(3, 2);
        s.setCellText(1, 1, QStringLiteral("金额"));
        s.setCellText(2, 2, text);
        s.setCellType({2, 2}, type);
        s.setHAlign({2, 2}, align);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.xlsx"));
        const Result<> written = writeSheet(s, ExportFormat::Excel, path);
        QVERIFY2(written, qPrintable(written.errorText()));
        const auto cells = XlsxParts::cells(path);
        QVERIFY(cells.contains(QStringLiteral("B2")));
        const XlsxParts::Cell cell = cells.value(QStringLiteral("B2"));
        if (format.isEmpty()) {
            QCOMPARE(cell.type, QStringLiteral("inlineStr"));
            QCOMPARE(cell.value, text);
        } else {
            QVERIFY2(cell.type.isEmpty() || cell.type == u"n", qPrintable(cell.type));
            QCOMPARE(cell.value, value);
            QCOMPARE(cell.formatCode, format);
        }
        QCOMPARE(cells.value(QStringLiteral("A1")).type, QStringLiteral("inlineStr"));
    }

    void pageSetup_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("width"); // of each column, twips
        QTest::addColumn<bool>("captions");
        QTest::addColumn<QString>("printArea");
        QTest::addColumn<bool>("fitted");
        QTest::addColumn<QStringList>("breaks");
        // Letters a bit wider than the paper of a spreadsheet that measures
        // columns in its own font: one page wide all the same.
        QTest::newRow("letters") << 8 << 1300 << false << "Sheet1!$A$1:$H$12" << true << QStringList{"4", "8"};
        // Captions print on every page and belong to the print area.
        QTest::newRow("record list") << 3 << 1200 << true << "Sheet1!$A$1:$C$13" << true
                                     << QStringList{"5", "9"};
        // A sheet our pages spread over pages across keeps its size there too.
        QTest::newRow("wide list") << 20 << 2000 << false << "Sheet1!$A$1:$T$12" << false << QStringList{"4", "8"};
    }
    // The workbook prints the exported cells, on the sheet's paper, one page
    // wide, with a page for each letter.
    void pageSetup()
    {
        QFETCH(int, columns);
        QFETCH(int, width);
        QFETCH(bool, captions);
        QFETCH(QString, printArea);
        QFETCH(bool, fitted);
        QFETCH(QStringList, breaks);
        Sheet s = letters(3, 4, columns, width);
        if (captions)
            s.setColumnHeaderText(1, QStringLiteral("名称"));
        auto print = s.printSettings();
        print.marginLeft = print.marginRight = 432;
        print.marginTop = 720;
        print.marginBottom = 1440;
        s.setPrintSettings(print);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("print.xlsx"));
        QVERIFY(writeSheet(s, ExportFormat::Excel, path));

        const QByteArray workbook = XlsxParts::part(path, QStringLiteral("xl/workbook.xml"));
        QCOMPARE(matches(workbook, QStringLiteral("name=\"_xlnm.Print_Area\"[^>]*>([^<]*)<")),
                 QStringList{printArea});
        const QByteArray sheet = XlsxParts::part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        QCOMPARE(sheet.contains("<pageSetUpPr fitToPage=\"1\"/>"), fitted);
        QCOMPARE(matches(sheet, QStringLiteral("<pageSetup ([^/]*)/>")),
                 QStringList{fitted ? QStringLiteral("paperSize=\"9\" fitToHeight=\"0\" orientation=\"portrait\"")
                                    : QStringLiteral("paperSize=\"9\" orientation=\"portrait\"")});
        QVERIFY(sheet.contains("<pageMargins left=\"0.3\" right=\"0.3\" top=\"0.5\" bottom=\"1\""));
        QCOMPARE(matches(sheet, QStringLiteral("<brk id=\"(\\d+)\" max=\"16383\" man=\"1\"/>")), breaks);
    }

    // A sheet with more breaks than one worksheet keeps: each worksheet's
    // print area covers its own rows.
    void printAreaOfEveryWorksheet()
    {
        const Sheet s = letters(1100, 3, 2, 1200);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("many.xlsx"));
        QVERIFY(writeSheet(s, ExportFormat::Excel, path));
        const QByteArray workbook = XlsxParts::part(path, QStringLiteral("xl/workbook.xml"));
        QCOMPARE(matches(workbook, QStringLiteral("name=\"_xlnm.Print_Area\"[^>]*>([^<]*)<")),
                 QStringList({"Sheet1!$A$1:$B$3072", "Sheet2!$A$1:$B$228"}));
        for (int n = 1; n <= 2; ++n) {
            const QByteArray sheet = XlsxParts::part(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n));
            QVERIFY(sheet.contains("fitToHeight=\"0\""));
        }
    }

    void paperCodes_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("code");
        QTest::newRow("A4") << int(QPageSize::A4) << 9;
        QTest::newRow("A3") << int(QPageSize::A3) << 8;
        QTest::newRow("A5") << int(QPageSize::A5) << 11;
        QTest::newRow("Letter") << int(QPageSize::Letter) << 1;
        QTest::newRow("JIS B5") << int(QPageSize::JisB5) << 13;
        QTest::newRow("none in Excel") << int(QPageSize::B7) << 0;
    }
    void paperCodes()
    {
        QFETCH(int, paper);
        QFETCH(int, code);
        QCOMPARE(ExcelPageSetup::excelPaperCode(QPageSize(QPageSize::PageSizeId(paper))), code);
        QCOMPARE(ExcelPageSetup::excelPaperCode(ExportPaper::of(Sheet(2, 2))), 9);
    }

    void htmlPageBreaks_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QStringList>("tables"); // per table: class, header class, rows
        QTest::newRow("a table for each letter")
            << "letters" << QStringList{"|-|函1,,,", "page|-|函2,,,", "page|-|函3,,,"};
        QTest::newRow("break before a hidden row")
            << "hidden" << QStringList{"|-|函1,,,", "page|-|,,", "page|-|函3,,,"};
        QTest::newRow("span across the break") << "span" << QStringList{"|-|函1,,,,函2|page,,,", "page|-|函3,,,"};
        QTest::newRow("captions print on every page")
            << "captions" << QStringList{"||函1,,,", "page|repeat|函2,,,", "page|repeat|函3,,,"};
        QTest::newRow("break before the first row") << "first" << QStringList{"|-|函1,,,,函2,,,,函3,,,"};
    }
    // Printing the page from a browser gives a page per letter: each manual
    // break starts a table that begins a printed page; on screen nothing
    // shows of it.
    void htmlPageBreaks()
    {
        QFETCH(QString, shape);
        QFETCH(QStringList, tables);
        Sheet s = letters(3, 4, 2, 1200);
        if (shape == u"hidden") {
            s.setRowHidden(5, true); // the break row of the second letter
        } else if (shape == u"span") {
            s.addCellSpan(2, 4, 1, 2); // from the first letter's last row into the second's first
        } else if (shape == u"captions") {
            s.setColumnHeaderText(1, QStringLiteral("名称"));
        } else if (shape == u"first") {
            s.setRowPageBreak(5, false);
            s.setRowPageBreak(9, false);
            s.setRowPageBreak(1, true);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("letters.html"));
        QVERIFY(writeSheet(s, ExportFormat::Html, path));
        QStringList actual;
        for (const HtmlTable &t : htmlTables(path)) {
            actual << t.tableClass + u'|' + t.headClass + u'|' + t.rows.join(u',');
        }
        QCOMPARE(actual, tables);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray page = f.readAll();
        QVERIFY(page.contains(".page { break-before: page; page-break-before: always; }"));
        QVERIFY(page.contains("@media screen { thead.repeat { display: none; } }"));
    }

    void htmlPaper_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("margin"); // twips, all four sides
        QTest::addColumn<QString>("rule");
        QTest::newRow("portrait") << int(PrintOrientation::Portrait) << 432
                                  << "@page { size: 210mm 297mm; margin: 21.6pt 21.6pt 21.6pt 21.6pt; }";
        QTest::newRow("landscape") << int(PrintOrientation::Landscape) << 720
                                   << "@page { size: 297mm 210mm; margin: 36pt 36pt 36pt 36pt; }";
    }
    // A browser prints on our paper with our margins, so a letter that fills
    // our page fits its page there too.
    void htmlPaper()
    {
        QFETCH(int, orientation);
        QFETCH(int, margin);
        QFETCH(QString, rule);
        Sheet s = letters(2, 3, 2, 1200);
        auto print = s.printSettings();
        print.orientation = PrintOrientation(orientation);
        print.marginLeft = print.marginRight = print.marginTop = print.marginBottom = margin;
        s.setPrintSettings(print);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paper.html"));
        QVERIFY(writeSheet(s, ExportFormat::Html, path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(f.readAll());
        QVERIFY2(page.contains(rule + u'\n'), qPrintable(page.left(1200)));
        QVERIFY(page.contains(QStringLiteral("@media print { body { margin: 0; } }")));
    }
};

TAVO_TEST_MAIN(TestExportPrint)
#include "tst_exportprint.moc"
