#include "grid/export/ExcelExporter.h"
#include "grid/export/ExportArea.h"
#include "grid/export/SheetExporter.h"
#include "grid/Sheet.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <unistd.h>

using WorksheetRowsList = QList<ExcelExporter::WorksheetRows>;
Q_DECLARE_METATYPE(ExportFormat)
Q_DECLARE_METATYPE(ExcelExporter::WorksheetRows)

namespace {

// A letter-like sheet: spans (one across a hidden row), Chinese text, a
// number cell, an ampersand, a less-than sign, a date, borders, a hidden row,
// a page break, a multi-line cell.
Sheet letterSheet()
{
    Sheet s(4, 7);
    s.setColumnWidth(1, 1800);
    s.setColumnWidth(3, 2400);
    s.setColumnWidth(4, 900);
    s.setRowHeight(1, 480);

    s.setCellText(1, 1, QStringLiteral("应收账款询证函"));
    s.addCellSpan(1, 1, 3, 1);
    s.setFontSize({1, 1}, 14);
    s.setFontBold({1, 1}, true);
    s.setHAlign({1, 1}, HAlign::Center);
    s.setCellBorder({1, 1, 3, 1}, BorderMask::Bottom, QColor(Qt::black), BorderLine::Medium);
    s.setCellText(4, 1, QStringLiteral("第1页"));

    s.setCellText(1, 2, QStringLiteral("客户名称"));
    s.setCellText(2, 2, QStringLiteral("A&B <公司>"));
    s.addCellSpan(2, 2, 2, 1);
    s.setCellText(4, 2, QStringLiteral("编号"));
    s.addCellSpan(4, 2, 1, 3); // rows 2..4, across the hidden row 3

    s.setCellText(1, 3, QStringLiteral("隐藏行"));
    s.setRowHidden(3, true);

    s.setCellText(1, 4, QStringLiteral("金额"));
    s.setCellText(2, 4, QStringLiteral("12000.5"));
    s.setCellType({2, 4}, CellType::Number);
    s.setHAlign({2, 4}, HAlign::Right);
    s.setCellText(3, 4, QStringLiteral("x < y & z"));
    s.setCellBorder({1, 4, 3, 4}, BorderMask::Outline);

    s.setCellText(1, 5, QStringLiteral("备注\n第二行"));
    s.addCellSpan(1, 5, 1, 2);
    s.setWordWrap({1, 5}, true);
    s.setVAlign({1, 5}, VAlign::Top);
    s.setCellText(2, 5, QStringLiteral("\"引号\"\t制表"));
    s.setCellText(3, 5, QStringLiteral("2023-12-31"));
    s.setCellType({3, 5}, CellType::Date);
    s.setForeColor({3, 5}, QColor(255, 0, 0));
    s.setBackColor({3, 5}, QColor(255, 255, 192));
    s.setRowPageBreak(5, true);

    s.setCellText(2, 6, QStringLiteral("末行"));
    s.setFontItalic({2, 6}, true);
    s.setFontUnderline({2, 6}, true);
    // Row 7 stays empty: it is not part of the export.

    auto print = s.printSettings();
    print.marginLeft = print.marginRight = print.marginTop = print.marginBottom = 432;
    print.orientation = PrintOrientation::Landscape;
    s.setPrintSettings(print);
    auto display = s.displaySettings();
    display.showHorizontalGridLines = display.showVerticalGridLines = false;
    s.setDisplaySettings(display);
    return s;
}

// A record-window-like sheet: captions, a hidden key column, a check-box column.
Sheet recordSheet()
{
    Sheet s(4, 3);
    const QStringList captions{QStringLiteral("编号"), QStringLiteral("选择"), QStringLiteral("客户名称"),
                               QStringLiteral("应收款数")};
    for (int c = 1; c <= 4; ++c)
        s.setColumnHeaderText(c, captions[c - 1]);
    s.setColumnHidden(1, true);
    s.setCellType({2, -1}, CellType::CheckBox);
    s.setCellType({4, -1}, CellType::Number);
    s.setColumnWidth(3, 3720);
    const QStringList rows[] = {{"17", "1", "北京甲公司", "1,234.5"},
                                {"18", "0", "上海乙公司 & 丙", ""},
                                {"19", "1", "<广州>", "(12)"}};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            s.setCellText(c, r, rows[r - 1][c - 1]);
    return s;
}

Sheet namedSheet(const QString &name)
{
    return name == u"letter" ? letterSheet() : recordSheet();
}

QString extension(ExportFormat f)
{
    switch (f) {
    case ExportFormat::Excel: return QStringLiteral("xlsx");
    case ExportFormat::Html: return QStringLiteral("html");
    case ExportFormat::Xml: return QStringLiteral("xml");
    case ExportFormat::Text: return QStringLiteral("txt");
    }
    return {};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One member of an .xlsx file.
QByteArray unzipped(const QString &xlsx, const QString &member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, member});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

QStringList matches(const QByteArray &text, const QString &pattern)
{
    QStringList out;
    auto it = QRegularExpression(pattern).globalMatch(QString::fromUtf8(text));
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

Result<> writeSheet(const Sheet &s, ExportFormat f, const QString &path)
{
    return SheetExporter::create(f)->write(s, path);
}

// A folder in which nothing can be created, also for root (immutable flag).
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path) : m_path(path)
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        if (writable()) {
            m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool writable() const
    {
        QFile probe(m_path + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.close();
        probe.remove();
        return true;
    }

private:
    QString m_path;
    bool m_immutable = false;
};

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void golden_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<ExportFormat>("format");
        for (const char *sheet : {"letter", "records"}) {
            QTest::addRow("%s.xlsx", sheet) << QString::fromLatin1(sheet) << ExportFormat::Excel;
            QTest::addRow("%s.html", sheet) << QString::fromLatin1(sheet) << ExportFormat::Html;
            QTest::addRow("%s.xml", sheet) << QString::fromLatin1(sheet) << ExportFormat::Xml;
            QTest::addRow("%s.txt", sheet) << QString::fromLatin1(sheet) << ExportFormat::Text;
        }
    }
    // Each format of each sample sheet against its golden file (of a
    // workbook: its worksheet part). TAVO_UPDATE_GOLDEN=1 rewrites them.
    void golden()
    {
        QFETCH(QString, sheet);
        QFETCH(ExportFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(sheet + u'.' + extension(format));
        const Result<> written = writeSheet(namedSheet(sheet), format, path);
        QVERIFY2(written, qPrintable(written.errorText()));

        QByteArray actual = readAll(path);
        QString goldenName = sheet + u'.' + extension(format);
        if (format == ExportFormat::Excel) {
            actual = unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml"));
            goldenName += QStringLiteral(".sheet1.xml");
        }
        QVERIFY(!actual.isEmpty());
        const QString golden = TestSupport::testData(QStringLiteral("grid/data/export/") + goldenName);
        if (qEnvironmentVariableIntValue("TAVO_UPDATE_GOLDEN")) {
            QFile out(golden);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(actual);
        }
        const QByteArray expected = readAll(golden);
        QVERIFY2(!expected.isEmpty(), qPrintable(golden));
        if (actual != expected) {
            qWarning().noquote() << "actual:\n" << QString::fromUtf8(actual);
            QFAIL(qPrintable(QStringLiteral("differs from ") + golden));
        }
    }

    void htmlParses()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("letter.html"));
        QVERIFY(writeSheet(letterSheet(), ExportFormat::Html, path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        QStringList texts;
        QStringList spans;
        int rows = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"tr") {
                ++rows;
            } else if (xml.name() == u"td") {
                const auto a = xml.attributes();
                const QString span = a.value(QLatin1String("colspan")).toString() + u'x' + a.value(QLatin1String("rowspan")).toString();
                const QString text = xml.readElementText();
                texts << text;
                if (span != u"x")
                    spans << text + u':' + span;
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(rows, 5); // rows 1, 2, 4, 5, 6: the hidden row 3 is left out
        QVERIFY(texts.contains(QStringLiteral("A&B <公司>")));
        QVERIFY(texts.contains(QStringLiteral("x < y & z")));
        QVERIFY(texts.contains(QStringLiteral("12,000.50")));
        QVERIFY(texts.contains(QStringLiteral("备注\n第二行")));
        QVERIFY(!texts.contains(QStringLiteral("隐藏行")));
        QCOMPARE(spans, QStringList({QStringLiteral("应收账款询证函:3x"), QStringLiteral("A&B <公司>:2x"),
                                     QStringLiteral("编号:x2"), QStringLiteral("备注\n第二行:x2")}));
    }

    void xmlParses()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("records.xml"));
        Sheet s = recordSheet();
        s.setCellText(3, 2, QStringLiteral("控制\x01字符\r\n下一行"));
        QVERIFY(writeSheet(s, ExportFormat::Xml, path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        QStringList rows;
        QStringList cells;
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), u"Tavo");
        while (xml.readNextStartElement()) {
            QCOMPARE(xml.name(), u"TavoData");
            rows << xml.attributes().value(QLatin1String("row")).toString();
            while (xml.readNextStartElement()) {
                QCOMPARE(xml.name(), u"Cell");
                const auto a = xml.attributes();
                cells << a.value(QLatin1String("col")).toString() + u'|' + a.value(QLatin1String("name")).toString() + u'|'
                             + xml.readElementText();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(rows, QStringList({"1", "2", "3"}));
        QCOMPARE(cells, QStringList({QStringLiteral("2|选择|1"), QStringLiteral("3|客户名称|北京甲公司"),
                                     QStringLiteral("4|应收款数|1,234.50"), QStringLiteral("2|选择|0"),
                                     QStringLiteral("3|客户名称|控制字符\r\n下一行"), QStringLiteral("2|选择|1"),
                                     QStringLiteral("3|客户名称|<广州>"), QStringLiteral("4|应收款数|-12.00")}));
    }

    void textLayout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("letter.txt"));
        QVERIFY(writeSheet(letterSheet(), ExportFormat::Text, path));
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        const QString text = QString::fromUtf8(bytes.mid(3));
        // Five shown rows; the multi-line cell is quoted and keeps its line break.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 5);
        QVERIFY(text.contains(QStringLiteral("\"备注\n第二行\"\t\"\"\"引号\"\"\t制表\"\t2023-12-31\t\r\n")));
        QVERIFY(text.contains(QStringLiteral("金额\t12,000.50\tx < y & z\t\r\n")));
        QVERIFY(!text.contains(QStringLiteral("隐藏行")));
    }

    void xlsxStructure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("letter.xlsx"));
        QVERIFY(writeSheet(letterSheet(), ExportFormat::Excel, path));
        const QByteArray workbook = unzipped(path, QStringLiteral("xl/workbook.xml"));
        QCOMPARE(matches(workbook, QStringLiteral("<sheet name=\"([^\"]*)\"")), QStringList({"Sheet1"}));
        const QByteArray sheet = unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        QCOMPARE(matches(sheet, QStringLiteral("<mergeCell ref=\"([^\"]*)\"")),
                 QStringList({"A1:C1", "B2:C2", "D2:D4", "A5:A6"}));
        QCOMPARE(matches(sheet, QStringLiteral("<brk id=\"(\\d+)\"")), QStringList({"4"}));
        QCOMPARE(matches(sheet, QStringLiteral("<row r=\"(\\d+)\"[^>]*hidden=\"1\"")), QStringList({"3"}));
        QCOMPARE(matches(sheet, QStringLiteral("<c r=\"B4\"[^>]*><v>([^<]*)</v>")), QStringList({"12000.5"}));
        QVERIFY(sheet.contains("orientation=\"landscape\""));
        QVERIFY(sheet.contains("<pageMargins left=\"0.3\" right=\"0.3\" top=\"0.3\" bottom=\"0.3\""));
        const QByteArray styles = unzipped(path, QStringLiteral("xl/styles.xml"));
        QVERIFY(styles.contains("<name val=\"宋体\"/>"));
        QVERIFY(styles.contains("formatCode=\"#,##0.00\""));
        QVERIFY(styles.contains("formatCode=\"yyyy-mm-dd\""));
    }

    // More page breaks than a worksheet keeps: the letters continue on Sheet2,
    // which starts with a letter.
    void manyBreaksContinueOnSheet2()
    {
        const int letters = 1100;
        Sheet s(2, letters * 3);
        for (int i = 0; i < letters; ++i) {
            const int first = i * 3 + 1;
            s.setCellText(1, first, QStringLiteral("函%1").arg(i + 1));
            s.addCellSpan(1, first + 1, 2, 1);
            s.setCellText(1, first + 1, QStringLiteral("正文"));
            s.setCellText(2, first + 2, QStringLiteral("落款"));
            if (i > 0)
                s.setRowPageBreak(first, true);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("many.xlsx"));
        QVERIFY(writeSheet(s, ExportFormat::Excel, path));
        const QByteArray workbook = unzipped(path, QStringLiteral("xl/workbook.xml"));
        QCOMPARE(matches(workbook, QStringLiteral("<sheet name=\"([^\"]*)\"")), QStringList({"Sheet1", "Sheet2"}));

        const QByteArray sheet1 = unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QStringList breaks1 = matches(sheet1, QStringLiteral("<brk id=\"(\\d+)\""));
        QCOMPARE(breaks1.size(), 1023);
        QCOMPARE(breaks1.first(), QStringLiteral("3"));
        QCOMPARE(breaks1.last(), QStringLiteral("3069"));
        QCOMPARE(matches(sheet1, QStringLiteral("<mergeCell ref=\"([^\"]*)\"")).size(), 1024);
        QVERIFY(sheet1.contains("<dimension ref=\"A1:B3072\"/>"));

        const QByteArray sheet2 = unzipped(path, QStringLiteral("xl/worksheets/sheet2.xml"));
        QCOMPARE(matches(sheet2, QStringLiteral("<c r=\"A1\"[^>]*><is><t>([^<]*)</t>")),
                 QStringList({QStringLiteral("函1025")}));
        const QStringList breaks2 = matches(sheet2, QStringLiteral("<brk id=\"(\\d+)\""));
        QCOMPARE(breaks2.size(), letters - 1024 - 1);
        QCOMPARE(breaks2.first(), QStringLiteral("3"));
        QCOMPARE(matches(sheet2, QStringLiteral("<mergeCell ref=\"([^\"]*)\"")).first(), QStringLiteral("A2:B2"));
    }

    void worksheetRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("breakEvery"); // a break before every n-th row (0 = none)
        QTest::addColumn<QList<int>>("spanRows"); // a 1 x 2 span anchored at each row
        QTest::addColumn<int>("maxBreaks");
        QTest::addColumn<int>("maxMerges");
        QTest::addColumn<int>("maxRows");
        QTest::addColumn<WorksheetRowsList>("expected");
        using R = ExcelExporter::WorksheetRows;
        QTest::newRow("empty") << 0 << 0 << QList<int>{} << 3 << 10 << 100 << WorksheetRowsList{R{1, 0}};
        QTest::newRow("fits") << 40 << 10 << QList<int>{} << 3 << 10 << 100 << WorksheetRowsList{R{1, 40}};
        QTest::newRow("breaks") << 100 << 10 << QList<int>{} << 3 << 10 << 100
                                << WorksheetRowsList{R{1, 40}, R{41, 80}, R{81, 100}};
        QTest::newRow("rows, at a break") << 100 << 10 << QList<int>{} << 99 << 10 << 35
                                          << WorksheetRowsList{R{1, 30}, R{31, 60}, R{61, 90}, R{91, 100}};
        QTest::newRow("rows, no breaks") << 100 << 0 << QList<int>{} << 99 << 10 << 40
                                         << WorksheetRowsList{R{1, 40}, R{41, 80}, R{81, 100}};
        QTest::newRow("merges, at a break") << 40 << 10 << QList<int>{1, 2, 11, 12, 21, 22, 31} << 99 << 3 << 100
                                            << WorksheetRowsList{R{1, 10}, R{11, 20}, R{21, 40}};
        QTest::newRow("merges, inside a page") << 20 << 0 << QList<int>{1, 2, 3, 15} << 99 << 2 << 100
                                               << WorksheetRowsList{R{1, 2}, R{3, 20}};
    }
    void worksheetRows()
    {
        QFETCH(int, rows);
        QFETCH(int, breakEvery);
        QFETCH(QList<int>, spanRows);
        QFETCH(int, maxBreaks);
        QFETCH(int, maxMerges);
        QFETCH(int, maxRows);
        QFETCH(WorksheetRowsList, expected);
        Sheet s(2, std::max(rows, 1));
        for (int r = 1; breakEvery > 0 && r <= rows; r += breakEvery)
            s.setRowPageBreak(r, true);
        for (int r : spanRows)
            s.addCellSpan(1, r, 2, 1);
        ExcelExporter::Limits limits;
        limits.pageBreaks = maxBreaks;
        limits.mergedRanges = maxMerges;
        limits.rows = maxRows;
        const auto parts = ExcelExporter::worksheetRows(s, rows, 0, limits);
        QCOMPARE(WorksheetRowsList(parts.begin(), parts.end()), expected);
    }

    void excelFormats_data()
    {
        QTest::addColumn<QString>("qt");
        QTest::addColumn<QString>("excel");
        QTest::newRow("iso") << "yyyy-MM-dd" << "yyyy-mm-dd";
        QTest::newRow("short") << "yy/M/d" << "yy/m/d";
        QTest::newRow("chinese") << "yyyy年M月d日" << "yyyy\"年\"m\"月\"d\"日\"";
        QTest::newRow("quoted") << "dd.MM.yyyy 'am' x" << "dd.mm.yyyy \"am\" \"x\"";
    }
    void excelFormats()
    {
        QFETCH(QString, qt);
        QFETCH(QString, excel);
        QCOMPARE(ExcelExporter::excelDateFormat(qt), excel);
    }

    void columnWidths_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<double>("characters");
        QTest::newRow("default 1200") << 1200 << 75.0 / 7;
        QTest::newRow("64 pixels") << 960 << 59.0 / 7;
        QTest::newRow("narrow") << 90 << 0.5;
        QTest::newRow("zero") << 0 << 0.0;
    }
    void columnWidths()
    {
        QFETCH(int, twips);
        QFETCH(double, characters);
        QCOMPARE(ExcelExporter::columnWidthCharacters(twips), characters);
    }

    void printable()
    {
        QCOMPARE(ExportArea::printable(QStringLiteral("a\x01" "b\tc\n")), QStringLiteral("ab\tc\n"));
        const QString lone = QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y");
        QCOMPARE(ExportArea::printable(lone), QStringLiteral("xy"));
        const QString pair = QString::fromUcs4(U"😀汉");
        QCOMPARE(ExportArea::printable(pair), pair);
    }

    void formatForFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format"); // -1 none
        QTest::newRow("xlsx") << "/a/b.XLSX" << int(ExportFormat::Excel);
        QTest::newRow("htm") << "b.htm" << int(ExportFormat::Html);
        QTest::newRow("html") << "b.html" << int(ExportFormat::Html);
        QTest::newRow("xml") << "b.xml" << int(ExportFormat::Xml);
        QTest::newRow("txt") << "b.txt" << int(ExportFormat::Text);
        QTest::newRow("xls") << "b.xls" << -1;
        QTest::newRow("none") << "b" << -1;
    }
    void formatForFileName()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        const auto f = SheetExporter::formatForFileName(name);
        QCOMPARE(f ? int(*f) : -1, format);
    }

    void replacesEarlierFile_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::newRow("xlsx") << ExportFormat::Excel;
        QTest::newRow("html") << ExportFormat::Html;
        QTest::newRow("xml") << ExportFormat::Xml;
        QTest::newRow("txt") << ExportFormat::Text;
    }
    // Writing twice to one name replaces the file (HTML does not append), and
    // no temporary file stays behind.
    void replacesEarlierFile()
    {
        QFETCH(ExportFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.") + extension(format));
        QVERIFY(writeSheet(letterSheet(), format, path));
        const qint64 size = QFileInfo(path).size();
        QVERIFY(writeSheet(letterSheet(), format, path));
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QFileInfo(path).fileName()}));
        QVERIFY(QFileInfo(path).permissions() & QFile::ReadOther);
    }

    // A folder that cannot be written: an error naming the file, the earlier
    // file whole, no temporary file.
    void readOnlyFolderKeepsOldFile()
    {
        QFETCH(ExportFormat, format);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("只读"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/旧文件.") + extension(format);
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        ReadOnlyFolder readOnly(folder);
        if (readOnly.writable())
            QSKIP("cannot make a folder read-only here");
        const Result<> written = writeSheet(letterSheet(), format, path);
        QVERIFY(!written);
        const QString error = written.errorText();
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QVERIFY(error.startsWith(QStringLiteral("无法保存文件")));
        QCOMPARE(readAll(path), QByteArray("old contents"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({QFileInfo(path).fileName()}));
    }
    void readOnlyFolderKeepsOldFile_data() { replacesEarlierFile_data(); }

    // A target in a folder that does not exist fails cleanly too.
    void missingFolder()
    {
        QFETCH(ExportFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nicht/da.") + extension(format));
        const Result<> written = writeSheet(letterSheet(), format, path);
        QVERIFY(!written);
        const QString error = written.errorText();
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
    }
    void missingFolder_data() { replacesEarlierFile_data(); }

    // The replace step itself fails (the name is taken by a folder): the
    // temporary file is removed and the folder stays as it was.
    void targetIsFolder()
    {
        QFETCH(ExportFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("taken.") + extension(format));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
        const Result<> written = writeSheet(letterSheet(), format, path);
        QVERIFY(!written);
        const QString error = written.errorText();
        QVERIFY2(error.startsWith(QStringLiteral("无法保存文件")), qPrintable(error));
        QVERIFY(QFileInfo(path + QStringLiteral("/inner")).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QFileInfo(path).fileName()}));
    }
    void targetIsFolder_data() { replacesEarlierFile_data(); }

    // Captions: the first row of the worksheet, repeated on every printed page.
    void xlsxCaptions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("records.xlsx"));
        QVERIFY(writeSheet(recordSheet(), ExportFormat::Excel, path));
        const QByteArray workbook = unzipped(path, QStringLiteral("xl/workbook.xml"));
        QVERIFY2(workbook.contains("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Sheet1!$1:$1</definedName>"),
                 workbook.constData());
        const QByteArray sheet = unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        QCOMPARE(matches(sheet, QStringLiteral("<c r=\"[A-D]1\"[^>]*><is><t>([^<]*)</t>")),
                 QStringList({QStringLiteral("编号"), QStringLiteral("选择"), QStringLiteral("客户名称"),
                              QStringLiteral("应收款数")}));
        QCOMPARE(matches(sheet, QStringLiteral("<col min=\"(\\d+)\"[^>]*hidden=\"1\"")), QStringList({"1"}));
    }

    void emptySheet_data() { replacesEarlierFile_data(); }
    void emptySheet()
    {
        QFETCH(ExportFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.") + extension(format));
        QVERIFY(writeSheet(Sheet(3, 10), format, path));
        QVERIFY(QFileInfo(path).size() > 0);
        if (format == ExportFormat::Excel) {
            const QByteArray workbook = unzipped(path, QStringLiteral("xl/workbook.xml"));
            QCOMPARE(matches(workbook, QStringLiteral("<sheet name=\"([^\"]*)\"")), QStringList({"Sheet1"}));
        }
    }
};

TAVO_TEST_MAIN(TestExport)
#include "tst_export.moc"
