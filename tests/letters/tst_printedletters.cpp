// Letters as they come off the printer: long values print whole, inside
// their cells and clear of every other text, checked on the page image and
// not only in the text layer; a letter longer than a page says whose it is
// on every page.

#include "base/Units.h"
#include "grid/PageLayout.h"
#include "grid/SheetFit.h"
#include "grid/SheetPageGrid.h"
#include "grid/SheetPdfWriter.h"
#include "letters/LetterPager.h"
#include "letters/LetterRun.h"
#include "letters/MergeMaps.h"
#include "letters/TemplateBlock.h"
#include "letters/LetterTemplates.h"
#include "replies/ControlReport.h"
#include "replies/ControlSheet.h"
#include "LetterTestSupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

Q_DECLARE_METATYPE(LetterKind)

namespace {

// One run of text of a PDF page as pdftotext lays it out, in points.
struct Word
{
    QRectF box;
    QString text;
};

std::vector<std::vector<Word>> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(120000);
    std::vector<std::vector<Word>> pages;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.emplace_back();
        } else if (xml.name() == QLatin1String("word") && !pages.empty()) {
            const auto a = xml.attributes();
            const QRectF box(QPointF(a.value("xMin").toDouble(), a.value("yMin").toDouble()),
                             QPointF(a.value("xMax").toDouble(), a.value("yMax").toDouble()));
            pages.back().push_back({box, xml.readElementText()});
        }
    }
    return pages;
}

// Page `page` (from 1) at 144 dpi in grey.
QImage pdfImage(const QString &pdf, int page, const QString &outBase)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {"-r", "144", "-gray", "-png", "-singlefile", "-f", QString::number(page), "-l",
                                         QString::number(page), pdf, outBase});
    p.waitForFinished(120000);
    return QImage(outBase + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

constexpr double PixelsPerPoint = 2.0; // 144 dpi

int inkIn(const QImage &img, const QRectF &pt)
{
    const QRect px = QRectF(pt.topLeft() * PixelsPerPoint, pt.bottomRight() * PixelsPerPoint).toAlignedRect()
                         .intersected(img.rect());
    int ink = 0;
    for (int y = px.top(); y <= px.bottom(); ++y) {
        const uchar *line = img.constScanLine(y);
        for (int x = px.left(); x <= px.right(); ++x)
            ink += line[x] < 128;
    }
    return ink;
}

// Where every character of value stands on the page: the runs of its cell
// are read in order, and the run holding a character is split
// evenly among its characters (the values below are all full-width).
std::vector<QRectF> characterBoxes(const std::vector<Word> &words, const QRectF &cell, const QString &value,
                                   QList<int> *usedWords)
{
    QString all;
    std::vector<std::pair<int, int>> owner; // per character of all: word, index in the word
    for (int w = 0; w < int(words.size()); ++w) {
        // Runs whose middle lies in the cell: a neighbour's run touching
        // the cell's edge stays out.
        if (!cell.contains(words[size_t(w)].box.center()))
            continue;
        for (int i = 0; i < words[size_t(w)].text.size(); ++i) {
            all += words[size_t(w)].text.at(i);
            owner.emplace_back(w, i);
        }
    }
    const qsizetype at = all.indexOf(value);
    if (at < 0)
        return {};
    std::vector<QRectF> boxes;
    for (qsizetype k = at; k < at + value.size(); ++k) {
        const auto [w, i] = owner[size_t(k)];
        const Word &word = words[size_t(w)];
        const qreal step = word.box.width() / word.text.size();
        boxes.emplace_back(word.box.left() + i * step, word.box.top(), step, word.box.height());
        if (!usedWords->contains(w))
            usedWords->append(w);
    }
    return boxes;
}

// The cell or merged block that holds a text containing value, on page 1 of
// the layout, in points; an empty rectangle when there is none.
QRectF cellOf(const Sheet &s, const PageLayout &layout, const QString &value)
{
    SheetPageGrid grid(s, layout);
    grid.preparePage(layout.page(0));
    for (int r = grid.firstRow; r <= grid.lastRow; ++r) {
        for (const SheetCellText &t : s.rowTexts(r)) {
            if (t.col < 1 || !t.text.contains(value))
                continue;
            for (const SheetPageGrid::Block &b : grid.blocks) {
                if (b.col == t.col && b.row == r) {
                    const QRectF twips = grid.blockRect(b);
                    return QRectF(twips.topLeft() / 20.0, twips.size() / 20.0);
                }
            }
            const int vr = grid.rowIndex[size_t(r - grid.firstRow)];
            const int vc = grid.colIndex[size_t(t.col - grid.firstCol)];
            const QRectF twips = grid.cellRect(vr, vc);
            return QRectF(twips.topLeft() / 20.0, twips.size() / 20.0);
        }
    }
    return {};
}

QString repeated(const QString &unit, int chars)
{
    QString s;
    while (s.size() < chars)
        s += unit;
    return s.left(chars);
}

} // namespace

class TestPrintedLetters : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;
    QTemporaryDir m_work;
    QString m_program;
    int m_counter = 0;

    // A copy of the demo engagement changed by sql.
    std::shared_ptr<Database> demo(const QString &sql)
    {
        const QString path = m_work.filePath(QStringLiteral("demo%1.cfz").arg(++m_counter));
        if (!QFile::copy(QDir(m_program).filePath(QStringLiteral("demo.cfz")), path))
            return nullptr;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (const QString e = AccountSetFixture::runScript(path, sql); !e.isEmpty()) {
            qWarning("%s", qPrintable(e));
            return nullptr;
        }
        return Database::open(path).valueOr(nullptr);
    }

    // The kind's letters from the shipped template, printed to a PDF.
    bool print(LetterKind kind, Database &db, Sheet &s, QString *pdf)
    {
        const LetterTemplates::LoadedTemplate t = LetterTemplates::loadTemplate(s, LetterTemplates::letterTemplatePath(kind));
        if (!t.read.ok())
            return false;
        const RunResult r = LetterRun::Generate1(kind, s, t.rows, db);
        if (!r.ok()) {
            qWarning("%s", qPrintable(r.errorText()));
            return false;
        }
        *pdf = m_work.filePath(QStringLiteral("letters%1.pdf").arg(++m_counter));
        return SheetPdfWriter(s).write(*pdf).ok();
    }

    // Every character of value, in the sheet printed to pdf, is on page 1,
    // inside its cell, inked on the page image and clear of every other text.
    void checkPrintedWhole(const Sheet &s, const QString &pdf, const QString &value,
                           const QPageSize &paper = QPageSize())
    {
        const PageLayout layout(s, paper);
        const QRectF cell = cellOf(s, layout, value);
        QVERIFY2(!cell.isEmpty(), "the value is in no cell of page 1");

        const std::vector<std::vector<Word>> pages = pdfWords(pdf);
        QVERIFY(!pages.empty());
        QList<int> own;
        const std::vector<QRectF> chars = characterBoxes(pages[0], cell, value, &own);
        QCOMPARE(int(chars.size()), int(value.size()));
        const QImage img = pdfImage(pdf, 1, m_work.filePath(QStringLiteral("page%1").arg(++m_counter)));
        QVERIFY(!img.isNull());
        const QRectF sheetOfPaper(0, 0, img.width() / PixelsPerPoint, img.height() / PixelsPerPoint);
        for (size_t i = 0; i < chars.size(); ++i) {
            const QRectF box = chars[i];
            const QString where = QStringLiteral("character %1 of %2 at (%3, %4)")
                                      .arg(i + 1).arg(value.size()).arg(box.x()).arg(box.y());
            QVERIFY2(sheetOfPaper.contains(box), qPrintable(where + " is off the paper"));
            // Half a point of slack for the text layer's rounding.
            QVERIFY2(cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box), qPrintable(where + " is outside its cell"));
            // A glyph clipped away leaves blank paper where the text layer has it.
            QVERIFY2(inkIn(img, box.adjusted(1, 1, -1, -1)) > 0, qPrintable(where + " is not printed"));
            for (int w = 0; w < int(pages[0].size()); ++w) {
                if (own.contains(w))
                    continue;
                const QRectF other = pages[0][size_t(w)].box.adjusted(0.5, 0.5, -0.5, -0.5);
                QVERIFY2(!other.intersects(box),
                         qPrintable(where + " is printed over by \"" + pages[0][size_t(w)].text + "\""));
            }
        }
    }

private slots:
    void initTestCase()
    {
        m_program = TestSupport::makeProgramFolder(m_programDir);
        QVERIFY(m_work.isValid());
    }

    void longValuesPrintWhole_data()
    {
        QTest::addColumn<LetterKind>("kind");
        QTest::addColumn<QString>("sql");   // %1: the value
        QTest::addColumn<QString>("value"); // what must print whole on page 1

        struct Field
        {
            const char *name;
            LetterKind kind;
            const char *sql;
        };
        // The first letter of each kind: counterparty 1 (number 0001) and the
        // first bank.
        const Field fields[] = {
            {"reply address", LetterKind::Counterparty, "UPDATE Project SET Address = '%1';"},
            {"counterparty name", LetterKind::Counterparty,
             "UPDATE ARAP SET ClientName = '%1' WHERE \"No\" = '0001'; UPDATE Client SET ClientName = '%1' "
             "WHERE ClientID = (SELECT ClientID FROM ARAP WHERE \"No\" = '0001');"},
            {"balance note", LetterKind::Counterparty, "UPDATE ARAP SET Note = '%1' WHERE \"No\" = '0001';"},
            {"bank reply address", LetterKind::Bank, "UPDATE Project SET Address = '%1';"},
            {"bank name", LetterKind::Bank,
             "UPDATE Client SET ClientName = '%1' WHERE ClientID = (SELECT MIN(ClientID) FROM Client WHERE Type = 1);"},
            {"deposit note", LetterKind::Bank,
             "UPDATE BankSaving SET Note = '%1' WHERE SavingID = (SELECT MIN(SavingID) FROM BankSaving WHERE BankID = "
             "(SELECT MIN(ClientID) FROM Client WHERE Type = 1));"},
            // The narrowest column of the standard form's deposits.
            {"deposit restriction", LetterKind::Bank,
             "UPDATE BankSaving SET Restriction = '%1' WHERE SavingID = (SELECT MIN(SavingID) FROM BankSaving WHERE "
             "BankID = (SELECT MIN(ClientID) FROM Client WHERE Type = 1));"},
            {"loan collateral", LetterKind::Bank,
             "UPDATE BankLoan SET Collateral = '%1' WHERE BankID = (SELECT MIN(ClientID) FROM Client WHERE Type = 1);"},
            {"closed account", LetterKind::Bank,
             "UPDATE BankClosed SET AccountName = '%1' WHERE BankID = (SELECT MIN(ClientID) FROM Client WHERE Type = 1);"},
        };
        // Lengths: one that fits, one a line too long for the cell, and
        // three times that.
        const std::pair<const char *, int> lengths[] = {{"fits", 8}, {"a line too long", 45}, {"three times", 135}};
        const QString unit = QStringLiteral("示范省东海区港城路精密工业园区三期座楼室");
        for (const Field &f : fields) {
            for (const auto &[lengthName, chars] : lengths) {
                const QString value = repeated(unit, chars);
                QTest::addRow("%s, %s", f.name, lengthName)
                    << f.kind << QString::fromUtf8(f.sql).arg(value) << value;
            }
        }
        // A cell that keeps to one line: a name a third too long for it
        // prints smaller, whole.
        const QString contact = repeated(unit, 12);
        QTest::addRow("contact person, a third too long")
            << LetterKind::Counterparty << QStringLiteral("UPDATE Project SET Contact = '%1';").arg(contact) << contact;
    }

    void longValuesPrintWhole()
    {
        QFETCH(LetterKind, kind);
        QFETCH(QString, sql);
        QFETCH(QString, value);
        const std::shared_ptr<Database> db = demo(sql);
        QVERIFY(db);
        Sheet s;
        QString pdf;
        QVERIFY(print(kind, *db, s, &pdf));
        checkPrintedWhole(s, pdf, value);
    }

    // The standard bank letters of the demo as they print: nothing cut,
    // every struck-through item's "/" inked on its page, and each of items 1
    // to 14 on paper under its heading.
    void demoStandardBankLetters()
    {
        const std::shared_ptr<Database> db = demo(QString());
        QVERIFY(db);
        Sheet s;
        QString pdf;
        QVERIFY(print(LetterKind::Bank, *db, s, &pdf));
        QVERIFY(SheetFit::cutTexts(s, PageLayout(s)).empty());
        const std::vector<std::vector<Word>> pages = pdfWords(pdf);
        QCOMPARE(int(pages.size()), 6);
        int strikes = 0;
        for (int p = 0; p < int(pages.size()); ++p) {
            const QImage img = pdfImage(pdf, p + 1, m_work.filePath(QStringLiteral("std%1").arg(++m_counter)));
            QVERIFY(!img.isNull());
            for (const Word &w : pages[size_t(p)]) {
                if (w.text != QLatin1String("/"))
                    continue;
                ++strikes;
                QVERIFY2(inkIn(img, w.box) > 0, qPrintable(QStringLiteral("page %1").arg(p + 1)));
            }
        }
        // Three letters with most items struck, each through a row of cells.
        QVERIFY2(strikes > 3 * 40, qPrintable(QString::number(strikes)));
        for (int letter = 0; letter < 3; ++letter) {
            QString text;
            for (int p = 2 * letter; p < 2 * letter + 2; ++p)
                for (const Word &w : pages[size_t(p)])
                    text += w.text;
            for (int item = 1; item <= 14; ++item)
                QVERIFY2(text.contains(QStringLiteral("%1．").arg(item)), qPrintable(QString::number(item)));
        }
    }

    void controlSheetLongValues_data()
    {
        QTest::addColumn<QString>("sql"); // %1: the value
        QTest::addColumn<int>("chars");
        const std::pair<const char *, const char *> fields[] = {
            {"counterparty name", "UPDATE ARAP SET ClientName = '%1' WHERE \"No\" = '0001';"},
            {"reply note", "UPDATE Reply SET Note = '%1' WHERE Kind = 0 AND LetterNo = '0001';"},
        };
        for (const auto &[name, sql] : fields)
            for (int chars : {8, 45, 135})
                QTest::addRow("%s, %d characters", name, chars) << QString::fromUtf8(sql) << chars;
    }

    void controlSheetLongValues()
    {
        // The control sheet's names and notes wrap in their columns as well.
        QFETCH(QString, sql);
        QFETCH(int, chars);
        const QString value = repeated(QStringLiteral("示范省东海区港城路精密工业园区三期座楼室"), chars);
        const std::shared_ptr<Database> db = demo(sql.arg(value));
        QVERIFY(db);
        const Result<QList<ControlRow>> rows = ControlSheet::load(*db, LetterKind::Counterparty);
        QVERIFY2(rows, qPrintable(rows.errorText()));
        const Result<ControlSheet::Engagement> engagement = ControlSheet::loadEngagement(*db);
        QVERIFY(engagement);
        Sheet s;
        ControlReport::build(s, LetterKind::Counterparty, *rows, *engagement);
        const QString pdf = m_work.filePath(QStringLiteral("control%1.pdf").arg(++m_counter));
        // On A3 across, as the control sheets print.
        const QPageSize a3(QPageSize::A3);
        SheetPdfWriter writer(s);
        writer.setPaper(a3);
        QVERIFY(writer.write(pdf).ok());
        checkPrintedWhole(s, pdf, value, a3);
    }

    void tooLongEvenSmallIsNamed()
    {
        // Far too long for its one-line cell even at the smallest size: the
        // check before sending names it, and nothing else.
        const QString contact = repeated(QStringLiteral("示范省东海区港城路"), 40);
        const std::shared_ptr<Database> db = demo(QStringLiteral("UPDATE Project SET Contact = '%1';").arg(contact));
        QVERIFY(db);
        Sheet s;
        QString pdf;
        QVERIFY(print(LetterKind::Counterparty, *db, s, &pdf));
        const std::vector<SheetFit::CutText> cut = SheetFit::cutTexts(s, PageLayout(s));
        QCOMPARE(int(cut.size()), 10); // once in each letter
        for (const SheetFit::CutText &c : cut)
            QCOMPARE(c.text, QStringLiteral("联系人：") + contact);
    }

    void rowsTallerThanAPageStillEnd()
    {
        // A row taller than what a page leaves under the heading stays on
        // its page instead of being moved on for ever.
        Sheet s(2, 3);
        for (int r = 1; r <= 3; ++r)
            s.setCellText(1, r, QStringLiteral("行%1").arg(r));
        s.setRowHeight(2, 20000);
        TemplateBlock block(s, 3);
        MergeMaps maps;
        QVERIFY(block.appendCopy(0, maps).ok());
        QVERIFY(LetterPager(10000).paginate(block, 4, {}, QStringLiteral("续")).ok());
        QCOMPARE(block.rowsInUse(), 8); // the copy's rows 1, heading, 2, heading, 3
        QStringList texts;
        for (int r = 4; r <= 8; ++r)
            texts << s.cellText(1, r) + (s.rowPageBreak(r) ? QStringLiteral("|") : QString());
        QCOMPARE(texts, (QStringList{"行1", "续|", "行2", "续|", "行3"}));
        QVERIFY(s.rowBreakContinues(5) && s.rowBreakContinues(7));
    }

    void longBankLetterGoesOnWithItsHeadings()
    {
        // 30 deposit lines for the first bank: its letter runs over more
        // pages, each with the number and the bank, the deposit table's header
        // again on the second, and the letter's own page numbers at the foot.
        const QString bank = QStringLiteral("(SELECT MIN(ClientID) FROM Client WHERE Type = 1)");
        QString sql = QStringLiteral("DELETE FROM BankSaving WHERE BankID = %1;").arg(bank);
        for (int i = 1; i <= 30; ++i)
            sql += QStringLiteral("INSERT INTO BankSaving (BankID, BankName, AccountName, BankAccount, CurrencyName, "
                                  "Money, Rate, Note) VALUES (%1, '', '示范市江南机械制造有限公司', '6200 0001 %2', "
                                  "'人民币', %3, '0.35%', '');")
                       .arg(bank).arg(i, 4, 10, QLatin1Char('0')).arg(1000.25 * i);
        const std::shared_ptr<Database> db = demo(sql);
        QVERIFY(db);
        Sheet s;
        QString pdf;
        QVERIFY(print(LetterKind::Bank, *db, s, &pdf));
        const QString bankName =
            db->openRecordset(QStringLiteral("SELECT ClientName FROM Client WHERE ClientID = %1").arg(bank)).value(0).toString();
        QVERIFY(!bankName.isEmpty());

        const std::vector<std::vector<Word>> pages = pdfWords(pdf);
        auto pageText = [&](int i) {
            QString t;
            for (const Word &w : pages[size_t(i)])
                t += w.text;
            return t;
        };
        // The first letter's pages: those that say its number.
        int n = 0;
        while (n < int(pages.size()) && pageText(n).contains(QStringLiteral("编号：0001")))
            ++n;
        QVERIFY2(n >= 3, qPrintable(QString::number(n)));
        for (int i = 0; i < n; ++i) {
            const QString t = pageText(i);
            QVERIFY2(t.contains(bankName), qPrintable(QString::number(i + 1)));
            QVERIFY2(t.contains(QStringLiteral("第%1页共%2页").arg(i + 1).arg(n)), qPrintable(t.right(40)));
        }
        // The deposit table runs over the first break: its header on both pages.
        for (int i = 0; i < 2; ++i) {
            // The header's captions are cells of their own; the text layer
            // need not keep them in a row.
            for (const char *caption : {"帐户名称", "银行帐号", "币种", "利率", "余额", "备注"})
                QVERIFY2(pageText(i).contains(QString::fromUtf8(caption)), caption);
        }
        QVERIFY(pageText(n).contains(QStringLiteral("编号：0002")));
        QVERIFY(pageText(n).contains(QStringLiteral("第1页共")));
        // Every deposit line printed once, whole: no line split by the break.
        QString both;
        for (int i = 0; i < n; ++i)
            both += pageText(i);
        for (int i = 1; i <= 30; ++i)
            QCOMPARE(both.count(QStringLiteral("62000001%1").arg(i, 4, 10, QLatin1Char('0'))), 1);
        // The layout agrees: the second page starts at the heading row.
        const PageLayout layout(s);
        QCOMPARE(layout.sectionPage(1).number, 2);
        QCOMPARE(layout.sectionPage(1).count, n);
    }
};

TAVO_TEST_MAIN(TestPrintedLetters)
#include "tst_printedletters.moc"
