// Pages copied out of a PDF the program wrote: the copy shows the chosen
// pages exactly as the whole document printed them, in the order asked for,
// with its own document information; a document the copier does not know is
// refused with a reason, never turned into a broken file.
#include "grid/PdfPages.h"
#include "grid/Sheet.h"
#include "grid/SheetPdfWriter.h"
#include "GridTestSupport.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One page as pdftoppm draws it (a PPM image), empty when it cannot.
QByteArray pageImage(const QString &file, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {"-r", "40", "-f", QString::number(page), "-l", QString::number(page), file});
    return p.waitForFinished(60000) && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

QString info(const QString &file, const QString &field)
{
    const QRegularExpression re(QStringLiteral("^%1:\\s+(.*)$").arg(field), QRegularExpression::MultilineOption);
    return re.match(runTool(QStringLiteral("pdfinfo"), {file})).captured(1).trimmed();
}

} // namespace

class TestPdfPages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_source; // five pages: "第1页 示范单位甲" … with a table and a merged title
    QByteArray m_bytes;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QStringList names{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁"),
                                QStringLiteral("戊")};
        Sheet s(6, 5 * 12);
        for (int k = 0; k < 5; ++k) {
            const int top = k * 12 + 1;
            s.setCellText(1, top, QStringLiteral("第%1页 示范单位%2").arg(k + 1).arg(names[k]));
            s.addCellSpan(1, top, 6, 1);
            s.setFontBold(SheetRange(1, top), true);
            for (int r = top + 2; r < top + 8; ++r)
                s.setCellText(2, r, QString::number(1000.5 * (k + 1) * r, 'f', 2));
            s.setCellBorder(SheetRange(1, top + 2, 6, top + 7), BorderMask::All);
            if (k > 0)
                s.setRowPageBreak(top, true);
        }
        m_source = path(QStringLiteral("source.pdf"));
        const Result<int> written = SheetPdfWriter(s).write(m_source);
        QVERIFY2(written, qPrintable(written.errorText()));
        QCOMPARE(*written, 5);
        m_bytes = fileBytes(m_source);
    }

    // Pages 3 and 1, in that order: pixel for pixel the source's pages, the
    // other pages' texts absent, the document information as given.
    void copiesChosenPages()
    {
        const Result<PdfPages> doc = PdfPages::read(m_bytes);
        QVERIFY2(doc, qPrintable(doc.errorText()));
        QCOMPARE(doc->pageCount(), 5);
        PdfPages::Properties p;
        p.title = QStringLiteral("询证函 0003 示范单位（“引号”与(括号)\\）");
        p.subject = QStringLiteral("编号：0003");
        p.keywords = {QStringLiteral("0003"), QString(), QStringLiteral("示范单位丙")};
        p.author = QStringLiteral("示范会计师事务所");
        p.creator = QStringLiteral("Tavo函证系统");
        p.xmp = QByteArrayLiteral("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'/>"
                                  "<?xpacket end='w'?>");
        const Result<QByteArray> copy = doc->extract({2, 0}, p);
        QVERIFY2(copy, qPrintable(copy.errorText()));
        const QString out = path(QStringLiteral("copy.pdf"));
        QVERIFY(writeFile(out, *copy));

        QCOMPARE(pdfPages(out), 2);
        const QByteArray first = pageImage(out, 1);
        QVERIFY(first.size() > 1000);
        QVERIFY(first == pageImage(m_source, 3));
        QVERIFY(pageImage(out, 2) == pageImage(m_source, 1));
        const QString text = runTool(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("第3页 示范单位丙")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("第1页 示范单位甲")));
        for (const char *absent : {"示范单位乙", "示范单位丁", "示范单位戊"})
            QVERIFY2(!text.contains(QString::fromUtf8(absent)), absent);
        QCOMPARE(info(out, QStringLiteral("Title")), p.title);
        QCOMPARE(info(out, QStringLiteral("Keywords")), QStringLiteral("0003; 示范单位丙"));
        QCOMPARE(info(out, QStringLiteral("Author")), p.author);
        QCOMPARE(info(out, QStringLiteral("Creator")), p.creator);
        QCOMPARE(info(out, QStringLiteral("Metadata Stream")), QStringLiteral("yes"));
        // The copy reads as cleanly as the source: poppler reports no syntax error.
        QProcess check;
        check.start(QStringLiteral("pdftotext"), {out, QStringLiteral("/dev/null")});
        QVERIFY(check.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(check.readAllStandardError()), QString());

        // A copy can be read again and copied on: the same bytes of the page.
        const Result<PdfPages> again = PdfPages::read(*copy);
        QVERIFY2(again, qPrintable(again.errorText()));
        QCOMPARE(again->pageCount(), 2);
        const Result<QByteArray> second = again->extract({1}, {});
        QVERIFY(second);
        const QString out2 = path(QStringLiteral("copy2.pdf"));
        QVERIFY(writeFile(out2, *second));
        QVERIFY(pageImage(out2, 1) == pageImage(m_source, 1));
        QCOMPARE(info(out2, QStringLiteral("Metadata Stream")), QStringLiteral("no"));
    }

    void refusesPagesItHasNot_data()
    {
        QTest::addColumn<std::vector<int>>("pages");
        QTest::newRow("none") << std::vector<int>{};
        QTest::newRow("past the end") << std::vector<int>{0, 5};
        QTest::newRow("negative") << std::vector<int>{-1};
        QTest::newRow("twice") << std::vector<int>{1, 1};
    }

    void refusesPagesItHasNot()
    {
        QFETCH(std::vector<int>, pages);
        const Result<PdfPages> doc = PdfPages::read(m_bytes);
        QVERIFY(doc);
        const Result<QByteArray> copy = doc->extract(pages, {});
        QVERIFY(!copy);
        QVERIFY(!copy.errorText().isEmpty());
    }

    // Damaged or foreign documents: a reason, no crash, nothing made up.
    void refusesWhatItDoesNotKnow_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray pdf = fileBytes(m_source);
        const qsizetype xref = pdf.lastIndexOf("\nxref\n") + 1;
        QByteArray encrypted = pdf;
        encrypted.replace("/Root", "/Encrypt 1 0 R\n/Root");
        QByteArray updated = pdf;
        updated.replace("/Root", "/Prev 9\n/Root");
        QByteArray huge = pdf;
        const qsizetype entries = huge.indexOf('\n', huge.indexOf('\n', xref) + 1) + 1;
        huge.replace(xref, entries - xref, QByteArray("xref\n0 99999999\n"));
        QByteArray dangling = pdf;
        dangling.replace("/Parent 3 0 R", "/Parent 9999 0 R");
        // The table no longer where the end of the file says.
        QByteArray badOffset = pdf.first(pdf.lastIndexOf("startxref")) + "startxref\n" + QByteArray::number(xref + 1)
                               + "\n%%EOF\n";
        QByteArray streamTable = pdf.first(xref) + "startxref\n15\n%%EOF\n"; // points at an object, as a 1.5 table would
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a PDF") << QByteArray("PK\x03\x04 a zip file");
        QTest::newRow("cut in half") << pdf.first(pdf.size() / 2);
        QTest::newRow("no table") << pdf.first(xref);
        QTest::newRow("encrypted") << encrypted;
        QTest::newRow("incremental update") << updated;
        QTest::newRow("count beyond the file") << huge;
        QTest::newRow("reference to nothing") << dangling;
        QTest::newRow("table moved") << badOffset;
        QTest::newRow("cross-reference stream") << streamTable;
    }

    void refusesWhatItDoesNotKnow()
    {
        QFETCH(QByteArray, bytes);
        const Result<PdfPages> doc = PdfPages::read(bytes);
        QVERIFY(!doc);
        QVERIFY2(doc.errorText().startsWith(QStringLiteral("PDF的内部结构无法识别")), qPrintable(doc.errorText()));
    }
};

TAVO_TEST_MAIN(TestPdfPages)
#include "tst_pdfpages.moc"
