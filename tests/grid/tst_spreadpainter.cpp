// The format tool bar's controller on a real grid and the real bar layout:
// what each tool does to the selection and how the tools follow the cell the
// user is on.

#include "base/BarBand.h"
#include "base/BarLayer.h"
#include "base/BarTool.h"
#include "base/Units.h"
#include "grid/cSpreadPainter.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"
#include "shell/BarLayout.h"
#include "TestSupport.h"

#include <QFontDatabase>
#include <QMainWindow>
#include <QTableView>

#include <memory>

// Wires a real cSpreadPainter to a GridView and to the bar that BarLayout::build creates, then
// clicks tools and reads back both the sheet's styles and the tools' state.
class TestSpreadPainter : public QObject
{
    Q_OBJECT

private:
    // The host window owns the bar through the Qt parent, so bar is a plain pointer that goes away
    // with host.
    std::unique_ptr<QMainWindow> host;
    BarLayer *bar = nullptr;
    std::unique_ptr<GridView> grid;
    std::unique_ptr<cSpreadPainter> painter;

    // Looks in the "barFormat" band first and falls back to the whole layer, where the border
    // choices and row or column tools live.
    BarTool *tool(const QString &name) const
    {
        BarTool *t = bar->band(QStringLiteral("barFormat"))->tool(name);
        return t ? t : bar->tool(name);
    }
    Sheet &sheet() { return grid->sheet(); }
    // Selects a block with the active cell at its top-left corner.
    void select(int c1, int r1, int c2, int r2)
    {
        QVERIFY(grid->setActiveCell(c1, r1));
        // The block is set after the active cell, and the next check confirms that moving the
        // active cell did not replace it.
        grid->setSelection(SheetRange(c1, r1, c2, r2));
        QCOMPARE(grid->selection(), SheetRange(c1, r1, c2, r2));
    }
    // Walks the block row by row and stops at the first cell whose style fails the test.
    template <class F>
    bool everyCell(const SheetRange &block, F &&test)
    {
        for (int r = block.row1; r <= block.row2; ++r)
            for (int c = block.col1; c <= block.col2; ++c)
                if (!test(sheet().cellStyle(c, r)))
                    return false;
        return true;
    }

private slots:
    // Runs before every test. It builds a fresh 8-column by 12-row sheet whose cells hold
    // "column-row", so (3, 4) reads "3-4" and the last cell reads "8-12".
    void init()
    {
        host = std::make_unique<QMainWindow>();
        bar = new BarLayer(host.get());
        BarLayout::build(*bar);
        grid = std::make_unique<GridView>();
        sheet().setColumnCount(8);
        sheet().setRowCount(12);
        for (int r = 1; r <= 12; ++r)
            for (int c = 1; c <= 8; ++c)
                sheet().setCellText(c, r, QStringLiteral("%1-%2").arg(c).arg(r));
        grid->resize(600, 400);
        painter = std::make_unique<cSpreadPainter>();
        painter->setSpreadControl(grid.get());
        painter->setAB(bar);
        // FillFont fills the bar's font boxes, so it has to run after setAB has given the painter
        // the bar.
        painter->FillFont();
    }
    void cleanup()
    {
        // The painter is dropped first, then the grid, then the host together with its bar, so no
        // object outlives what it points to.
        painter.reset();
        grid.reset();
        host.reset();
        bar = nullptr;
    }

    void fillFont()
    {
        BarTool *name = tool("miFoFontName");
        QCOMPARE(name->items(), QFontDatabase::families());
        QCOMPARE(name->text(), QStringLiteral("宋体"));
        // The name box is 2880 twips wide, converted to pixels at the host's dpi and rounded.
        QCOMPARE(name->width(), qRound(Units::twipsToPixels(2880, host->logicalDpiX())));
        BarTool *size = tool("miFoFontSize");
        QCOMPARE(size->items().size(), 16);
        QCOMPARE(size->items(), cSpreadPainter::fontSizes());
        // Sizes below 10 carry a leading blank in the list, yet the box text shows "9" without
        // one.
        QCOMPARE(size->items().at(0), QStringLiteral(" 8"));
        QCOMPARE(size->items().at(1), QStringLiteral(" 9"));
        QCOMPARE(size->items().at(15), QStringLiteral("72"));
        QCOMPARE(size->text(), QStringLiteral("9"));
        // Filling again does not double the lists.
        painter->FillFont();
        QCOMPARE(size->items().size(), 16);
    }

    void fontStyleToggles_data()
    {
        QTest::addColumn<QString>("toolName");
        QTest::addColumn<int>("which"); // 0 bold, 1 italic, 2 underline
        QTest::newRow("bold") << "miFoBold" << 0;
        QTest::newRow("italic") << "miFoItalic" << 1;
        QTest::newRow("underline") << "miFoUnderline" << 2;
    }
    void fontStyleToggles()
    {
        QFETCH(QString, toolName);
        QFETCH(int, which);
        // Picks the style field that the current row tests: bold, italic or underline.
        auto flag = [which](const SheetStyle &s) { return which == 0 ? s.bold : which == 1 ? s.italic : s.underline; };
        const SheetRange block(2, 3, 4, 5);
        // The active cell has the style, the rest of the block has not.
        sheet().modifyStyle(SheetRange(2, 3), [which](SheetStyle &s) {
            (which == 0 ? s.bold : which == 1 ? s.italic : s.underline) = true;
        });
        select(2, 3, 4, 5);
        // ReadStyle(0, 0) reads the active cell, here (2, 3), so the tool shows checked even
        // though the other cells lack the style.
        painter->ReadStyle(0, 0);
        QVERIFY(tool(toolName)->isChecked());

        // The click follows the tool's new unchecked state and clears the style on every cell of
        // the block, including the active one.
        tool(toolName)->click();
        QVERIFY(!tool(toolName)->isChecked());
        QVERIFY(everyCell(block, [&](const SheetStyle &s) { return !flag(s); }));

        tool(toolName)->click();
        QVERIFY(tool(toolName)->isChecked());
        QVERIFY(everyCell(block, [&](const SheetStyle &s) { return flag(s); }));
        // Cells outside the selection keep theirs.
        QVERIFY(!flag(sheet().cellStyle(5, 3)));
        QVERIFY(!flag(sheet().cellStyle(2, 6)));
    }

    void alignmentStaysChecked_data()
    {
        QTest::addColumn<QString>("toolName");
        QTest::addColumn<int>("hAlign"); // -1: vertical tool
        QTest::addColumn<int>("vAlign");
        QTest::newRow("left") << "miFoLeft" << int(HAlign::Left) << -1;
        QTest::newRow("center") << "miFoCenter" << int(HAlign::Center) << -1;
        QTest::newRow("right") << "miFoRight" << int(HAlign::Right) << -1;
        QTest::newRow("top") << "miFoTop" << -1 << int(VAlign::Top);
        QTest::newRow("middle") << "miFoMiddle" << -1 << int(VAlign::Center);
        QTest::newRow("bottom") << "miFoBottom" << -1 << int(VAlign::Bottom);
    }
    void alignmentStaysChecked()
    {
        QFETCH(QString, toolName);
        QFETCH(int, hAlign);
        QFETCH(int, vAlign);
        // The row's tool decides which group of three is checked for being exclusive; -1 marks the
        // axis that the row does not use.
        const QStringList group = hAlign >= 0 ? QStringList{"miFoLeft", "miFoCenter", "miFoRight"}
                                              : QStringList{"miFoTop", "miFoMiddle", "miFoBottom"};
        const SheetRange block(1, 1, 3, 2);
        // The active cell already has the alignment: the tool shows checked.
        sheet().modifyStyle(SheetRange(1, 1), [&](SheetStyle &s) {
            if (hAlign >= 0)
                s.hAlign = HAlign(hAlign);
            else
                s.vAlign = VAlign(vAlign);
        });
        select(1, 1, 3, 2);
        painter->ReadStyle(0, 0);
        QVERIFY(tool(toolName)->isChecked());

        // A click on a checked alignment still aligns the whole block and the
        // tool ends checked, the other two of its group not.
        tool(toolName)->click();
        for (const QString &other : group)
            QCOMPARE(tool(other)->isChecked(), other == toolName);
        QVERIFY(everyCell(block, [&](const SheetStyle &s) {
            return hAlign >= 0 ? int(s.hAlign) == hAlign : int(s.vAlign) == vAlign;
        }));
        // Again: nothing toggles it off.
        tool(toolName)->click();
        QVERIFY(tool(toolName)->isChecked());
    }

    void fontSizeBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected"); // 0: unchanged
        QTest::newRow("14") << "14" << 14.0;
        QTest::newRow("leading blank") << " 9" << 9.0;
        QTest::newRow("decimal") << "10.5" << 10.5;
        QTest::newRow("number then text") << "16磅" << 16.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("text") << "大号" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("negative") << "-12" << 0.0;
    }
    void fontSizeBox()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        select(2, 2, 3, 3);
        const double before = sheet().cellStyle(2, 2).fontSize;
        BarTool *size = tool("miFoFontSize");
        size->setText(text);
        // The signal is emitted directly, the way the box emits it when the user picks or types a
        // size.
        emit size->comboChanged(size); // the user picked or typed a size
        // Rows that expect 0 require the size from before to stay. These are zero, negative,
        // non-numeric and empty text; a leading number such as in "16磅" is still read.
        const double want = expected > 0 ? expected : before;
        QVERIFY(everyCell(SheetRange(2, 2, 3, 3), [&](const SheetStyle &s) { return qFuzzyCompare(s.fontSize, want); }));
    }

    void fontNameBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name") << "黑体" << "黑体";
        QTest::newRow("blanks trimmed") << "  楷体_GB2312 " << "楷体_GB2312";
        // Text that is only blanks trims to nothing and leaves the default font name in place.
        QTest::newRow("blank only") << "   " << "宋体";
    }
    void fontNameBox()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        select(1, 4, 2, 4);
        BarTool *name = tool("miFoFontName");
        name->setText(text);
        name->click(); // Enter in the box
        QCOMPARE(sheet().cellStyle(1, 4).fontName, expected);
        QCOMPARE(sheet().cellStyle(2, 4).fontName, expected);
        // (3, 4) lies outside the selection and keeps the default name.
        QCOMPARE(sheet().cellStyle(3, 4).fontName, QStringLiteral("宋体"));
    }

    void mergeAndSplit()
    {
        select(2, 5, 4, 6); // 3 columns, 2 rows
        BarTool *merge = tool("miFoCenterAcross");
        QVERIFY(!merge->isChecked());
        merge->click();
        QVERIFY(merge->isChecked());
        const SheetSpanInfo info = sheet().cellSpan(3, 6);
        QCOMPARE(info.status, SpanStatus::Inside);
        // The span is read as column 2, row 5, spanning 3 columns and 2 rows, and (3, 6) lies
        // inside it.
        QCOMPARE(info.span, (SheetSpan{2, 5, 3, 2}));
        QCOMPARE(sheet().spans().size(), size_t(1));

        // Moving onto a merged cell shows the tool checked, onto a plain one unchecked.
        painter->ReadStyle(1, 1);
        QVERIFY(!merge->isChecked());
        painter->ReadStyle(3, 6);
        QVERIFY(merge->isChecked());
        // The active cell (0, 0) leaves the tool as it is.
        painter->ReadStyle(0, 0);
        QVERIFY(merge->isChecked());

        // A second click on the merged cell splits it.
        QVERIFY(grid->setActiveCell(2, 5));
        // The tool is set checked before the click so the click starts from the merged state and
        // splits.
        merge->setChecked(true);
        merge->click();
        QVERIFY(!merge->isChecked());
        QVERIFY(sheet().spans().empty());
        QCOMPARE(sheet().cellSpan(3, 6).status, SpanStatus::None);
    }

    void borders_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("mask");
        QTest::newRow("all") << "miBorderAll" << 15;
        QTest::newRow("outside") << "miBorderOutside" << 16;
        QTest::newRow("none") << "miBorderNone" << 0;
    }
    void borders()
    {
        QFETCH(QString, choice);
        QFETCH(int, mask);
        // borderMask maps each choice name: All to 15, Outside to 16, None to 0.
        QCOMPARE(cSpreadPainter::borderMask(choice), mask);
        BarTool *button = tool("边框(B)");
        QVERIFY(button);
        QVERIFY(button->tag().isEmpty());
        // Before any choice the button shows and applies "no border".
        QCOMPARE(button->icon().cacheKey(), bar->tool("miBorderNone")->icon().cacheKey());
        // The block starts with every border set, so the button's "no border" click below visibly
        // clears them.
        sheet().setCellBorder(SheetRange(1, 1, 2, 2), BorderMask::All);
        select(1, 1, 2, 2);
        button->click();
        QVERIFY(everyCell(SheetRange(1, 1, 2, 2), [](const SheetStyle &s) {
            return !s.borders[0].isSet() && !s.borders[1].isSet() && !s.borders[2].isSet() && !s.borders[3].isSet();
        }));
        QCOMPARE(button->tag(), QStringLiteral("miBorderNone"));

        // A choice from the pop-up draws and becomes what the button repeats.
        select(2, 2, 4, 4);
        bar->tool(choice)->click();
        QCOMPARE(button->tag(), choice);
        QCOMPARE(button->icon().cacheKey(), bar->tool(choice)->icon().cacheKey());
        const SheetStyle &corner = sheet().cellStyle(2, 2);
        const SheetStyle &middle = sheet().cellStyle(3, 3);
        // (2, 2) is the block's top-left corner, so its left and top edges are drawn by both All
        // and Outside. (3, 3) is in the middle, where only All draws the inner edges.
        QCOMPARE(corner.borders[BorderLeft].isSet(), mask != 0);
        QCOMPARE(corner.borders[BorderTop].isSet(), mask != 0);
        QCOMPARE(middle.borders[BorderLeft].isSet(), mask == 15);
        QCOMPARE(middle.borders[BorderBottom].isSet(), mask == 15);
        if (mask != 0)
            QCOMPARE(corner.borders[BorderLeft].line, BorderLine::Thin);

        // The button repeats it on another block.
        select(6, 8, 7, 9);
        button->click();
        // In the 2-by-2 block from (6, 8) to (7, 9), the left edge of (7, 9) is an inner edge, so
        // it is drawn only when the repeated choice is All.
        QCOMPARE(sheet().cellStyle(6, 8).borders[BorderTop].isSet(), mask != 0);
        QCOMPARE(sheet().cellStyle(7, 9).borders[BorderLeft].isSet(), mask == 15);
        QCOMPARE(button->tag(), choice);
    }

    void rowsAndColumns_data()
    {
        QTest::addColumn<QString>("toolName");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("textAtActive"); // cell (3, 4) afterwards
        QTest::newRow("insert row") << "toolInsertRow" << 13 << 8 << "";
        QTest::newRow("delete row") << "toolDeleteRow" << 11 << 8 << "3-5";
        QTest::newRow("insert column") << "toolInsertCol" << 12 << 9 << "";
        QTest::newRow("delete column") << "toolDeleteCol" << 12 << 7 << "4-4";
    }
    void rowsAndColumns()
    {
        QFETCH(QString, toolName);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QString, textAtActive);
        // The counts show that each row or column tool emits sheetChanged exactly once.
        QSignalSpy changed(painter.get(), &cSpreadPainter::sheetChanged);
        QVERIFY(grid->setActiveCell(3, 4));
        bar->tool(toolName)->click();
        QCOMPARE(sheet().rowCount(), rows);
        QCOMPARE(sheet().columnCount(), columns);
        // Inserting empties (3, 4) and moves "3-4" one row down or one column right. Deleting
        // pulls in the next one: "3-5" after a row delete, "4-4" after a column delete.
        QCOMPARE(sheet().cellText(3, 4), textAtActive);
        // Inserting moves the active cell's text on; the last row and column keep theirs.
        if (toolName == "toolInsertRow")
            QCOMPARE(sheet().cellText(3, 5), QStringLiteral("3-4"));
        if (toolName == "toolInsertCol")
            QCOMPARE(sheet().cellText(4, 4), QStringLiteral("3-4"));
        // Whatever the change, the cell at the new last column and row still holds the old
        // bottom-right text "8-12".
        QCOMPARE(sheet().cellText(columns, rows), QStringLiteral("8-12"));
        QCOMPARE(changed.count(), 1);
    }

    void readStyleFollowsArrowKeys()
    {
        sheet().modifyStyle(SheetRange(1, 1), [](SheetStyle &s) {
            s.bold = true;
            s.fontSize = 10.5;
            s.fontName = QStringLiteral("黑体");
        });
        // The grid must sit in a shown window with focus so that key presses reach it. host takes
        // ownership, so grid.reset() then only drops an empty pointer.
        host->setCentralWidget(grid.release());
        GridView *view = qobject_cast<GridView *>(host->centralWidget());
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        grid.reset();
        painter->setSpreadControl(view);
        view->setActiveCell(1, 1);
        view->tableView()->setFocus();
        painter->ReadStyle(0, 0);
        QVERIFY(tool("miFoBold")->isChecked());
        QCOMPARE(tool("miFoFontSize")->text(), QStringLiteral("10.5"));
        QCOMPARE(tool("miFoFontName")->text(), QStringLiteral("黑体"));

        // No ReadStyle call follows the key press: the tools update on their own when the active
        // cell moves to column 2, which has the default style.
        QTest::keyClick(view->tableView(), Qt::Key_Right);
        QCOMPARE(view->activeColumn(), 2);
        QVERIFY(!tool("miFoBold")->isChecked());
        QCOMPARE(tool("miFoFontSize")->text(), QStringLiteral("9"));
        QCOMPARE(tool("miFoFontName")->text(), QStringLiteral("宋体"));

        QTest::keyClick(view->tableView(), Qt::Key_Left);
        QVERIFY(tool("miFoBold")->isChecked());
        painter->setSpreadControl(nullptr);
    }

    void sizeText_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("9") << 9.0 << "9";
        QTest::newRow("10.5") << 10.5 << "10.5";
        QTest::newRow("22.5") << 22.5 << "22.5";
        // The text rounds to at most four decimals and drops trailing zeros, so 9.123456 reads
        // "9.1235" and 72 reads "72".
        QTest::newRow("four decimals") << 9.123456 << "9.1235";
        QTest::newRow("72") << 72.0 << "72";
    }
    void sizeText()
    {
        QFETCH(double, size);
        QFETCH(QString, text);
        QCOMPARE(cSpreadPainter::sizeText(size), text);
    }

    void actsOnlyWhenAllowed()
    {
        bool allowed = false;
        // The predicate is consulted on every click; while it returns false the click neither
        // styles the cell nor leaves the tool checked.
        painter->setActsWhen([&] { return allowed; });
        select(1, 1, 2, 2);
        tool("miFoBold")->click();
        QVERIFY(!sheet().cellStyle(1, 1).bold);
        QVERIFY(!tool("miFoBold")->isChecked());
        allowed = true;
        tool("miFoBold")->click();
        QVERIFY(sheet().cellStyle(1, 1).bold);
    }

    void noGridNoHarm()
    {
        // Every tool on a painter without a grid, and after its grid is gone.
        cSpreadPainter lone;
        lone.setAB(bar);
        // The fixture's painter and grid are dropped so that only the two painters under test act
        // on the bar.
        painter.reset();
        grid.reset();
        cSpreadPainter orphan;
        {
            GridView gone;
            orphan.setSpreadControl(&gone);
        }
        orphan.setAB(bar);
        for (BarBand *band : bar->bands()) {
            // Only the three bands whose tools act on a grid are walked.
            if (band->name() != "barFormat" && band->name() != "Borders" && band->name() != "PopColRow")
                continue;
            for (BarTool *t : band->tools()) {
                lone.ProcessCommand(t);
                orphan.ProcessCommand(t);
            }
        }
        lone.ReadStyle(1, 1);
        orphan.ReadStyle(0, 0);
        // After its grid was destroyed, orphan reports no grid at all.
        QVERIFY(orphan.SpreadControl() == nullptr);
    }
};

TAVO_TEST_MAIN(TestSpreadPainter)
#include "tst_spreadpainter.moc"
