/*
 * Tests GridView and its SheetModel against the Sheet they show. It covers the model's roles,
 * flags and headers; how spans, sizes and hidden rows follow sheet changes; and painted edges and
 * backgrounds, checked pixel by pixel and against a printed page. It also covers active-cell and
 * selection sync, leave-cell refusals, key and mouse signals, and the number, text, date and
 * check-box editors. Most cases build a Sheet, wrap it in a GridView, and show it and wait for
 * exposure before sending input or grabbing pixels. Cases that reshape the sheet attach
 * QAbstractItemModelTester, so every row or column change must be announced in a consistent order.
 */
#include "base/Units.h"
#include "grid/GridView.h"
#include "grid/GridViewCalendarPopup.h"
#include "grid/GridViewDateEditor.h"
#include "grid/GridViewTextEditor.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetModel.h"
#include "grid/SheetNotifier.h"
#include "grid/SheetRenderer.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

namespace {

// Records one editModeChanged emission as a value; the defaulted == lets QCOMPARE compare whole
// lists of them.
struct EditEvent
{
    int col, row;
    // mode is true when editing starts and false when it ends; changeMade tells whether the ending
    // wrote a change.
    bool mode, changeMade;
    friend bool operator==(const EditEvent &, const EditEvent &) = default;
};

// A shown grid of cols x rows with text "r<row>c<col>" in every cell.
void fill(Sheet &s, int cols, int rows)
{
    // The counts are set first so that every setCellText below lands inside the sheet; rows and
    // columns count from 1.
    s.setColumnCount(cols);
    s.setRowCount(rows);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            s.setCellText(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
}

QPoint cellCenter(GridView &view, int col, int row)
{
    const QTableView *t = view.tableView();
    // cellIndex takes 1-based column and row, while the QTableView rectangle is in viewport
    // coordinates; mouse helpers need those coordinates.
    return t->visualRect(view.model()->cellIndex(col, row)).center();
}

void click(GridView &view, int col, int row, Qt::MouseButton button = Qt::LeftButton)
{
    // The click goes to the viewport because that is the widget where QTableView receives its
    // mouse events.
    QTest::mouseClick(view.tableView()->viewport(), button, Qt::NoModifier, cellCenter(view, col, row));
}

// Whether any pixel of a short line across an edge is dark: from (x, y),
// `reach` pixels both ways along (dx, dy).
bool darkAcross(const QImage &img, int x, int y, int dx, int dy, int reach)
{
    // Probes 2*reach+1 pixels. For example, reach 3 with (dx, dy) = (0, 1) checks rows y-3 to y+3
    // at column x. Pixels outside the image are skipped. Lightness under 160 counts as dark, so
    // black and red (lightness 127) count, while the grey C8C8C8 (lightness 200) does not.
    for (int k = -reach; k <= reach; ++k) {
        const int px = x + k * dx, py = y + k * dy;
        if (px >= 0 && py >= 0 && px < img.width() && py < img.height() && img.pixelColor(px, py).lightness() < 160)
            return true;
    }
    // Also false when the whole probe falls outside the image.
    return false;
}

} // namespace

class TestGridView : public QObject
{
    Q_OBJECT
private slots:
    // ---- the model -----------------------------------------------------------------

    void modelStaysConsistentUnderSheetChanges()
    {
        Sheet sheet(4, 6);
        Sheet other(2, 3);
        GridView view(&sheet);
        // The tester fails the test on the first inconsistent model signal during any of the
        // reshapes below.
        QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(sheet, 4, 6);
        sheet.setCellType({2, -1}, CellType::Number);
        sheet.setCellType({3, -1}, CellType::CheckBox);
        sheet.setCellType({4, 2}, CellType::Date);
        sheet.setColumnHeaderText(2, QStringLiteral("金额"));
        sheet.setRowHeaderText(3, QStringLiteral("1"));
        sheet.addCellSpan(1, 2, 2, 2);
        // The sheet grows to 9 rows and then shrinks to 5, so the model sees both row insertion
        // and row removal.
        sheet.setRowCount(9);
        sheet.setRowCount(5);
        sheet.insertRows(2, 2);
        sheet.deleteRows(1, 3);
        sheet.setColumnCount(6);
        sheet.insertColumns(1, 1);
        sheet.deleteColumns(2, 2);
        sheet.setColumnCount(3);
        {
            // The guard collects the changes in this block; they reach the view when it goes out
            // of scope, and spansFollowTheSheet checks that this arrives as one reset.
            Sheet::UpdateGuard batch(sheet);
            sheet.setRowCount(40);
            sheet.copyRowRange(1, 5, 6);
            sheet.addCellSpan(1, 10, 3, 1);
        }
        // Replaces the contents with a copy of other, while the view still shows sheet.
        sheet.replaceContents(Sheet(other));
        view.setSheet(&other);
        other.setRowCount(0);
        other.setColumnCount(0);
        other.setRowCount(4);
        // After setSheet(nullptr), the view no longer refers to sheet; the next lines check that
        // it shows a sheet whose row count the model matches.
        view.setSheet(nullptr);
        QCOMPARE(&view.sheet() != &sheet, true);
        QCOMPARE(view.model()->rowCount(), view.sheet().rowCount());
    }

    void modelEmptiesWhenItsSheetGoes()
    {
        auto sheet = std::make_unique<Sheet>(3, 3);
        SheetModel model(sheet.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The model must emit sheetDestroyed exactly once when its sheet is deleted, then report
        // no rows and a null sheet.
        QSignalSpy gone(&model, &SheetModel::sheetDestroyed);
        sheet.reset();
        QCOMPARE(gone.count(), 1);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.sheet(), nullptr);

        auto shown = std::make_unique<Sheet>(2, 2);
        GridView view(shown.get());
        // A GridView whose sheet is deleted falls back to a sheet of its own. The next lines show
        // that this sheet starts empty and can still be changed.
        shown.reset();
        QVERIFY(view.sheet().rowCount() == 0);
        view.sheet().setRowCount(2); // the view's own sheet, alive
        QCOMPARE(view.model()->rowCount(), 2);
    }

    void modelRoles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QVariant>("check");
        // An invalid QVariant: no cell type other than the check box answers CheckStateRole.
        const QVariant none;
        // The display role groups thousands and shows two decimals, while the edit role gives the
        // plain value. For example, "1,234.50" is stored as typed, displayed as "1,234.50" and
        // edited as "1234.5". Text that is no number or no date passes through unchanged.
        QTest::newRow("number") << int(CellType::Number) << "12000.5" << "12,000.50" << "12000.5" << none;
        QTest::newRow("number typed with commas") << int(CellType::Number) << "1,234.50" << "1,234.50" << "1234.5"
                                                  << none;
        QTest::newRow("number that is no number") << int(CellType::Number) << "abc" << "abc" << "abc" << none;
        QTest::newRow("date") << int(CellType::Date) << "2024-3-5" << "2024-03-05" << "2024-3-5" << none;
        QTest::newRow("date that is no date") << int(CellType::Date) << "2024-02-30" << "2024-02-30" << "2024-02-30"
                                              << none;
        QTest::newRow("check box ticked") << int(CellType::CheckBox) << "1" << "" << "1" << QVariant(int(Qt::Checked));
        QTest::newRow("check box empty") << int(CellType::CheckBox) << "" << "" << ""
                                         << QVariant(int(Qt::Unchecked));
        QTest::newRow("edit") << int(CellType::Edit) << "往来单位" << "往来单位" << "往来单位" << none;
    }

    void modelRoles()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, display);
        QFETCH(QString, edit);
        QFETCH(QVariant, check);
        Sheet sheet(2, 2);
        // Only cell (2,2) gets the type and text, and the type is set first, so the text is read
        // under the right type.
        sheet.setCellType({2, 2}, CellType(type));
        sheet.setCellText(2, 2, text);
        SheetModel model(&sheet);
        const QModelIndex index = model.cellIndex(2, 2);
        QCOMPARE(index.data(Qt::DisplayRole).toString(), display);
        QCOMPARE(index.data(Qt::EditRole).toString(), edit);
        // CellTextRole returns the stored text as written, even when the display and edit roles
        // reformat it.
        QCOMPARE(index.data(SheetModel::CellTextRole).toString(), text);
        QCOMPARE(index.data(Qt::CheckStateRole), check);
        QCOMPARE(index.data(SheetModel::CellTypeRole).toInt(), type);
    }

    void flagsFollowLockTypeAndSpan_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("plain edit cell") << 1 << 1 << true << false;
        QTest::newRow("locked cell") << 2 << 1 << false << false;
        QTest::newRow("static text") << 3 << 1 << false << false;
        QTest::newRow("check box") << 4 << 1 << false << true;
        QTest::newRow("locked check box") << 4 << 2 << false << false;
        QTest::newRow("span anchor") << 1 << 3 << true << false;
        QTest::newRow("covered by a span") << 2 << 3 << false << false;
    }

    void flagsFollowLockTypeAndSpan()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(bool, editable);
        QFETCH(bool, checkable);
        Sheet sheet(4, 3);
        // Layout used by the data rows: (2,1) is locked, (3,1) is static text, and column 4 holds
        // check boxes with (4,2) locked. The span starting at (1,3) is two columns wide, so (2,3)
        // is covered.
        sheet.setLocked({2, 1}, true);
        sheet.setCellType({3, 1}, CellType::StaticText);
        sheet.setCellType({4, -1}, CellType::CheckBox);
        sheet.setLocked({4, 2}, true);
        sheet.addCellSpan(1, 3, 2, 1);
        SheetModel model(&sheet);
        const Qt::ItemFlags f = model.flags(model.cellIndex(col, row));
        // Check boxes are checkable but never editable, and locking a check box removes checkable
        // too.
        QCOMPARE(bool(f & Qt::ItemIsEditable), editable);
        QCOMPARE(bool(f & Qt::ItemIsUserCheckable), checkable);
        // Every cell stays selectable, even when it is locked, static or covered by a span.
        QVERIFY(f & Qt::ItemIsSelectable);
    }

    void headersShowSheetTextsOrDefaults()
    {
        Sheet sheet(28, 3);
        SheetModel model(&sheet);
        // Model sections count from 0 and sheet columns from 1. Section 26 is column 27, whose
        // default letter name is "AA"; vertical section 2 is row 3.
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
        QCOMPARE(model.headerData(26, Qt::Horizontal).toString(), QStringLiteral("AA"));
        QCOMPARE(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
        QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
        sheet.setColumnHeaderText(2, QStringLiteral("客户名称"));
        sheet.setRowHeaderText(3, QStringLiteral("1"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("客户名称"));
        QCOMPARE(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("1"));
        // Each setter emits headerDataChanged once, with its orientation as the first argument.
        QCOMPARE(headers.count(), 2);
        QCOMPARE(headers.at(0).at(0).value<Qt::Orientation>(), Qt::Horizontal);
        QCOMPARE(headers.at(1).at(0).value<Qt::Orientation>(), Qt::Vertical);
    }

    void entriesFollowTheCellsRules_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        // enterText runs the same rules as typing, without an editor. A number loses its grouping
        // commas, a check box turns "TRUE" into "1", and a maximum length of 4 keeps the first
        // four characters. A refused entry returns false and leaves "old".
        QTest::newRow("number keeps the plain value") << int(CellType::Number) << 0 << false << "1,234.50" << true
                                                      << "1234.5";
        QTest::newRow("number refuses text") << int(CellType::Number) << 0 << false << "十二" << false << "old";
        QTest::newRow("number emptied") << int(CellType::Number) << 0 << false << "" << true << "";
        QTest::newRow("check box from true") << int(CellType::CheckBox) << 0 << false << "TRUE" << true << "1";
        QTest::newRow("check box from 0") << int(CellType::CheckBox) << 0 << false << "0" << true << "0";
        QTest::newRow("edit cut to maximum length") << int(CellType::Edit) << 4 << false << "中国银行股份" << true
                                                    << "中国银行";
        QTest::newRow("locked refuses") << int(CellType::Edit) << 0 << true << "new" << false << "old";
        QTest::newRow("date keeps any text") << int(CellType::Date) << 0 << false << "明天" << true << "明天";
    }

    void entriesFollowTheCellsRules()
    {
        QFETCH(int, type);
        QFETCH(int, maxLength);
        QFETCH(bool, locked);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        Sheet sheet(1, 1);
        sheet.setCellText(1, 1, QStringLiteral("old"));
        sheet.setCellType({1, 1}, CellType(type));
        sheet.setEditMaxLength({1, 1}, maxLength);
        sheet.setLocked({1, 1}, locked);
        GridView view(&sheet);
        QSignalSpy changed(&view, &GridView::cellChanged);
        QCOMPARE(view.enterText(1, 1, typed), accepted);
        QCOMPARE(sheet.cellText(1, 1), stored);
        // cellChanged is emitted only when the stored text actually changes. So "number emptied",
        // which stores "", counts once, and refusals count zero.
        QCOMPARE(changed.count(), stored != QLatin1String("old") ? 1 : 0);
    }

    // ---- the view follows the sheet ------------------------------------------------------

    void spansFollowTheSheet()
    {
        Sheet sheet(6, 20);
        GridView view(&sheet);
        QTableView *t = view.tableView();
        // A span anchored at column 2, row 3, three columns by two rows, becomes QTableView's
        // 0-based row 2, column 1.
        sheet.addCellSpan(2, 3, 3, 2);
        QCOMPARE(t->columnSpan(2, 1), 3);
        QCOMPARE(t->rowSpan(2, 1), 2);
        sheet.addCellSpan(1, 10, 2, 1);
        sheet.removeCellSpan(3, 4);
        QCOMPARE(t->columnSpan(2, 1), 1);
        QCOMPARE(t->columnSpan(9, 0), 2);
        // Rows inserted above move the span with them.
        sheet.insertRows(2, 3);
        QCoreApplication::processEvents();
        QCOMPARE(t->columnSpan(9, 0), 1);
        QCOMPARE(t->columnSpan(12, 0), 2);
        // A batch arrives as one reset and sets every span again.
        {
            Sheet::UpdateGuard batch(sheet);
            sheet.setRowCount(2000);
            for (int r = 100; r < 2000; r += 10)
                sheet.addCellSpan(1, r, 6, 2);
        }
        QCOMPARE(t->columnSpan(99, 0), 6);
        QCOMPARE(t->rowSpan(1989, 0), 2);
        QCOMPARE(t->columnSpan(12, 0), 2);
        // Both cells fall under the span anchored at (1,100), so each reports that span's whole
        // rectangle.
        QCOMPARE(view.cellRect(1, 100), view.cellRect(3, 101));
    }

    void sizesAndHiddenFollowTheSheet()
    {
        Sheet sheet(4, 50);
        GridView view(&sheet);
        QTableView *t = view.tableView();
        const double dpiY = t->logicalDpiY(), dpiX = t->logicalDpiX();
        // Sheet sizes are in twips, 1440 to the inch, rounded to whole pixels at the view's dpi.
        // For example, 600 twips at 96 dpi come to 40 px.
        auto px = [](int twips, double dpi) { return int(std::lround(Units::twipsToPixels(twips, dpi))); };
        QCOMPARE(t->rowHeight(0), px(Sheet::DefaultRowHeight, dpiY));
        QCOMPARE(t->columnWidth(0), px(Sheet::DefaultColumnWidth, dpiX));
        sheet.setRowHeight(3, 600);
        sheet.setColumnWidth(2, 3720);
        sheet.setRowHidden(5, true);
        sheet.setColumnHidden(1, true);
        QCOMPARE(t->rowHeight(2), px(600, dpiY));
        QCOMPARE(t->columnWidth(1), px(3720, dpiX));
        QVERIFY(t->isRowHidden(4));
        QVERIFY(t->isColumnHidden(0));
        // Row -1 addresses every row; row 5, the only hidden one, comes back.
        sheet.setRowHidden(-1, false);
        QVERIFY(!t->isRowHidden(4));
        // A whole new sheet: everything set again after the reset.
        Sheet loaded(4, 50);
        // Rows 1, 8, 15 and on are hidden in the loaded sheet, so 0-based rows 0 and 7 hide while
        // row 1 stays visible. The hidden column from the old sheet is gone after the replace.
        for (int r = 1; r <= 50; r += 7)
            loaded.setRowHidden(r, true);
        loaded.setRowHeight(2, 450);
        sheet.replaceContents(std::move(loaded));
        QVERIFY(t->isRowHidden(0));
        QVERIFY(t->isRowHidden(7));
        QVERIFY(!t->isRowHidden(1));
        QCOMPARE(t->rowHeight(1), px(450, dpiY));
        QVERIFY(!t->isColumnHidden(0));
        // The user's resizing is written back in twips.
        t->horizontalHeader()->resizeSection(3, 200);
        QCOMPARE(sheet.columnWidth(4), int(std::lround(Units::pixelsToTwips(200, dpiX))));
    }

    void displaySettingsReachTheView()
    {
        Sheet sheet(3, 3);
        GridView view(&sheet);
        SheetDisplaySettings ds = sheet.displaySettings();
        ds.showColumnHeaders = false;
        sheet.setDisplaySettings(ds);
        QVERIFY(view.tableView()->horizontalHeader()->isHidden());
        // The grid-line switches live in the sheet's display settings, so setting them on the view
        // writes both flags back to the sheet.
        view.setGridLinesVisible(false, false);
        QVERIFY(!sheet.displaySettings().showHorizontalGridLines);
        QVERIFY(!sheet.displaySettings().showVerticalGridLines);
    }

    void edgesAreDrawnFromTheSheet_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QColor>("edge"); // the line between cells (2,1) and (2,2)
        // Expected colour of one pixel on the edge between (2,1) and (2,2). "vertical" expects
        // white because only a horizontal edge is probed. The red top border of the lower cell
        // must show on that same edge. ColumnMerge::Always removes the line only where both texts
        // are equal.
        const QColor grid(0xC8, 0xC8, 0xC8), white(Qt::white);
        QTest::newRow("grid line") << "" << grid;
        QTest::newRow("grid lines off") << "nogrid" << white;
        QTest::newRow("only vertical grid lines") << "vertical" << white;
        QTest::newRow("bottom border") << "bottom" << QColor(Qt::black);
        QTest::newRow("top border of the cell below") << "top" << QColor(Qt::red);
        QTest::newRow("merged equal cells") << "merge" << white;
        QTest::newRow("merging column, different texts") << "mergediff" << grid;
        QTest::newRow("span over both") << "span" << white;
    }

    void edgesAreDrawnFromTheSheet()
    {
        QFETCH(QString, setup);
        QFETCH(QColor, edge);
        Sheet sheet(3, 3);
        sheet.setCellText(2, 1, QStringLiteral("A"));
        sheet.setCellText(2, 2, setup == QLatin1String("mergediff") ? QStringLiteral("B") : QStringLiteral("A"));
        if (setup == QLatin1String("nogrid") || setup == QLatin1String("vertical")) {
            SheetDisplaySettings ds = sheet.displaySettings();
            ds.showHorizontalGridLines = false;
            ds.showVerticalGridLines = setup == QLatin1String("vertical");
            sheet.setDisplaySettings(ds);
        } else if (setup == QLatin1String("bottom")) {
            sheet.setCellBorder({2, 1}, BorderMask::Bottom);
        } else if (setup == QLatin1String("top")) {
            sheet.setCellBorder({2, 2}, BorderMask::Top, QColor(Qt::red));
        } else if (setup.startsWith(QLatin1String("merge"))) {
            sheet.setColumnMerge(2, ColumnMerge::Always);
        } else if (setup == QLatin1String("span")) {
            sheet.setCellText(2, 2, QString());
            sheet.addCellSpan(2, 1, 1, 2);
        }
        // Keeps the current cell, and whatever marks it, away from the cells around the measured
        // edge.
        sheet.setActiveCell(3, 3);
        GridView view(&sheet);
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QTableView *t = view.tableView();
        const QImage shot = t->viewport()->grab().toImage();
        // The last pixel row of row 1, right in column 2 (clear of the left-aligned text).
        const int x = t->columnViewportPosition(1) + t->columnWidth(1) - 5;
        // rowViewportPosition(1) is where row 2 starts, so one pixel above it is row 1's last
        // pixel row.
        const int y = t->rowViewportPosition(1) - 1;
        QCOMPARE(shot.pixelColor(x, y), edge);
    }

    void screenAndPaperAgreeOnBorders_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("side of the first cell") << "bottom of (2,2)";
        QTest::newRow("side of the neighbour") << "top of (2,3)";
        QTest::newRow("outline of a range") << "outline";
        QTest::newRow("merged after the border was set") << "merged outline";
        QTest::newRow("merged range beside a bordered cell") << "merged beside";
        QTest::newRow("edges of the sheet") << "sheet edge";
        QTest::newRow("thick lines everywhere") << "thick";
    }

    void screenAndPaperAgreeOnBorders()
    {
        // Every edge of a 4 x 4 corner of the sheet shows a line on the screen
        // exactly where the printed page has one.
        QFETCH(QString, setup);
        Sheet sheet(6, 6);
        if (setup == QLatin1String("bottom of (2,2)")) {
            sheet.setCellBorder({2, 2}, BorderMask::Bottom);
        } else if (setup == QLatin1String("top of (2,3)")) {
            sheet.setCellBorder({2, 3}, BorderMask::Top);
        } else if (setup == QLatin1String("outline")) {
            sheet.setCellBorder(SheetRange(2, 2, 3, 3), BorderMask::Outline);
        } else if (setup == QLatin1String("merged outline")) {
            // A template's merged range keeps its borders in its first cell.
            sheet.setCellBorder({2, 2}, BorderMask::All);
            // The span is added after the border was set on its first cell; the merged range must
            // still draw that cell's borders.
            QVERIFY(sheet.addCellSpan(2, 2, 2, 2));
        } else if (setup == QLatin1String("merged beside")) {
            QVERIFY(sheet.addCellSpan(2, 2, 2, 2));
            sheet.setCellBorder({4, 3}, BorderMask::Left);
            sheet.setCellBorder({2, 4}, BorderMask::Top);
        } else if (setup == QLatin1String("sheet edge")) {
            sheet.setCellBorder({1, 1}, BorderMask::Left | BorderMask::Top);
        } else if (setup == QLatin1String("thick")) {
            sheet.setCellBorder(SheetRange(1, 1, 4, 4), BorderMask::All, QColor(Qt::black), BorderLine::Thick);
        }
        SheetDisplaySettings ds = sheet.displaySettings();
        // No grid lines on screen, and no headers, grid or page border on paper, so only cell
        // borders make dark pixels on either side.
        ds.showHorizontalGridLines = ds.showVerticalGridLines = false;
        sheet.setDisplaySettings(ds);
        SheetPrintSettings ps = sheet.printSettings();
        ps.printColHeaders = ps.printRowHeaders = ps.printGrid = ps.printBorder = false;
        sheet.setPrintSettings(ps);
        // (6,6) lies outside the 4 x 4 block that is probed, so marking the current cell cannot
        // add a dark line there.
        sheet.setActiveCell(6, 6);

        GridView view(&sheet);
        view.resize(700, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QTableView *t = view.tableView();
        const QImage screen = t->viewport()->grab().toImage();

        constexpr int Dpi = 144;
        const PageLayout layout(sheet);
        SheetRenderer renderer(sheet, layout);
        QImage paper(int(Units::twipsToPixels(layout.paperSize().width(), Dpi)),
                     int(Units::twipsToPixels(layout.paperSize().height(), Dpi)), QImage::Format_RGB32);
        // 144 dpi is about 5669 dots per metre. The image's resolution has to match the dpi that
        // paperX and paperY use, or twips and pixels would disagree.
        paper.setDotsPerMeterX(qRound(Dpi / 0.0254));
        paper.setDotsPerMeterY(qRound(Dpi / 0.0254));
        paper.fill(Qt::white);
        {
            QPainter painter(&paper);
            // After this, the painter draws in twips at the image's resolution, which is how the
            // renderer lays out a page.
            SheetRenderer::scaleToTwips(painter, paper);
            renderer.renderPage(painter, 0);
        }
        // cellOrigin is where the first cell starts on the page, in twips. Column 1's width and
        // row 1's height are used for every column and row, because this sheet keeps its default
        // sizes.
        const QPoint origin = layout.cellOrigin();
        const auto paperX = [&](int col) { // left edge of a column, in pixels
            return int(Units::twipsToPixels(origin.x() + (col - 1) * sheet.columnWidth(1), Dpi));
        };
        const auto paperY = [&](int row) {
            return int(Units::twipsToPixels(origin.y() + (row - 1) * sheet.rowHeight(1), Dpi));
        };
        // The line between two columns is taken as the pixel just left of where the next column
        // starts. The sheet's outer edge is taken as pixel 0.
        const auto screenX = [&](int col) { return col > 1 ? t->columnViewportPosition(col - 1) - 1 : 0; };
        const auto screenY = [&](int row) { return row > 1 ? t->rowViewportPosition(row - 1) - 1 : 0; };

        QStringList differences;
        int lines = 0;
        // For each of the 16 cells, the top and left edges are probed at their middles, across the
        // edge: 7 pixels on paper, 5 on screen. The right and bottom edges of the block are not
        // probed.
        for (int r = 1; r <= 4; ++r) {
            for (int c = 1; c <= 4; ++c) {
                // The top edge and the left edge of cell (c, r).
                const bool paperTop = darkAcross(paper, (paperX(c) + paperX(c + 1)) / 2, paperY(r), 0, 1, 3);
                const bool screenTop = darkAcross(screen, (screenX(c) + screenX(c + 1)) / 2, screenY(r), 0, 1, 2);
                const bool paperLeft = darkAcross(paper, paperX(c), (paperY(r) + paperY(r + 1)) / 2, 1, 0, 3);
                const bool screenLeft = darkAcross(screen, screenX(c), (screenY(r) + screenY(r + 1)) / 2, 1, 0, 2);
                lines += int(paperTop) + int(paperLeft);
                if (paperTop != screenTop)
                    differences << QStringLiteral("top of (%1,%2): paper %3, screen %4").arg(c).arg(r).arg(paperTop).arg(screenTop);
                if (paperLeft != screenLeft)
                    differences << QStringLiteral("left of (%1,%2): paper %3, screen %4").arg(c).arg(r).arg(paperLeft).arg(screenLeft);
            }
        }
        QVERIFY2(lines > 0, "the case prints no line at all");
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("; "))));
    }

    void backgroundsFollowTheSheet_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QColor>("back"); // inside cell (2,2)
        // (2,2) sits in row 2, an even row. The cell's own colour beats alternating rows, and the
        // selection colour beats the cell's own colour.
        const QColor even(255, 255, 239), own(0xE0, 0xF0, 0xD0), selection(0xC0, 0xC0, 0xFF);
        QTest::newRow("plain") << "" << QColor(Qt::white);
        QTest::newRow("even row of alternating rows") << "alternate" << even;
        QTest::newRow("own colour before alternating rows") << "alternate own" << own;
        QTest::newRow("locked cell colour") << "locked" << QColor(0xF0, 0xF0, 0xF0);
        QTest::newRow("selected") << "selected own" << selection;
    }

    void backgroundsFollowTheSheet()
    {
        QFETCH(QString, setup);
        QFETCH(QColor, back);
        Sheet sheet(3, 3);
        SheetDisplaySettings ds = sheet.displaySettings();
        // colorFromBgr takes the low byte as red: 0xFFC0C0 gives red C0, green C0 and blue FF, the
        // selection colour expected above.
        ds.selectionBackColor = Units::colorFromBgr(0xFFC0C0);
        if (setup.contains(QLatin1String("alternate"))) {
            ds.alternateRows = true;
            ds.oddRowBackColor = Qt::white;
            ds.evenRowBackColor = QColor(255, 255, 239);
        }
        if (setup.contains(QLatin1String("locked"))) {
            ds.lockedBackColor = QColor(0xF0, 0xF0, 0xF0);
            sheet.setLocked({2, 2}, true);
        }
        sheet.setDisplaySettings(ds);
        if (setup.contains(QLatin1String("own")))
            sheet.setBackColor({2, 2}, QColor(0xE0, 0xF0, 0xD0));
        // The active cell is (1,1), so (2,2) is painted as an ordinary cell, or as part of the 3 x
        // 3 selection when one is set.
        sheet.setActiveCell(1, 1);
        if (setup.contains(QLatin1String("selected")))
            sheet.setSelection(SheetRange(1, 1, 3, 3));
        GridView view(&sheet);
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QTableView *t = view.tableView();
        const QImage shot = t->viewport()->grab().toImage();
        const QRect cell = t->visualRect(view.model()->cellIndex(2, 2));
        QCOMPARE(shot.pixelColor(cell.center()), back);
    }

    // ---- active cell, selection, leaving a cell ----------------------------------------------

    void activeCellAndSelectionStayInStep()
    {
        Sheet sheet(5, 10);
        GridView view(&sheet);
        QSignalSpy selection(&view, &GridView::selectionChanged);
        // Setting the active cell moves the sheet's active cell too, and makes a one-cell
        // selection around it.
        QVERIFY(view.setActiveCell(3, 4));
        QCOMPARE(sheet.activeColumn(), 3);
        QCOMPARE(sheet.activeRow(), 4);
        QCOMPARE(view.selection(), SheetRange(3, 4, 3, 4));
        QVERIFY(selection.count() >= 1);
        view.setSelection(SheetRange(2, 2, 4, 5));
        QCOMPARE(sheet.selection(), SheetRange(2, 2, 4, 5));
        // A selection that still holds the active cell leaves the active row where it was.
        QCOMPARE(view.activeRow(), 4);
        view.setSelection(SheetRange::column(2));
        // A whole-column range expands to the sheet's rows, 1 to 10.
        QCOMPARE(view.selection(), SheetRange(2, 1, 2, 10));
        // The sheet moved by someone else: the view follows.
        sheet.setActiveCell(5, 9);
        QCOMPARE(view.tableView()->currentIndex(), view.model()->cellIndex(5, 9));
        // Column 6 lies outside the five columns, so the move is refused.
        QVERIFY(!view.setActiveCell(6, 1));
    }

    void leavingACellIsAnnouncedAndCanBeRefused()
    {
        Sheet sheet(5, 10);
        GridView view(&sheet);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setActiveCell(2, 2);
        QList<QList<int>> moves;
        bool refuse = false;
        // leaveCell gives the old and the new cell, and a handler that sets cancel keeps the
        // cursor where it is.
        connect(&view, &GridView::leaveCell, &view, [&](int c, int r, int nc, int nr, bool &cancel) {
            moves.append({c, r, nc, nr});
            cancel = refuse;
        });
        QTest::keyClick(view.tableView(), Qt::Key_Down);
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.last(), QList<int>({2, 2, 2, 3}));
        QCOMPARE(view.activeRow(), 3);
        refuse = true;
        QTest::keyClick(view.tableView(), Qt::Key_Right);
        QCOMPARE(moves.last(), QList<int>({2, 3, 3, 3}));
        QCOMPARE(view.activeColumn(), 2);
        click(view, 4, 6);
        // A refused click still announces the move, to the clicked cell.
        QCOMPARE(moves.last(), QList<int>({2, 3, 4, 6}));
        QCOMPARE(view.activeRow(), 3);
        QVERIFY(!view.setActiveCell(1, 1));
        refuse = false;
        click(view, 4, 6);
        QCOMPARE(view.activeColumn(), 4);
        QCOMPARE(view.activeRow(), 6);
        // Down, Right, the first click, setActiveCell(1, 1) and the last click each announce once,
        // five in all; refused moves count too.
        QCOMPARE(moves.size(), 5);
    }

    // ---- keys and mouse -------------------------------------------------------------------------

    void keysAreReportedBeforeTheGridActs()
    {
        Sheet sheet(3, 5);
        sheet.setCellType({1, -1}, CellType::CheckBox);
        GridView view(&sheet);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setActiveCell(2, 2);
        QList<int> keys;
        bool consume = true;
        // keyDown arrives before the grid acts. Setting handled stops the grid's own action, such
        // as moving, opening an editor or toggling a check box.
        connect(&view, &GridView::keyDown, &view, [&](int key, Qt::KeyboardModifiers, bool &handled) {
            keys << key;
            handled = consume;
        });
        QTest::keyClick(view.tableView(), Qt::Key_Down);
        QCOMPARE(keys, QList<int>({Qt::Key_Down}));
        QCOMPARE(view.activeRow(), 2);
        QTest::keyClick(view.tableView(), Qt::Key_A);
        QVERIFY(!view.editMode());
        QCOMPARE(sheet.cellText(2, 2), QString());
        view.setActiveCell(1, 2);
        QTest::keyClick(view.tableView(), Qt::Key_Space);
        QCOMPARE(sheet.cellText(1, 2), QString());
        consume = false;
        QTest::keyClick(view.tableView(), Qt::Key_Space);
        // Only when the handler leaves the key unhandled does Space toggle the empty check box to
        // "1".
        QCOMPARE(sheet.cellText(1, 2), QStringLiteral("1"));
        QTest::keyClick(view.tableView(), Qt::Key_Delete);
        QCOMPARE(keys.last(), int(Qt::Key_Delete));
        QCOMPARE(sheet.cellText(1, 2), QStringLiteral("1")); // Delete is the windows' business
        // Keys typed into an open editor are the editor's.
        view.setActiveCell(2, 2);
        const qsizetype before = keys.size();
        view.setEditMode(true);
        QVERIFY(view.editMode());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        // Once an editor is open, its keys are not reported through keyDown.
        QCOMPARE(keys.size(), before);
    }

    void mouseButtonsAreReported()
    {
        Sheet sheet(3, 5);
        GridView view(&sheet);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy mouse(&view, &GridView::mouseDown);
        click(view, 2, 3, Qt::RightButton);
        QCOMPARE(mouse.count(), 1);
        QCOMPARE(mouse.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
        int col = 0, row = 0;
        // The signal's third argument is the point in the viewport's coordinates, which cellAt
        // maps back to the clicked cell.
        QVERIFY(view.cellAt(mouse.at(0).at(2).toPoint(), &col, &row));
        QCOMPARE(col, 2);
        QCOMPARE(row, 3);
    }

    void focusFromOutsideIsReported()
    {
        QWidget window;
        auto *line = new QLineEdit(&window);
        // The GridView is made without a sheet, so it shows one of its own.
        auto *view = new GridView(&window);
        view->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        line->setFocus();
        QSignalSpy focus(view, &GridView::focusGained);
        view->setFocus();
        QCOMPARE(focus.count(), 1);
        // The editor takes the focus inside the grid, so focusGained is not emitted a second time.
        view->setEditMode(true); // focus moves inside the grid: not again
        QCOMPARE(focus.count(), 1);
    }

    // ---- check boxes and editors ----------------------------------------------------------------

    void checkBoxesToggleByClick()
    {
        Sheet sheet(3, 4);
        sheet.setCellType({2, -1}, CellType::CheckBox);
        sheet.setLocked({2, 4}, true);
        GridView view(&sheet);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy changed(&view, &GridView::cellChanged);
        click(view, 2, 2);
        // The first click turns the empty check box to "1". cellChanged carries the column and the
        // row.
        QCOMPARE(sheet.cellText(2, 2), QStringLiteral("1"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0), QList<QVariant>({2, 2}));
        click(view, 2, 2);
        QCOMPARE(sheet.cellText(2, 2), QStringLiteral("0"));
        QTest::mouseDClick(view.tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(view, 2, 2));
        QCOMPARE(sheet.cellText(2, 2), QStringLiteral("0")); // two clicks, two toggles
        // Pressed and dragged away: no toggle.
        QTest::mousePress(view.tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(view, 2, 3));
        QTest::mouseRelease(view.tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(view, 3, 3));
        // Press and release on different cells do not toggle (2,3), which stays empty.
        QCOMPARE(sheet.cellText(2, 3), QString());
        click(view, 2, 4);
        QCOMPARE(sheet.cellText(2, 4), QString());
        // A locked check box stays unchanged when clicked, and toggleCheckBox returns false for
        // it.
        QVERIFY(!view.toggleCheckBox(2, 4));
    }

    void numberEditingWritesThePlainValue()
    {
        Sheet sheet(3, 3);
        sheet.setCellType({2, -1}, CellType::Number);
        sheet.setCellText(2, 2, QStringLiteral("12000.5"));
        GridView view(&sheet);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QList<EditEvent> edits;
        connect(&view, &GridView::editModeChanged, &view,
                [&](int c, int r, bool mode, bool change) { edits.append({c, r, mode, change}); });
        QSignalSpy changed(&view, &GridView::cellChanged);
        view.setActiveCell(2, 2);
        view.setEditMode(true);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        // The editor opens on the plain value, not on the grouped display text.
        QCOMPARE(editor->text(), QStringLiteral("12000.5"));
        editor->setText(QStringLiteral("1,234.5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!view.editMode());
        QCOMPARE(sheet.cellText(2, 2), QStringLiteral("1234.5"));
        QCOMPARE(sheet.displayText(2, 2), QStringLiteral("1,234.50"));
        QCOMPARE(changed.count(), 1);
        // Editing emits editModeChanged twice: once on start without a change, then once on commit
        // with a change.
        QCOMPARE(edits, QList<EditEvent>({{2, 2, true, false}, {2, 2, false, true}}));
        QCOMPARE(view.activeRow(), 3); // Enter moved down
        // Letters never reach a number cell.
        view.setActiveCell(2, 2);
        view.setEditMode(true);
        editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("x"));
        // The number editor refuses the letter, so its text stays unchanged.
        QCOMPARE(editor->text(), QStringLiteral("1234.5"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!view.editMode());
        // Escape ends the edit without a change, and the cell keeps "1234.5".
        QCOMPARE(edits.last(), EditEvent({2, 2, false, false}));
    }

    void typingReplacesTheText()
    {
        Sheet sheet(3, 3);
        sheet.setCellText(1, 1, QStringLiteral("旧的"));
        sheet.setEditMaxLength({1, 1}, 5);
        GridView view(&sheet);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setActiveCell(1, 1);
        // The first key typed on the table opens the editor, and the editor's text starts from
        // that key instead of the old text.
        QTest::keyClicks(view.tableView(), QStringLiteral("7"));
        QVERIFY(view.editMode());
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), 5);
        QTest::keyClicks(editor, QStringLiteral("8901234"));
        QTest::keyClick(editor, Qt::Key_Enter);
        QTRY_VERIFY(!view.editMode());
        // The editor takes over the cell's maximum length of 5. The keys typed after "78901" are
        // dropped, and the keypad Enter commits like Return.
        QCOMPARE(sheet.cellText(1, 1), QStringLiteral("78901"));
    }

    void wrappingCellsEditOnSeveralLines()
    {
        Sheet sheet(2, 2);
        sheet.setWordWrap({1, 1}, true);
        sheet.setCellText(1, 1, QStringLiteral("第一行"));
        GridView view(&sheet);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setActiveCell(1, 1);
        view.setEditMode(true);
        auto *editor = qobject_cast<GridViewTextEditor *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->moveCursor(QTextCursor::End);
        // In a wrapping cell, Alt+Return adds a line break, while a plain Return commits; the
        // break is stored as "\n".
        QTest::keyClick(editor, Qt::Key_Return, Qt::AltModifier);
        editor->insertPlainText(QStringLiteral("二"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!view.editMode());
        QCOMPARE(sheet.cellText(1, 1), QStringLiteral("第一行\n二"));
    }

    void dateCellsPickFromTheCalendar()
    {
        Sheet sheet(2, 3);
        sheet.setCellType({2, -1}, CellType::Date);
        SheetDisplaySettings ds = sheet.displaySettings();
        ds.calendarShortDayNames = QStringList({"日", "一", "二", "三", "四", "五", "六"});
        ds.calendarOkText = QStringLiteral("确定");
        ds.calendarCancelText = QStringLiteral("取消");
        sheet.setDisplaySettings(ds);
        GridView view(&sheet);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy changed(&view, &GridView::cellChanged);
        view.setActiveCell(2, 2);
        view.setEditMode(true);
        auto *editor = qobject_cast<GridViewDateEditor *>(QApplication::focusWidget());
        QVERIFY(editor);
        GridViewCalendarPopup *popup = editor->openCalendar();
        QVERIFY(popup);
        // The popup takes its day names and button texts from the sheet's display settings, and
        // its week starts on Sunday.
        QCOMPARE(popup->dayNames(), ds.calendarShortDayNames);
        QCOMPARE(popup->okButton()->text(), QStringLiteral("确定"));
        QCOMPARE(popup->cancelButton()->text(), QStringLiteral("取消"));
        QCOMPARE(popup->calendar()->firstDayOfWeek(), Qt::Sunday);
        popup->calendar()->setSelectedDate(QDate(2024, 5, 6));
        popup->okButton()->click();
        QTRY_VERIFY(!view.editMode());
        // A picked date is stored as year, month and day with two-digit month and day, and the
        // sheet marks it as a valid date.
        QCOMPARE(sheet.cellText(2, 2), QStringLiteral("2024-05-06"));
        QVERIFY(sheet.isCellDateValid(2, 2));
        QCOMPARE(changed.count(), 1);

        // Text that is no date stays as typed, and is known to be no date.
        view.setActiveCell(2, 3);
        view.setEditMode(true);
        editor = qobject_cast<GridViewDateEditor *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText(QStringLiteral("2024-13-01"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!view.editMode());
        // An invalid month is kept as typed, but isCellDateValid reports it as no date.
        QCOMPARE(sheet.cellText(2, 3), QStringLiteral("2024-13-01"));
        QVERIFY(!sheet.isCellDateValid(2, 3));
    }

    void lockedCellsAreNotEditable()
    {
        Sheet sheet(2, 2);
        sheet.setCellText(1, 1, QStringLiteral("锁定"));
        sheet.setLocked({1, -1}, true);
        GridView view(&sheet);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setActiveCell(1, 1);
        view.setEditMode(true);
        // For a locked cell, setEditMode(true) is refused, and typing and double-clicking open no
        // editor either.
        QVERIFY(!view.editMode());
        QTest::keyClicks(view.tableView(), QStringLiteral("x"));
        QVERIFY(!view.editMode());
        QTest::mouseDClick(view.tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(view, 1, 1));
        QVERIFY(!view.editMode());
        QCOMPARE(sheet.cellText(1, 1), QStringLiteral("锁定"));
        QVERIFY(!view.enterText(1, 1, QStringLiteral("y")));
    }

    void rowsGrownWhileEditEndsStayConsistent()
    {
        // The master editor adds a row when an edit of the last row ends with a change.
        Sheet sheet(2, 2);
        GridView view(&sheet);
        QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The handler grows the sheet from inside the edit-ending signal, while the commit is
        // still running; the attached tester checks that the model stays consistent through this.
        connect(&view, &GridView::editModeChanged, &view, [&](int, int row, bool mode, bool change) {
            if (!mode && change && row == sheet.rowCount())
                sheet.setRowCount(sheet.rowCount() + 1);
        });
        view.setActiveCell(1, 2);
        QTest::keyClicks(view.tableView(), QStringLiteral("N"));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->insert(QStringLiteral("新客户"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!view.editMode());
        QCOMPARE(sheet.rowCount(), 3);
        QCOMPARE(sheet.cellText(1, 2), QStringLiteral("N新客户"));
        // Enter's move down runs after the handler, so it can reach row 3, which did not exist
        // before the commit.
        QCOMPARE(view.activeRow(), 3); // Enter moved down into the row just added
    }
};

TAVO_TEST_MAIN(TestGridView)
#include "tst_gridview.moc"
