// The demo letters exported by tavohz-cli, as a user meets them elsewhere:
// the workbook printed by LibreOffice gives a page per letter that looks like
// our own page, its amounts and dates are values a spreadsheet can count
// with, and the HTML page begins a printed page before every letter.
#include "CliTestSupport.h"
#include "TestSupport.h"
#include "XlsxParts.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace CliTestSupport;

namespace {

QString demo()
{
    return QString::fromUtf8(TAVO_PROGRAM_DIR) + QStringLiteral("/demo.cfz");
}

// A font set without Carlito, the font LibreOffice shows for the workbooks'
// standard font Calibri: another font stands in, with wider digits, and so
// every column comes out wider than Excel makes it (as on a machine that has
// neither font).
QString fontsWithoutCarlito(const QString &folder)
{
    const QString path = folder + QStringLiteral("/fonts.conf");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
            "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
            "<selectfont><rejectfont><pattern><patelt name=\"family\"><string>Carlito</string></patelt>"
            "</pattern></rejectfont></selectfont>\n</fontconfig>\n");
    return path;
}

// Converts a workbook to PDF with LibreOffice, in a profile of its own so
// that runs side by side do not share one; with the font set fontConfig
// when one is given. The PDF's path, or "" on failure.
QString libreOfficePdf(const QString &xlsx, const QString &folder, const QString &fontConfig = {})
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        qWarning("soffice not found: scripts/setup.sh installs LibreOffice");
        return {};
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!fontConfig.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FONTCONFIG_FILE"), fontConfig);
        p.setProcessEnvironment(env);
    }
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                      QStringLiteral("--outdir"), folder, xlsx});
    // A first start sets up the profile, which takes a while on a busy machine.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        qWarning("soffice: %s", p.readAll().constData());
        return {};
    }
    const QString pdf = folder + u'/' + QFileInfo(xlsx).completeBaseName() + QStringLiteral(".pdf");
    return QFile::exists(pdf) ? pdf : QString();
}

// Where one page (from 1) has ink, as a share of the page's width and height
// (0..1000 per mille).
// The box of the page's ink in per mille of the page, above the foot
// margin when footMillimetres is given (our letters print their page
// numbers there; a workbook keeps no per-letter page numbers).
QRect inkBox(const QString &pdf, int page, const QString &folder, double footMillimetres = 0)
{
    const QString prefix = folder + QStringLiteral("/page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-gray"),
                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
                                          QString::number(page), QStringLiteral("-l"), QString::number(page), pdf,
                                          prefix});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    const QImage image(prefix + QStringLiteral(".png"));
    if (image.isNull())
        return {};
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    const int lastY = image.height() - int(footMillimetres / 297.0 * image.height());
    for (int y = 0; y < lastY; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 160) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left * 1000 / image.width(), top * 1000 / image.height()),
                 QPoint(right * 1000 / image.width(), bottom * 1000 / image.height()));
}

} // namespace

class TestLetterExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString exported(const QString &kind, const QString &suffix)
    {
        const QString out = m_dir.filePath(kind + u'.' + suffix);
        if (QFile::exists(out))
            return out;
        const Outcome o = runCli({"letters", demo(), "--kind", kind, "--out", out});
        if (o.exitCode != 0) {
            qWarning("tavohz-cli: %s", qPrintable(o.err));
            return {};
        }
        return out;
    }

private slots:
    void printsOneLetterPerPage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("letters");
        QTest::addColumn<QString>("rightmost"); // a text at the letter's right edge, one for each page of a letter
        QTest::addColumn<bool>("carlito");
        QTest::addColumn<int>("pagesPerLetter");
        QTest::newRow("counterparties") << "receivable" << 10 << "金额单位：人民币元" << true << 1;
        QTest::newRow("banks") << "bank" << 3 << "备注|是否用于担保" << true << 2;
        // Wider columns than ours: each letter still fits the paper's width
        // instead of sending its last columns onto pages of their own.
        QTest::newRow("counterparties, wider columns") << "receivable" << 10 << "金额单位：人民币元" << false << 1;
        QTest::newRow("banks, wider columns") << "bank" << 3 << "备注|是否用于担保" << false << 2;
    }
    // LibreOffice prints the workbook with the pages of each letter as we
    // print them (the standard bank letter takes two), every page whole and,
    // with the standard font's metrics, as wide and long there as ours.
    void printsOneLetterPerPage()
    {
        QFETCH(QString, kind);
        QFETCH(int, letters);
        QFETCH(QString, rightmost);
        QFETCH(bool, carlito);
        QFETCH(int, pagesPerLetter);
        const QString xlsx = exported(kind, QStringLiteral("xlsx"));
        const QString ours = exported(kind, QStringLiteral("pdf"));
        QVERIFY(!xlsx.isEmpty() && !ours.isEmpty());
        QTemporaryDir folder;
        const QString pdf =
            libreOfficePdf(xlsx, folder.path(), carlito ? QString() : fontsWithoutCarlito(folder.path()));
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(pdfPages(pdf), letters * pagesPerLetter);
        for (int page = 1; page <= letters * pagesPerLetter; ++page) {
            const QString text = pdfText(pdf, page);
            const int letter = (page - 1) / pagesPerLetter + 1;
            QVERIFY2(text.contains(QStringLiteral("编号：%1").arg(letter, 4, 10, QLatin1Char('0'))), qPrintable(text));
            QVERIFY2(text.contains(rightmost.section(u'|', (page - 1) % pagesPerLetter, (page - 1) % pagesPerLetter)), qPrintable(text));
            if (page % pagesPerLetter == 0)
                QVERIFY2(text.contains(QStringLiteral("经办人")), qPrintable(text)); // the foot of the letter
            const QRect theirs = inkBox(pdf, page, folder.path());
            const QRect own = inkBox(ours, page, folder.path(), 7.6); // margins of 0.3 inch
            QVERIFY(theirs.isValid() && own.isValid());
            const QString sizes = QStringLiteral("LibreOffice %1x%2, ours %3x%4 (per mille of the page)")
                                      .arg(theirs.width()).arg(theirs.height()).arg(own.width()).arg(own.height());
            // As wide as ours or a little wider (LibreOffice reads column
            // widths a few per cent wider than Excel does), fitted to the
            // paper; as long as ours where nothing had to shrink.
            QVERIFY2(theirs.width() >= own.width() - 40, qPrintable(sizes));
            if (carlito)
                QVERIFY2(std::abs(theirs.height() - own.height()) <= 40,
                         qPrintable(sizes + QStringLiteral(": is fonts-crosextra-carlito installed?")));
        }
    }

    void workbookValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("amounts"); // numbers in "#,##0.00"
        QTest::addColumn<QStringList>("dates");   // "serial|format"
        QTest::addColumn<QStringList>("texts");   // stay text
        const auto serial = [](int y, int m, int d) {
            return QString::number(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); // Excel's day number
        };
        QTest::newRow("counterparties")
            << "receivable" << QStringList{"1285600", "327500", "452000", "12000.5"}
            << QStringList{serial(2025, 12, 31) + QStringLiteral("|yyyy\"年\"mm\"月\"dd\"日\"")}
            << QStringList{"编号：0001", "邮政编码：100000", "东海精密铸造有限公司："};
        QTest::newRow("banks") << "bank" << QStringList{"3568420.16", "1200000", "85230.55", "987.5", "5000000"}
                               << QStringList{serial(2025, 3, 15) + QStringLiteral("|yyyy-mm-dd"),
                                              serial(2026, 3, 14) + QStringLiteral("|yyyy-mm-dd")}
                               << QStringList{"6200 0001 0000 1001", "6200 0001 0000 2001", "0.35%", "DK2025-0015",
                                              "编号：0003"};
    }
    // Amounts are numbers a spreadsheet can add up, shown as on the letter;
    // dates are dates; account numbers, letter numbers and rates stay text.
    void workbookValues()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, dates);
        QFETCH(QStringList, texts);
        const QString xlsx = exported(kind, QStringLiteral("xlsx"));
        QVERIFY(!xlsx.isEmpty());
        const auto cells = XlsxParts::cells(xlsx);
        QVERIFY(!cells.isEmpty());
        for (const QString &amount : amounts) {
            const QString ref = XlsxParts::find(cells, amount);
            QVERIFY2(!ref.isEmpty(), qPrintable(amount));
            QVERIFY2(cells[ref].type.isEmpty() || cells[ref].type == u"n", qPrintable(ref));
            QCOMPARE(cells[ref].formatCode, QStringLiteral("#,##0.00"));
        }
        for (const QString &date : dates) {
            const QString ref = XlsxParts::find(cells, date.section(u'|', 0, 0));
            QVERIFY2(!ref.isEmpty(), qPrintable(date));
            QVERIFY(cells[ref].type.isEmpty() || cells[ref].type == u"n");
            QCOMPARE(cells[ref].formatCode, date.section(u'|', 1));
        }
        for (const QString &text : texts) {
            const QString ref = XlsxParts::find(cells, text);
            QVERIFY2(!ref.isEmpty(), qPrintable(text));
            QCOMPARE(cells[ref].type, QStringLiteral("inlineStr"));
        }
    }

    void htmlBreaksBeforeEveryLetter_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("letters");
        QTest::addColumn<int>("pagesPerLetter");
        QTest::newRow("counterparties") << "receivable" << 10 << 1;
        QTest::newRow("banks") << "bank" << 3 << 2;
    }
    // Every printed page but the first begins a table of its own that
    // carries the page-break class, whose rule asks for a new page in both
    // notations: each letter, and each page a letter goes on to.
    void htmlBreaksBeforeEveryLetter()
    {
        QFETCH(QString, kind);
        QFETCH(int, letters);
        QFETCH(int, pagesPerLetter);
        const QString html = exported(kind, QStringLiteral("html"));
        QVERIFY(!html.isEmpty());
        QFile f(html);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(f.readAll());
        QVERIFY(page.contains(QStringLiteral(".page { break-before: page; page-break-before: always; }")));
        const QStringList tables = page.split(QStringLiteral("<table"));
        const int pages = letters * pagesPerLetter;
        QCOMPARE(tables.size(), pages + 1); // what precedes the first table, then one per page
        for (int i = 1; i <= pages; ++i) {
            const int letter = (i - 1) / pagesPerLetter + 1;
            QCOMPARE(tables[i].startsWith(QStringLiteral(" class=\"page\"")), i > 1);
            QVERIFY(tables[i].contains(QStringLiteral("编号：%1").arg(letter, 4, 10, QLatin1Char('0'))));
            QVERIFY(!tables[i].contains(QStringLiteral("编号：%1").arg(letter + 1, 4, 10, QLatin1Char('0'))));
        }
    }
};

TAVO_TEST_MAIN(TestLetterExport)
#include "tst_letterexport.moc"
