// Template files and the sheet set-up of a letter window, and our shipped
// templates run against the demo engagement.
#include "base/AppPaths.h"
#include "grid/SheetFile.h"
#include "letters/EnvelopeRun.h"
#include "letters/LetterRun.h"
#include "data/BankItemTables.h"
#include "letters/BankLineKinds.h"
#include "letters/LetterTemplates.h"
#include "letters/RecordFields.h"
#include "LetterTestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using namespace LetterTestSupport;

namespace {

// A4 between the grids' margins of 432 twips.
constexpr int PrintableWidth = 11906 - 2 * 432;
// Worked: the printable width is 11906 - 864 = 11042 twips and the height 16838 - 864 = 15974
// twips.
constexpr int PrintableHeight = 16838 - 2 * 432;

// Gathers the placeholder of every rule of the given layouts into one set, so a name that several
// layouts share, such as one from Engagement, is kept once.
QSet<QString> namesOf(std::initializer_list<RecordFields::Layout> layouts)
{
    QSet<QString> names;
    for (RecordFields::Layout l : layouts)
        for (const RecordFields::Rule &rule : RecordFields::rules(l))
            names.insert(QString::fromUtf16(rule.placeholder));
    return names;
}

// Collects what stands between a pair of braces in any cell of rows 1..lastRow: "编号：{发函编号}" yields
// 发函编号, and "{}" yields an empty name. Rows past lastRow are skipped, so letters generated below
// the template are not counted.
QSet<QString> placeholdersIn(const Sheet &s, int lastRow)
{
    static const QRegularExpression re(QStringLiteral("\\{([^{}]*)\\}"));
    QSet<QString> found;
    for (int r = 1; r <= lastRow; ++r)
        for (const SheetCellText &t : s.rowTexts(r))
            for (auto it = re.globalMatch(t.text); it.hasNext();)
                found.insert(it.next().captured(1));
    return found;
}

// Adds up the heights of rows first..last, both included. Hidden rows add nothing, so the sum is
// the height the rows print at. It is 0 when first is past last.
int heightOf(const Sheet &s, int first, int last)
{
    int h = 0;
    for (int r = first; r <= last; ++r)
        if (!s.isRowHidden(r))
            h += s.rowHeight(r);
    return h;
}

// Adds up the width of every column from 1 to columnCount(), with no column left out.
int widthOf(const Sheet &s)
{
    int w = 0;
    for (int c = 1; c <= s.columnCount(); ++c)
        w += s.columnWidth(c);
    return w;
}

// Every text of rows first..last that still holds a brace.
QStringList leftovers(const Sheet &s, int first, int last)
{
    // Each hit is written as "(col,row) text", so a failed compare shows where the brace is. A
    // lone '{' or '}' counts as well.
    QStringList out;
    for (int r = first; r <= last; ++r)
        for (const SheetCellText &t : s.rowTexts(r))
            if (t.text.contains(u'{') || t.text.contains(u'}'))
                out << QStringLiteral("(%1,%2) %3").arg(t.col).arg(r).arg(t.text);
    return out;
}

} // namespace

// Covers loading, sizing and showing templates, the case-blind envelope file names, and the
// templates in the program folder run against the demo account set.
class TestLetterTemplates : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;
    // Path of the program folder made in initTestCase. envelopeNamesReachOneFile points AppPaths
    // at another folder for a while and sets it back to this path.
    QString m_program;

private slots:
    void initTestCase()
    {
        // Made once for all tests. shippedTemplates and bankTemplateMarkers load their files
        // through templatePath, and demoEngagement opens demo.cfz from this folder.
        m_program = TestSupport::makeProgramFolder(m_programDir);
    }

    void prepareSizesTheSheetToItsUsedArea()
    {
        // The last used cell is (9, 38): column 9, row 38. The checks below expect the sheet cut
        // to one empty row and two empty columns past it.
        Sheet s(20, 60);
        s.setCellText(9, 38, QStringLiteral("x"));
        s.setLocked(SheetRange(1, 1, 3, 3), true);
        SheetPrintSettings p = s.printSettings();
        p.printUsedAreaOnly = true;
        s.setPrintSettings(p);
        int marginSeen = 0;
        // The callback sees the sheet while it still has its 60 rows, so the defaults it sets are
        // applied before the sheet is cut to size.
        const int rows = LetterTemplates::prepareTemplate(s, [&](Sheet &sheet) {
            SheetPrintSettings q = sheet.printSettings();
            q.marginLeft = 432;
            sheet.setPrintSettings(q);
            marginSeen = sheet.rowCount(); // the defaults come before the sizing
        });
        QCOMPARE(marginSeen, 60);
        // Row 38 + 1 = 39 rows, and column 9 + 2 = 11 columns, as checked on the next lines.
        QCOMPARE(rows, 39);
        QCOMPARE(s.rowCount(), 39);
        QCOMPARE(s.columnCount(), 11);
        QCOMPARE(s.printSettings().marginLeft, 432);
        QVERIFY(!s.printSettings().printUsedAreaOnly);
        // The lock on (1,1)-(3,3) and the used-area-only print flag set above are both gone after
        // preparing.
        QVERIFY(!s.isCellLocked(2, 2));
        QVERIFY(!s.isCellLocked(11, 39));
    }

    void formattedCellsCountAsUsed()
    {
        // A bordered empty box at the end stays part of the template.
        Sheet s(20, 60);
        s.setCellText(2, 10, QStringLiteral("x"));
        // The border covers columns 2..12 and rows 11..14, below and to the right of the only text
        // at (2, 10).
        s.setCellBorder(SheetRange(2, 11, 12, 14), BorderMask::Outline);
        // The box ends on row 14 and column 12, so 14 + 1 = 15 rows and 12 + 2 = 14 columns stay,
        // not the 11 rows the text alone would give.
        QCOMPARE(LetterTemplates::prepareTemplate(s), 15);
        QCOMPARE(s.columnCount(), 14);
    }

    void missingOrBrokenFileGivesAnEmptyTemplate_data()
    {
        // bytes is what goes into the file. When create is false no file is written at all.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("create");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("not a sheet file") << QByteArray("这不是表格文件") << true;
        // The first 20 bytes of a valid saved 3×3 sheet: the file starts right but stops part way.
        QTest::newRow("truncated") << SheetFile::toBytes(Sheet(3, 3)).left(20) << true;
    }

    void missingOrBrokenFileGivesAnEmptyTemplate()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, create);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("template_letter.ss6"));
        if (create) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The QFile closes when it leaves this block, so the bytes are on disk before
            // loadTemplate reads them.
            f.write(bytes);
        }
        // The sheet starts out as letterTemplate(), so the checks below show that a failed load
        // replaces whatever it held with one empty row and two columns instead of keeping it.
        Sheet s = letterTemplate();
        const LetterTemplates::LoadedTemplate r = LetterTemplates::loadTemplate(s, path);
        QVERIFY(!r.read.ok());
        QVERIFY(!r.read.errorText().isEmpty());
        // The returned row count agrees with the row count of the reset sheet.
        QCOMPARE(r.rows, 1);
        QCOMPARE(s.rowCount(), 1);
        QCOMPARE(s.columnCount(), 2);
        QVERIFY(s.rowTexts(1).empty());
    }

    void savedTemplateLoadsBack()
    {
        // A round trip: SheetFile::save writes the template and loadTemplate reads it into a fresh
        // sheet.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.ss6"));
        Sheet s = letterTemplate(true);
        QVERIFY(SheetFile::save(s, path));
        Sheet loaded;
        const LetterTemplates::LoadedTemplate r = LetterTemplates::loadTemplate(loaded, path);
        QVERIFY2(r.read.ok(), qPrintable(r.read.errorText()));
        QCOMPARE(r.rows, 41);
        QCOMPARE(loaded.cellText(1, 20), QStringLiteral("存款行"));
        // The span anchored at (3, 20) comes back with the same extent.
        QCOMPARE(loaded.cellSpan(3, 20).span, (SheetSpan{3, 20, 2, 1}));
    }

    void envelopeNamesReachOneFile()
    {
        QTemporaryDir dir;
        // Points the program folder at an empty temporary folder. The last line of this test
        // points it back at m_program for the tests that follow.
        AppPaths::setProgramFolderForTesting(dir.path());
        const QString lower = QDir(dir.path()).filePath(QStringLiteral("template_env.ss6"));
        // Nothing there yet: each name as written.
        QCOMPARE(LetterTemplates::envelopeSavePath(), lower);
        // Once a file exists under the lower-case name, opening and saving both resolve to it.
        QVERIFY(SheetFile::save(Sheet(2, 2), lower));
        QCOMPARE(LetterTemplates::envelopeOpenPath(), lower);
        QCOMPARE(LetterTemplates::envelopeSavePath(), lower);
        // A file kept under the other spelling is found by both names too.
        QVERIFY(QFile::rename(lower, QDir(dir.path()).filePath(QStringLiteral("TEMPLATE_ENV.SS6"))));
        // After the rename only the upper-case file exists. Both paths take its spelling, so a
        // save does not create a second, lower-case envelope template next to it.
        QCOMPARE(QFileInfo(LetterTemplates::envelopeOpenPath()).fileName(), QStringLiteral("TEMPLATE_ENV.SS6"));
        QCOMPARE(QFileInfo(LetterTemplates::envelopeSavePath()).fileName(), QStringLiteral("TEMPLATE_ENV.SS6"));
        AppPaths::setProgramFolderForTesting(m_program);
    }

    void showTemplateCutsBackAndShowsEveryRow()
    {
        Sheet s = letterTemplate();
        // 100 rows with row 3 hidden and grid lines off. showTemplate with 40 is expected to cut
        // back to 40 rows, show every row and turn the grid lines on again.
        s.setRowCount(100);
        s.setRowHidden(3, true);
        LetterTemplates::setGridLines(s, false);
        LetterTemplates::showTemplate(s, 40);
        QCOMPARE(s.rowCount(), 40);
        QVERIFY(hiddenRows(s).empty());
        QVERIFY(s.displaySettings().showHorizontalGridLines);
        QVERIFY(s.displaySettings().showVerticalGridLines);
    }

    void shippedTemplates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        // 0 means the height is not checked, 1 means one letter per page, and more than 1 means
        // that many copies stacked on one page.
        QTest::addColumn<int>("copiesPerPage");
        using L = RecordFields::Layout;
        const QSet<QString> letter = namesOf({L::Engagement, L::CounterpartyLetter});
        // Placeholders the bank-fills-in form may hold. The standard form adds, below, those of
        // every line kind its item rows can carry.
        const QSet<QString> bankFills = namesOf({L::Engagement, L::Bank, L::Deposit, L::Loan});
        QSet<QString> standard = bankFills;
        for (const BankLineKind &k : BankLineKinds::all())
            for (const RecordFields::Rule &rule : *k.rules)
                standard.insert(QString::fromUtf16(rule.placeholder));
        const QSet<QString> envelope = namesOf({L::Engagement, L::BankEnvelope});
        QTest::newRow("counterparty letter") << "template_letter.ss6" << QStringList(letter.values()) << 1;
        // The standard form runs over two pages: its letters are split by the run.
        QTest::newRow("bank letter, standard form") << "template_bletter.ss6" << QStringList(standard.values()) << 0;
        QTest::newRow("bank letter, the bank fills in") << "template_bletter2.ss6" << QStringList(bankFills.values())
                                                        << 1;
        QTest::newRow("envelope") << "template_Env.ss6" << QStringList(envelope.values()) << 3;
    }

    void shippedTemplates()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        QFETCH(int, copiesPerPage);
        Sheet s;
        const LetterTemplates::LoadedTemplate r = LetterTemplates::loadTemplate(s, LetterTemplates::templatePath(file));
        QVERIFY2(r.read.ok(), qPrintable(r.read.errorText()));
        QVERIFY(r.rows > 10);

        // Every placeholder is one the run fills.
        QSet<QString> used = placeholdersIn(s, r.rows);
        // Whatever subtract leaves is a placeholder no run fills, and the failure message lists
        // it.
        const QSet<QString> known(names.begin(), names.end());
        QVERIFY2(used.subtract(known).isEmpty(), qPrintable(QStringList(used.values()).join(u',')));

        const SheetPrintSettings p = s.printSettings();
        QCOMPARE(p.orientation, PrintOrientation::Portrait);
        QVERIFY(!p.printColHeaders);
        QVERIFY(!p.printRowHeaders);
        QVERIFY(!p.printGrid);

        // Wide enough for A4 with the run's extra columns, high enough for
        // the copies per page (a letter with its empty last row).
        Sheet run = s;
        // Only columns up to the last used one count. The allowance added below stands for the
        // columns the run adds, and the standard form's 0 takes the single-copy branch.
        const int lastUsed = run.lastUsedColumn(true);
        int width = 0;
        for (int c = 1; c <= lastUsed; ++c)
            width += run.columnWidth(c);
        width += copiesPerPage <= 1 ? Sheet::widthUnitsToTwips(4.0)
                                    : Sheet::DefaultColumnWidth + Sheet::widthUnitsToTwips(2.0);
        QVERIFY2(width <= PrintableWidth, qPrintable(QString::number(width)));
        // Uses template rows 1..r.rows only, with hidden rows counting nothing.
        const int height = heightOf(s, 1, r.rows);
        if (copiesPerPage == 0)
            return;
        // With 3 envelopes a page, the check here and the one after it bound the height: 3·h ≤
        // 15974 and 4·h > 15974, which gives h from 3994 to 5324 twips.
        QVERIFY2(copiesPerPage * height <= PrintableHeight, qPrintable(QString::number(height)));
        if (copiesPerPage > 1)
            QVERIFY((copiesPerPage + 1) * height > PrintableHeight);
    }

    void bankTemplateMarkers_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QStringList>("markers");
        // The standard form starts with items 1 and 2, then one marker per bank item table in
        // table order.
        QStringList standard{"第1项", "第2项"};
        for (const BankItemTables::Table &t : BankItemTables::all()) {
            // A number with a bracket is split after its first character. A number "3(1)" becomes
            // "第3项(1)", and a number without one, such as "5", becomes "第5项".
            const QString n = QString::fromLatin1(t.number);
            standard << (n.contains('(') ? QStringLiteral("第%1项%2").arg(n.left(1), n.mid(1))
                                         : QStringLiteral("第%1项").arg(n));
        }
        QTest::newRow("格式一") << int(LetterTemplates::BankForm::Standard) << standard;
        // The bank-fills-in form has only the two line markers 存款行 and 贷款行.
        QTest::newRow("格式二") << int(LetterTemplates::BankForm::BankFills) << QStringList{"存款行", "贷款行"};
    }

    // Every marker once, in item order, each known to the run, each row a
    // line with placeholders under a header.
    void bankTemplateMarkers()
    {
        // Only rows whose first column is non-blank after trimming are taken as markers. Every
        // other row of the template is skipped.
        QFETCH(int, form);
        QFETCH(QStringList, markers);
        Sheet s;
        const auto r = LetterTemplates::loadTemplate(
            s, LetterTemplates::templatePath(LetterTemplates::bankLetterFileName(LetterTemplates::BankForm(form))));
        QVERIFY(r.read.ok());
        QStringList found;
        for (int row = 1; row <= r.rows; ++row) {
            const QString first = s.cellText(1, row).trimmed();
            if (first.isEmpty())
                continue;
            // Each marker must be one BankLineKinds recognises, its second column must hold a
            // placeholder, and the row above must have text in column 2 as the header.
            QVERIFY2(BankLineKinds::ofMarker(first), qPrintable(first));
            found << first;
            QVERIFY2(s.cellText(2, row).contains('{'), qPrintable(first));
            QVERIFY(!s.cellText(2, row - 1).isEmpty());
        }
        // A list compare, so a marker that is missing, repeated or out of order fails.
        QCOMPARE(found, markers);
    }

    void demoEngagement_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("envelopes");
        // Number of records the run is expected to produce from the demo data: 10 counterparties
        // and 3 banks, for letters and envelopes alike.
        QTest::addColumn<int>("records");
        QTest::newRow("counterparty letters") << int(LetterKind::Counterparty) << false << 10;
        QTest::newRow("bank letters") << int(LetterKind::Bank) << false << 3;
        QTest::newRow("counterparty envelopes") << int(LetterKind::Counterparty) << true << 10;
        QTest::newRow("bank envelopes") << int(LetterKind::Bank) << true << 3;
    }

    void demoEngagement()
    {
        // Our templates on the demo: every placeholder filled, one page group per letter.
        QFETCH(int, kind);
        QFETCH(bool, envelopes);
        QFETCH(int, records);
        const Result<std::shared_ptr<Database>> opened =
            Database::open(QDir(m_program).filePath(QStringLiteral("demo.cfz")), Database::OpenMode::ReadOnly);
        QVERIFY2(opened, qPrintable(opened.errorText()));
        const std::shared_ptr<Database> db = *opened;
        Sheet s;
        const QString path = envelopes ? LetterTemplates::envelopeOpenPath()
                                       : LetterTemplates::letterTemplatePath(LetterKind(kind));
        const LetterTemplates::LoadedTemplate t = LetterTemplates::loadTemplate(s, path);
        QVERIFY(t.read.ok());
        const RunResult r = envelopes
                                ? EnvelopeRun::Generate2(LetterKind(kind), s, t.rows, *db, [](const Sheet &) { return 0; })
                                : LetterRun::Generate1(LetterKind(kind), s, t.rows, *db);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        // The run's value is the number of records it produced.
        QCOMPARE(*r, records);
        // Only the generated rows below the template are searched, since the template itself holds
        // braces on purpose.
        QCOMPARE(leftovers(s, t.rows + 1, s.rowCount()), QStringList());
        if (!envelopes) {
            // A break before each letter but the first; a letter longer than
            // a page goes on after breaks of its own.
            std::vector<int> starts{t.rows + 1};
            // Breaks inside a letter are marked by rowBreakContinues and skipped here, so the
            // count is the number of breaks between letters.
            int letterBreaks = 0;
            for (int b : s.pageBreakRows()) {
                starts.push_back(b);
                letterBreaks += s.rowBreakContinues(b) ? 0 : 1;
            }
            QCOMPARE(letterBreaks, records - 1);
            // Each page of a letter, lines included, fits the paper.
            starts.push_back(s.rowCount() + 1);
            // The last start is rowCount() + 1, so each segment i runs from its start up to the
            // row before the next one, and the last segment ends on the last row.
            for (size_t i = 0; i + 1 < starts.size(); ++i)
                QVERIFY(heightOf(s, starts[i], starts[i + 1] - 1) <= PrintableHeight);
            QVERIFY(widthOf(s) <= PrintableWidth);
        }
    }
};

TAVO_TEST_MAIN(TestLetterTemplates)
#include "tst_lettertemplates.moc"
