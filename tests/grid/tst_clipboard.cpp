#include "grid/GridClipboard.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QSignalSpy>

using Cells = QList<QStringList>;
using Positions = QList<QList<int>>;

namespace {

void put(Sheet &s, int col, int row, const Cells &cells)
{
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < cells.at(r).size(); ++c)
            s.setCellText(col + c, row + r, cells.at(r).at(c));
}

Cells take(const Sheet &s, int col, int row, int cols, int rows)
{
    Cells out;
    for (int r = 0; r < rows; ++r) {
        QStringList line;
        for (int c = 0; c < cols; ++c)
            line << s.cellText(col + c, row + r);
        out << line;
    }
    return out;
}

Positions positions(const GridClipboard::CellList &cells)
{
    Positions out;
    for (const auto &[c, r] : cells)
        out << QList<int>{c, r};
    return out;
}

} // namespace

class TestClipboard : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<Cells>("cells");
        QTest::newRow("plain") << Cells{{"a", "b"}, {"c", "d"}};
        QTest::newRow("chinese") << Cells{{"中国工商银行", "应收帐款"}, {"往来单位", "12,345.60"}};
        QTest::newRow("tab inside") << Cells{{"甲\t乙", "x"}};
        QTest::newRow("line breaks inside") << Cells{{"第一行\n第二行", "b"}, {"CR LF\r\ninside", "\r"}};
        QTest::newRow("quotes") << Cells{{"\"引号\"", "say \"hi\""}, {"\"", "a\"\"b"}};
        QTest::newRow("empty cells") << Cells{{"", "b", ""}, {"", "", ""}, {"x", "", "z"}};
        QTest::newRow("one cell") << Cells{{"单"}};
    }

    void roundTrip()
    {
        QFETCH(Cells, cells);
        const int rows = int(cells.size()), cols = int(cells.first().size());
        Sheet source(cols + 2, rows + 2);
        put(source, 2, 2, cells);
        const QString text = GridClipboard::blockText(source, SheetRange(2, 2, cols + 1, rows + 1));
        QVERIFY(text.endsWith(QLatin1String("\r\n")));
        QCOMPARE(GridClipboard::parseText(text), cells);

        // And through the system clipboard, from one grid into another.
        GridView from(&source);
        from.setSelection(SheetRange(2, 2, cols + 1, rows + 1));
        from.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        Sheet target(cols + 3, rows + 3);
        GridView to(&target);
        to.setActiveCell(3, 2);
        to.paste();
        QCOMPARE(take(target, 3, 2, cols, rows), cells);
    }

    void blockTextIsTabsAndCrLf()
    {
        Sheet s(4, 4);
        put(s, 1, 1, Cells{{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
        QCOMPARE(GridClipboard::blockText(s, SheetRange(1, 1, 2, 2)), QStringLiteral("a\tb\r\nd\te\r\n"));
        // Hidden rows and columns (deleted records, key columns) stay out.
        s.setRowHidden(2, true);
        s.setColumnHidden(2, true);
        QCOMPARE(GridClipboard::blockText(s, SheetRange(1, 1, 3, 3)), QStringLiteral("a\tc\r\ng\ti\r\n"));
        QCOMPARE(GridClipboard::blockText(s, SheetRange(1, -1)), QStringLiteral("a\r\ng\r\n\r\n"));
    }

    void parseWhatSpreadsheetsWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Cells>("cells");
        QTest::newRow("CR LF rows, last ended") << "a\tb\r\nc\td\r\n" << Cells{{"a", "b"}, {"c", "d"}};
        QTest::newRow("LF rows") << "a\tb\nc\td\n" << Cells{{"a", "b"}, {"c", "d"}};
        QTest::newRow("CR rows") << "a\rb\r" << Cells{{"a"}, {"b"}};
        QTest::newRow("last row not ended") << "a\r\nb" << Cells{{"a"}, {"b"}};
        QTest::newRow("quoted line break") << "\"一\n二\"\tz\r\n" << Cells{{"一\n二", "z"}};
        QTest::newRow("doubled quotes") << "\"a\"\"b\"\r\n" << Cells{{"a\"b"}};
        QTest::newRow("quote inside a plain cell") << "5\" disk\tx\r\n" << Cells{{"5\" disk", "x"}};
        QTest::newRow("unclosed quote is text") << "\"abc\tdef\r\n" << Cells{{"\"abc", "def"}};
        QTest::newRow("empty row between") << "a\r\n\r\nb\r\n" << Cells{{"a"}, {""}, {"b"}};
        QTest::newRow("only a line break") << "\r\n" << Cells{{""}};
        QTest::newRow("trailing tab") << "a\t\r\n" << Cells{{"a", ""}};
        QTest::newRow("nothing") << "" << Cells{};
    }

    void parseWhatSpreadsheetsWrite()
    {
        QFETCH(QString, text);
        QFETCH(Cells, cells);
        QCOMPARE(GridClipboard::parseText(text), cells);
    }

    void pasteRespectsTheSheet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Cells>("after");    // columns 1..4 of rows 1..4
        QTest::addColumn<Positions>("changed");
        const Cells before{{"k1", "", "", ""}, {"k2", "锁", "", "0"}, {"k3", "", "", ""}, {"k4", "", "", ""}};
        // Column 1 is hidden (the key), cell (2,2) locked, column 3 a number
        // column with a maximum length of 3 on column 2, column 4 check boxes,
        // row 3 hidden (a deleted record). Paste at (2, 1).
        QTest::newRow("fills visible cells, keeps locked ones")
            << "甲\t1,234.50\t是\r\n乙\t7\t0\r\n丙\tx\t1\r\n"
            << Cells{{"k1", "甲", "1234.5", "1"}, {"k2", "锁", "7", "0"}, {"k3", "", "", ""}, {"k4", "丙", "x", "1"}}
            << Positions{{2, 1}, {3, 1}, {4, 1}, {3, 2}, {2, 4}, {3, 4}, {4, 4}};
        QTest::newRow("rows beyond the last are dropped")
            << "a\r\nb\r\nc\r\nd\r\ne\r\n"
            << Cells{{"k1", "a", "", ""}, {"k2", "锁", "", "0"}, {"k3", "", "", ""}, {"k4", "c", "", ""}}
            << Positions{{2, 1}, {2, 4}};
        QTest::newRow("columns beyond the last are dropped")
            << "a\tb\tc\td\te\r\n"
            << Cells{{"k1", "a", "b", "0"}, {"k2", "锁", "", "0"}, {"k3", "", "", ""}, {"k4", "", "", ""}}
            << Positions{{2, 1}, {3, 1}, {4, 1}};
        QTest::newRow("maximum length") << "一二三四五\r\n"
                                        << Cells{{"k1", "一二三", "", ""}, before[1], before[2], before[3]}
                                        << Positions{{2, 1}};
    }

    void pasteRespectsTheSheet()
    {
        QFETCH(QString, text);
        QFETCH(Cells, after);
        QFETCH(Positions, changed);
        Sheet s(4, 4);
        put(s, 1, 1, Cells{{"k1", "", "", ""}, {"k2", "锁", "", "0"}, {"k3", "", "", ""}, {"k4", "", "", ""}});
        s.setColumnHidden(1, true);
        s.setLocked({2, 2}, true);
        s.setEditMaxLength({2, -1}, 3);
        s.setCellType({3, -1}, CellType::Number);
        s.setCellType({4, -1}, CellType::CheckBox);
        s.setRowHidden(3, true);
        QCOMPARE(positions(GridClipboard::pasteText(s, 2, 1, text)), changed);
        QCOMPARE(take(s, 1, 1, 4, 4), after);
    }

    void pasteSkipsCellsCoveredBySpans()
    {
        Sheet s(3, 2);
        s.addCellSpan(1, 1, 2, 1);
        GridClipboard::pasteText(s, 1, 1, QStringLiteral("a\tb\tc\r\n"));
        QCOMPARE(take(s, 1, 1, 3, 1), Cells({{"a", "", "c"}}));
    }

    void pasteLastRowPassesHiddenRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("last");
        QTest::newRow("five rows ended by a line break") << "1\r\n2\r\n3\r\n4\r\n5\r\n" << 7 << 11;
        QTest::newRow("rows 4 and 6 passed over") << "1\r\n2\r\n3\r\n4\r\n5\r\n" << 3 << 9;
        QTest::newRow("row 4 hidden") << "1\r\n2\r\n" << 3 << 5;
        QTest::newRow("beyond the row count") << "1\r\n2\r\n3\r\n" << 9 << 11;
        QTest::newRow("quoted line breaks are one row") << "\"a\r\nb\"\r\n" << 1 << 1;
        QTest::newRow("nothing") << "" << 2 << 0;
    }

    void pasteLastRowPassesHiddenRows()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, last);
        Sheet s(2, 10);
        s.setRowHidden(4, true);
        s.setRowHidden(6, true);
        QCOMPARE(GridClipboard::pasteLastRow(s, row, text), last);
    }

    void cutClearsWhatMayChange()
    {
        Sheet s(3, 2);
        put(s, 1, 1, Cells{{"a", "锁", "1"}, {"b", "", "0"}});
        s.setLocked({2, 1}, true);
        s.setCellType({3, -1}, CellType::CheckBox);
        GridView view(&s);
        QSignalSpy changed(&view, &GridView::cellChanged);
        view.setSelection(SheetRange(1, 1, 3, 2));
        view.cut();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\t锁\t1\r\nb\t\t0\r\n"));
        QCOMPARE(take(s, 1, 1, 3, 2), Cells({{"", "锁", "0"}, {"", "", "0"}}));
        QCOMPARE(changed.count(), 3);
    }

    void pasteThroughTheViewReportsChanges()
    {
        Sheet s(3, 3);
        s.setCellText(2, 2, QStringLiteral("same"));
        GridView view(&s);
        QSignalSpy changed(&view, &GridView::cellChanged);
        QGuiApplication::clipboard()->setText(QStringLiteral("new\tsame\r\n"));
        view.setActiveCell(1, 2);
        QCOMPARE(view.pasteLastRow(), 2);
        QCOMPARE(view.paste(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0), QList<QVariant>({1, 2}));
        // While a cell is edited the grid pastes nothing.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setActiveCell(3, 3);
        view.setEditMode(true);
        QVERIFY(view.editMode());
        QCOMPARE(view.paste(), 0);
        QCOMPARE(s.cellText(3, 3), QString());
    }
};

TAVO_TEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
