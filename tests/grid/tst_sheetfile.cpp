#include "grid/Sheet.h"
#include "grid/SheetFile.h"
#include "grid/SheetNotifier.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <functional>

namespace {

// A sheet that uses every feature the file keeps.
Sheet fullSheet()
{
    Sheet s(8, 30);
    s.setDefaultColumnWidth(1300);
    s.setDefaultRowHeight(320);
    s.setCellText(1, 1, QStringLiteral("致：{客户名称}"));
    s.setCellText(2, 2, QStringLiteral("多行\n文字\t和 \"引号\" 与 \\ 反斜杠"));
    s.setCellText(8, 30, QStringLiteral("最后"));
    s.setColumnHeaderText(3, QStringLiteral("银行帐号"));
    s.setRowHeaderText(4, QStringLiteral("1"));
    s.setCellText(0, 0, QStringLiteral("角"));

    s.setFontName({1, 1, 3, 2}, QStringLiteral("楷体_GB2312"));
    s.setFontSize({1, 1}, 22.5);
    s.setFontBold({1, 1}, true);
    s.setFontItalic({2, 2}, true);
    s.setFontUnderline({3, 3}, true);
    s.setWordWrap({2, 2}, true);
    s.setHAlign({1, 5, 8, 5}, HAlign::Center);
    s.setVAlign({1, 6}, VAlign::Bottom);
    s.setForeColor({1, 7}, QColor(0xC0, 0xFF, 0xFF));
    s.setBackColor({2, 7}, QColor(0x80, 0x80, 0xFF));
    s.setCellBorder({2, 10, 6, 14}, BorderMask::All, QColor(Qt::black));
    s.setCellBorder({1, 16, 8, 20}, BorderMask::Outline, QColor(Qt::darkGreen), BorderLine::Thick);
    s.setCellType({4, -1}, CellType::CheckBox);
    s.setCellType({5, -1}, CellType::Number);
    s.setNumberFormat({5, -1}, QStringLiteral("#,##0.000"));
    s.setCellType({6, 3}, CellType::Date);
    s.setDateFormat({6, 3}, QStringLiteral("yyyy年M月d日"));
    s.setCellType({7, 3}, CellType::StaticText);
    s.setEditMaxLength({8, -1}, 50);
    s.setLocked({3, -1}, true);
    s.setCellText(4, 8, QStringLiteral("1"));
    s.setCellText(5, 8, QStringLiteral("12000.5"));
    s.setCellText(6, 3, QStringLiteral("2024-12-31"));

    s.setColumnWidth(1, 3720);
    s.setColumnWidth(0, 400);
    s.setColumnHidden(2, true);
    s.setColumnItemData(7, 1);
    s.setColumnItemData(6, -5);
    s.setColumnMerge(3, ColumnMerge::Always);
    s.setColumnFieldName(3, QStringLiteral("BankAccount"));
    s.setRowHeight(1, 900);
    s.setRowHeight(0, 250);
    s.setRowHidden(3, true);
    s.setRowPageBreak(21, true);
    s.setRowItemData(9, 1);

    s.addCellSpan(1, 1, 8, 1);
    s.addCellSpan(2, 22, 3, 4);
    s.addCellSpan(6, 22, 2, 2);

    s.setSelection({2, 3, 5, 9});
    s.setActiveCell(4, 7);

    SheetPrintSettings p;
    p.marginLeft = 432;
    p.marginRight = 500;
    p.marginTop = 1440;
    p.marginBottom = 0;
    p.orientation = PrintOrientation::Landscape;
    p.printColHeaders = false;
    p.printRowHeaders = false;
    p.printGrid = false;
    p.printBorder = false;
    p.printUsedAreaOnly = false;
    p.printColor = false;
    p.printShadows = false;
    p.printType = 1;
    p.header = QStringLiteral("函证");
    p.footer = QStringLiteral("第 1 页");
    s.setPrintSettings(p);

    SheetDisplaySettings d;
    d.showHorizontalGridLines = false;
    d.showVerticalGridLines = false;
    d.showColumnHeaders = false;
    d.showRowHeaders = false;
    d.headerBackColor = QColor(Qt::white);
    d.selectionBackColor = QColor(0xC0, 0xC0, 0xFF);
    d.selectionForeColor = QColor(Qt::black);
    d.lockedBackColor = QColor(Qt::white);
    d.alternateRows = true;
    d.oddRowBackColor = QColor(Qt::white);
    d.oddRowForeColor = QColor(Qt::black);
    d.evenRowBackColor = QColor(255, 255, 239);
    d.evenRowForeColor = QColor(Qt::black);
    d.calendarShortDayNames = QStringList{"日", "一", "二", "三", "四", "五", "六"};
    d.calendarOkText = QStringLiteral("确定");
    d.calendarCancelText = QStringLiteral("取消");
    s.setDisplaySettings(d);
    return s;
}

// Everything a reader of the sheet can observe.
void compareSheets(const Sheet &a, const Sheet &b, bool formats = true)
{
    QCOMPARE(b.rowCount(), a.rowCount());
    QCOMPARE(b.columnCount(), a.columnCount());
    for (int r = 0; r <= a.rowCount(); ++r) {
        for (int c = 0; c <= a.columnCount(); ++c) {
            QCOMPARE(b.cellText(c, r), a.cellText(c, r));
            if (formats) {
                QVERIFY2(b.cellStyle(c, r) == a.cellStyle(c, r), qPrintable(QStringLiteral("style %1,%2").arg(c).arg(r)));
                QCOMPARE(b.cellHasOwnStyle(c, r), a.cellHasOwnStyle(c, r));
            } else {
                QCOMPARE(b.cellStyle(c, r), SheetStyle());
            }
        }
    }
    if (!formats) {
        QVERIFY(b.spans().empty());
        return;
    }
    QCOMPARE(b.defaultRowHeight(), a.defaultRowHeight());
    QCOMPARE(b.defaultColumnWidth(), a.defaultColumnWidth());
    for (int r = 0; r <= a.rowCount(); ++r) {
        QCOMPARE(b.rowHeight(r), a.rowHeight(r));
        QCOMPARE(b.isRowHeightSet(r), a.isRowHeightSet(r));
        QCOMPARE(b.isRowHidden(r), a.isRowHidden(r));
        QCOMPARE(b.rowPageBreak(r), a.rowPageBreak(r));
        QCOMPARE(b.rowItemData(r), a.rowItemData(r));
    }
    for (int c = 0; c <= a.columnCount(); ++c) {
        QCOMPARE(b.columnWidth(c), a.columnWidth(c));
        QCOMPARE(b.isColumnHidden(c), a.isColumnHidden(c));
        QCOMPARE(b.columnItemData(c), a.columnItemData(c));
        QCOMPARE(b.columnMerge(c), a.columnMerge(c));
        QCOMPARE(b.columnFieldName(c), a.columnFieldName(c));
        QCOMPARE(b.style(b.columnStyleIndex(c)), a.style(a.columnStyleIndex(c)));
    }
    QVERIFY(b.spans() == a.spans());
    QCOMPARE(b.selection(), a.selection());
    QCOMPARE(b.activeColumn(), a.activeColumn());
    QCOMPARE(b.activeRow(), a.activeRow());
    QVERIFY(b.printSettings() == a.printSettings());
    QVERIFY(b.displaySettings() == a.displaySettings());
}

// A loaded sheet must hold together whatever the file said.
void checkConsistent(const Sheet &s)
{
    const std::vector<SheetSpan> &spans = s.spans();
    for (size_t i = 0; i < spans.size(); ++i) {
        const SheetSpan &sp = spans[i];
        QVERIFY(sp.col >= 1 && sp.row >= 1 && sp.lastCol() <= s.columnCount() && sp.lastRow() <= s.rowCount());
        QVERIFY(sp.cols * qint64(sp.rows) > 1);
        if (i > 0)
            QVERIFY(spans[i - 1].row < sp.row || (spans[i - 1].row == sp.row && spans[i - 1].col < sp.col));
        for (size_t j = i + 1; j < spans.size() && spans[j].row <= sp.lastRow(); ++j)
            QVERIFY(!sp.intersects(spans[j]));
    }
    for (int r = 0; r <= s.rowCount(); ++r) {
        int previous = -1;
        for (const SheetCellText &t : s.rowTexts(r)) {
            QVERIFY(t.col > previous && t.col <= s.columnCount() && !t.text.isEmpty());
            previous = t.col;
        }
    }
}

QJsonObject baseObject()
{
    Sheet s(4, 10);
    s.setCellText(1, 1, QStringLiteral("甲"));
    s.setFontBold({2, 2}, true);
    s.addCellSpan(1, 5, 2, 2);
    return QJsonDocument::fromJson(SheetFile::toBytes(s)).object();
}

QByteArray mutated(const std::function<void(QJsonObject &)> &change)
{
    QJsonObject o = baseObject();
    change(o);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

class TestSheetFile : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip()
    {
        const Sheet original = fullSheet();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("template_letter.ss6"));
        const Result<> saved = SheetFile::save(original, path);
        QVERIFY2(saved, qPrintable(saved.errorText()));

        Sheet loaded(3, 3);
        loaded.setCellText(1, 1, QStringLiteral("旧内容"));
        QSignalSpy reset(loaded.notifier(), &SheetNotifier::reset);
        const Result<> read = SheetFile::load(loaded, path);
        QVERIFY2(read, qPrintable(read.errorText()));
        QCOMPARE(reset.count(), 1);
        compareSheets(original, loaded);
        // The file is valid UTF-8 JSON with its name and version, and writing is stable.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(root.value(QLatin1String("format")).toString(), QStringLiteral("tavo-sheet"));
        QCOMPARE(root.value(QLatin1String("version")).toInt(), 1);
        QCOMPARE(SheetFile::toBytes(loaded), SheetFile::toBytes(original));
        QCOMPARE(loaded.displayText(5, 8), QStringLiteral("12,000.500"));
        QCOMPARE(loaded.displayText(6, 3), QStringLiteral("2024年12月31日"));
    }

    // A file written by hand, as the shipped templates are: the format is a
    // contract, not whatever the writer happens to produce.
    void handWrittenFile()
    {
        Sheet s;
        const Result<> read = SheetFile::load(s, TestSupport::testData(QStringLiteral("grid/data/letter_sample.ss6")));
        QVERIFY2(read, qPrintable(read.errorText()));
        QCOMPARE(s.columnCount(), 6);
        QCOMPARE(s.rowCount(), 12);
        QCOMPARE(s.columnHeaderText(1), QStringLiteral("项目"));
        QCOMPARE(s.cellText(1, 1), QStringLiteral("询 证 函"));
        QCOMPARE(s.cellStyle(1, 1).fontName, QStringLiteral("楷体_GB2312"));
        QCOMPARE(s.cellStyle(1, 1).fontSize, 22.5);
        QCOMPARE(s.cellStyle(1, 1).hAlign, HAlign::Center);
        QCOMPARE(s.cellStyle(2, 5).borders[BorderBottom].line, BorderLine::Thin);
        QCOMPARE(s.cellType(5, 9), CellType::Number); // column style
        QCOMPARE(s.displayText(5, 6), QStringLiteral("12,000.50"));
        QCOMPARE(s.columnFieldName(5), QStringLiteral("Money"));
        QCOMPARE(s.columnWidth(1), 3720);
        QVERIFY(s.isColumnHidden(6));
        QCOMPARE(s.columnItemData(6), 1);
        QCOMPARE(s.rowHeight(1), 720);
        QCOMPARE(s.pageBreakRows(), std::vector<int>{7});
        QVERIFY(s.isRowHidden(12));
        QCOMPARE(s.cellSpan(3, 4).span, (SheetSpan{2, 3, 3, 2}));
        QCOMPARE(s.cellSpan(6, 1).status, SpanStatus::Inside);
        QCOMPARE(s.printSettings().orientation, PrintOrientation::Landscape);
        QCOMPARE(s.printSettings().marginTop, 432);
        QVERIFY(!s.printSettings().printGrid);
        QVERIFY(s.printSettings().printColHeaders);
        QVERIFY(!s.displaySettings().showHorizontalGridLines);
        QVERIFY(s.displaySettings().showVerticalGridLines);
        QCOMPARE(s.lastUsedRow(), 6);
        QCOMPARE(s.lastUsedColumn(), 5);
    }

    void dataOnly()
    {
        const Sheet original = fullSheet();
        const Result<Sheet> r = SheetFile::fromBytes(SheetFile::toBytes(original, true));
        QVERIFY2(r, qPrintable(r.errorText()));
        compareSheets(original, *r, false);
        QVERIFY(!r->isColumnHidden(2));
        QCOMPARE(r->printSettings(), SheetPrintSettings());
    }

    void emptySheet()
    {
        const Result<Sheet> r = SheetFile::fromBytes(SheetFile::toBytes(Sheet()));
        QVERIFY2(r, qPrintable(r.errorText()));
        QCOMPARE(r->rowCount(), 0);
        QCOMPARE(r->columnCount(), 0);
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray valid = QJsonDocument(baseObject()).toJson(QJsonDocument::Compact);
        auto set = [](const char *key, QJsonValue v) {
            return mutated([key, v](QJsonObject &o) { o[QLatin1String(key)] = v; });
        };
        auto without = [](const char *key) { return mutated([key](QJsonObject &o) { o.remove(QLatin1String(key)); }); };

        QTest::newRow("empty") << QByteArray() << "空的";
        QTest::newRow("blanks") << QByteArray(" \n ") << "空的";
        QTest::newRow("not json") << QByteArray("hello") << "已损坏";
        QTest::newRow("truncated") << valid.left(valid.size() / 2) << "已损坏";
        QTest::newRow("one byte short") << valid.chopped(1) << "已损坏";
        QTest::newRow("array at the top") << QByteArray("[1,2]") << "不是本程序";
        QTest::newRow("other format") << set("format", "xlsx") << "不是本程序";
        QTest::newRow("no format") << without("format") << "不是本程序";
        QTest::newRow("no version") << without("version") << "version";
        QTest::newRow("newer version") << set("version", 2) << "较新版本";
        QTest::newRow("negative rows") << set("rowCount", -1) << "rowCount";
        QTest::newRow("huge rows") << set("rowCount", 1e12) << "rowCount";
        QTest::newRow("too many columns") << set("columnCount", Sheet::MaxColumns + 1) << "columnCount";
        QTest::newRow("fractional columns") << set("columnCount", 2.5) << "columnCount";
        QTest::newRow("rows as text") << set("rowCount", "10") << "rowCount";
        QTest::newRow("no row count") << without("rowCount") << "rowCount";
        QTest::newRow("cells not an array") << set("cells", QJsonObject()) << "cells";
        QTest::newRow("cell row out of range") << set("cells", QJsonArray{QJsonArray{11, 1, "x"}}) << "cells[0][0]";
        QTest::newRow("cell column negative") << set("cells", QJsonArray{QJsonArray{1, -1, "x"}}) << "cells[0][1]";
        QTest::newRow("cell column past the end") << set("cells", QJsonArray{QJsonArray{1, 5, "x"}}) << "cells[0][1]";
        QTest::newRow("cell text a number") << set("cells", QJsonArray{QJsonArray{1, 1, 5}}) << "cells[0][2]";
        QTest::newRow("cell too short") << set("cells", QJsonArray{QJsonArray{1, 1}}) << "cells[0]";
        QTest::newRow("cell not an array") << set("cells", QJsonArray{QJsonValue("x")}) << "cells[0]";
        QTest::newRow("duplicate cell")
            << set("cells", QJsonArray{QJsonArray{1, 1, "x"}, QJsonArray{2, 2, "y"}, QJsonArray{1, 1, "z"}}) << "重复";
        QTest::newRow("unknown style") << set("cells", QJsonArray{QJsonArray{1, 1, "x", 7}}) << "cells[0][3]";
        QTest::newRow("enormous text")
            << set("cells", QJsonArray{QJsonArray{1, 1, QString(SheetFile::MaxTextLength + 1, u'字')}}) << "太长";
        QTest::newRow("style not an object") << set("styles", QJsonArray{1}) << "styles[0]";
        QTest::newRow("bold as text") << set("styles", QJsonArray{QJsonObject{{"bold", "yes"}}}) << "styles[0].bold";
        QTest::newRow("bad colour") << set("styles", QJsonArray{QJsonObject{{"back", "blue"}}}) << "styles[0].back";
        QTest::newRow("alignment 3") << set("styles", QJsonArray{QJsonObject{{"h", 3}}}) << "styles[0].h";
        QTest::newRow("font size 0") << set("styles", QJsonArray{QJsonObject{{"size", 0}}}) << "styles[0].size";
        QTest::newRow("empty font") << set("styles", QJsonArray{QJsonObject{{"font", " "}}}) << "styles[0].font";
        QTest::newRow("unknown cell type") << set("styles", QJsonArray{QJsonObject{{"type", "button"}}})
                                           << "styles[0].type";
        QTest::newRow("three borders")
            << set("styles", QJsonArray{QJsonObject{{"borders", QJsonArray{QJsonValue(), QJsonValue(), QJsonValue()}}}})
            << "styles[0].borders";
        QTest::newRow("border line 99")
            << set("styles", QJsonArray{QJsonObject{
                   {"borders", QJsonArray{QJsonArray{99, "#000000"}, QJsonValue(), QJsonValue(), QJsonValue()}}}})
            << "styles[0].borders[0][0]";
        QTest::newRow("span outside") << set("spans", QJsonArray{QJsonArray{4, 1, 2, 1}}) << "spans[0][2]";
        QTest::newRow("span below") << set("spans", QJsonArray{QJsonArray{1, 10, 1, 2}}) << "spans[0][3]";
        QTest::newRow("span anchor 0") << set("spans", QJsonArray{QJsonArray{0, 1, 2, 1}}) << "spans[0][0]";
        QTest::newRow("span negative size") << set("spans", QJsonArray{QJsonArray{1, 1, -2, 1}}) << "spans[0][2]";
        QTest::newRow("span of one cell") << set("spans", QJsonArray{QJsonArray{1, 1, 1, 1}}) << "spans[0]";
        QTest::newRow("spans overlapping")
            << set("spans", QJsonArray{QJsonArray{1, 1, 2, 3}, QJsonArray{3, 1, 2, 2}, QJsonArray{2, 3, 2, 1}})
            << "spans[2]";
        QTest::newRow("span inside another")
            << set("spans", QJsonArray{QJsonArray{1, 1, 4, 4}, QJsonArray{2, 2, 2, 1}}) << "重叠";
        QTest::newRow("columns twice")
            << set("columns", QJsonArray{QJsonObject{{"col", 1}}, QJsonObject{{"col", 1}, {"width", 5}}}) << "重复";
        QTest::newRow("column width negative")
            << set("columns", QJsonArray{QJsonObject{{"col", 1}, {"width", -5}}}) << "columns[0].width";
        QTest::newRow("column without number") << set("columns", QJsonArray{QJsonObject{{"width", 5}}})
                                               << "columns[0].col";
        QTest::newRow("row height huge") << set("rows", QJsonArray{QJsonObject{{"row", 1}, {"height", 1e9}}})
                                         << "rows[0].height";
        QTest::newRow("row past the end") << set("rows", QJsonArray{QJsonObject{{"row", 11}}}) << "rows[0].row";
        QTest::newRow("hidden as number") << set("rows", QJsonArray{QJsonObject{{"row", 1}, {"hidden", 1}}})
                                          << "rows[0].hidden";
        QTest::newRow("negative margin") << set("print", QJsonObject{{"marginLeft", -1}}) << "print.marginLeft";
        QTest::newRow("orientation 3") << set("print", QJsonObject{{"orientation", 3}}) << "print.orientation";
        QTest::newRow("print not an object") << set("print", QJsonArray()) << "print";
        QTest::newRow("eight day names") << set("display", QJsonObject{{"calendarDays", QJsonArray{1, 2, 3, 4, 5, 6, 7, 8}}})
                                         << "calendarDays";
        QTest::newRow("selection short") << set("selection", QJsonArray{1, 1}) << "selection";
        QTest::newRow("active outside") << set("active", QJsonArray{9, 1}) << "active[0]";
        QTest::newRow("selection below") << set("selection", QJsonArray{1, 1, 1, 11}) << "selection[3]";

        // Nesting far beyond anything the format uses, in a member nobody reads.
        QByteArray deep = valid;
        deep.chop(1);
        deep += ",\"extra\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
        QTest::newRow("deep nesting") << deep << "已损坏";
        QTest::newRow("zero bytes inside") << QByteArray(valid).insert(1, QByteArray(3, '\0')) << "已损坏";
        QTest::newRow("not utf-8") << QByteArray(valid).replace("\xe7\x94\xb2", "\xff\xfe") << "已损坏";
    }
    void malformed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);

        const Result<Sheet> r = SheetFile::fromBytes(bytes);
        QVERIFY(!r);
        QVERIFY2(r.errorText().contains(message), qPrintable(r.errorText()));

        // Through a file: refused, and the sheet keeps what it had.
        Sheet sheet = fullSheet();
        const QByteArray before = SheetFile::toBytes(sheet);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.ss6"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QSignalSpy reset(sheet.notifier(), &SheetNotifier::reset);
        const Result<> read = SheetFile::load(sheet, path);
        QVERIFY(!read);
        QCOMPARE(read.errorText(), r.errorText());
        QCOMPARE(SheetFile::toBytes(sheet), before);
        QCOMPARE(reset.count(), 0);
    }

    void unknownMembersAreIgnored()
    {
        const QByteArray bytes = mutated([](QJsonObject &o) {
            o[QLatin1String("comment")] = QStringLiteral("written by hand");
        });
        const Result<Sheet> r = SheetFile::fromBytes(bytes);
        QVERIFY2(r, qPrintable(r.errorText()));
        QCOMPARE(r->cellText(1, 1), QStringLiteral("甲"));
        QCOMPARE(r->cellSpan(2, 6).status, SpanStatus::Inside);
        QVERIFY(r->cellStyle(2, 2).bold);
    }

    void fileProblems()
    {
        QTemporaryDir dir;
        Sheet sheet = fullSheet();
        const QByteArray before = SheetFile::toBytes(sheet);
        const QString missing = dir.filePath(QStringLiteral("missing.ss6"));
        Result<> outcome = SheetFile::load(sheet, missing);
        QVERIFY(!outcome);
        QString error = outcome.errorText();
        QVERIFY2(error.contains(QStringLiteral("无法打开")) && error.contains(QStringLiteral("missing.ss6")),
                 qPrintable(error));

        // Too large: refused before anything is read (a sparse file costs no disk).
        const QString big = dir.filePath(QStringLiteral("big.ss6"));
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(SheetFile::MaxFileBytes + 1));
        f.close();
        outcome = SheetFile::load(sheet, big);
        QVERIFY(!outcome);
        error = outcome.errorText();
        QVERIFY2(error.contains(QStringLiteral("过大")), qPrintable(error));
        QCOMPARE(SheetFile::toBytes(sheet), before);

        // A save that cannot happen says so and leaves the old file whole.
        const QString target = dir.filePath(QStringLiteral("keep.ss6"));
        QVERIFY(SheetFile::save(sheet, target));
        outcome = SheetFile::save(sheet, dir.filePath(QStringLiteral("no/such/folder/x.ss6")));
        QVERIFY(!outcome);
        error = outcome.errorText();
        QVERIFY2(error.contains(QStringLiteral("无法保存")), qPrintable(error));
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        outcome = SheetFile::save(Sheet(1, 1), target);
        const bool refused = !outcome;
        error = outcome.errorText();
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (refused) { // root may write anyway
            Sheet back;
            QVERIFY(SheetFile::load(back, target));
            compareSheets(sheet, back);
        }
    }

    // Random damage to a good file: every variant is either refused with a
    // message or loads into a consistent sheet that writes and reads back.
    void mutationsNeverCrash()
    {
        const QByteArray valid = SheetFile::toBytes(fullSheet());
        QRandomGenerator rng(20240601);
        int accepted = 0;
        for (int i = 0; i < 3000; ++i) {
            QByteArray b = valid;
            const int edits = 1 + int(rng.bounded(4));
            for (int e = 0; e < edits && !b.isEmpty(); ++e) {
                const qsizetype at = rng.bounded(int(b.size()));
                switch (rng.bounded(5)) {
                case 0:
                    b[at] = char(rng.bounded(256));
                    break;
                case 1:
                    b.truncate(at);
                    break;
                case 2:
                    b.remove(at, 1 + rng.bounded(8));
                    break;
                case 3:
                    b.insert(at, "0123456789-,[]{}\"e."[rng.bounded(19)]);
                    break;
                default:
                    // Digits inflated: sizes and indices go out of range.
                    if (b.at(at) >= '0' && b.at(at) <= '9')
                        b.insert(at, "99999");
                    break;
                }
            }
            const Result<Sheet> r = SheetFile::fromBytes(b);
            if (!r) {
                QVERIFY(!r.errorText().isEmpty());
                continue;
            }
            ++accepted;
            checkConsistent(*r);
            const Result<Sheet> again = SheetFile::fromBytes(SheetFile::toBytes(*r));
            QVERIFY2(again, qPrintable(again.errorText()));
        }
        QVERIFY(accepted > 0); // some damage is harmless (a changed text), and loads
    }
};

TAVO_TEST_MAIN(TestSheetFile)
#include "tst_sheetfile.moc"
