/*
 * Drives mdlSpreadHelper's functions against a real Sheet and GridView and checks what each call
 * leaves behind. The calls covered are which text commands SpreadExecute carries out and how the
 * read-only flag and edit mode hold them back, the default colours and print margins, how column
 * headers, lengths and widths follow a list of ColumnInfo, and column merging. Each test builds
 * its own small sheet, usually sets cell (1, 1) to "a" and the clipboard to "X", runs one call and
 * compares cell text, clipboard and selection. The last two tests check that BannerWidget draws
 * its picture a second time mirrored, and writes its title in two offset labels.
 */
#include "base/Units.h"
#include "grid/BannerWidget.h"
#include "grid/GridView.h"
#include "grid/mdlSpreadHelper.h"
#include "grid/Sheet.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QPainter>

using Fields = QList<ColumnInfo>;
// Registers ColumnInfo with the meta-type system so QTest::addColumn and QFETCH can carry it as a
// data column.
Q_DECLARE_METATYPE(ColumnInfo)

class TestSpreadHelper : public QObject
{
    Q_OBJECT
private slots:
    void spreadExecute_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("cellAfter");      // text of (1,1), "a" before
        QTest::addColumn<QString>("clipboardAfter"); // "X" before
        QTest::addColumn<SheetRange>("selectionAfter");
        // Every row but the two SelectAll rows expects the selection to stay on the single active
        // cell.
        const SheetRange one(1, 1, 1, 1);
        // A one-cell copy puts the cell's text followed by CR LF on the clipboard.
        const QString copied = QStringLiteral("a\r\n");
        QTest::newRow("Copy") << "Copy" << false << false << "a" << copied << one;
        QTest::newRow("Copy read-only still copies") << "Copy" << true << false << "a" << copied << one;
        QTest::newRow("Cut") << "Cut" << false << false << "" << copied << one;
        // A read-only Cut neither empties the cell nor touches the clipboard, unlike a read-only
        // Copy, which still copies.
        QTest::newRow("Cut read-only") << "Cut" << true << false << "a" << "X" << one;
        QTest::newRow("Paste") << "Paste" << false << false << "X" << "X" << one;
        QTest::newRow("Paste read-only") << "Paste" << true << false << "a" << "X" << one;
        // While the cell is being edited, Paste leaves the sheet's text as it was.
        QTest::newRow("Paste while editing") << "Paste" << false << true << "a" << "X" << one;
        // Sheet(3, 4) has columns 1 to 3 and rows 1 to 4, so SelectAll covers the range from (1,
        // 1) to (3, 4), and does so even when read-only.
        QTest::newRow("SelectAll") << "SelectAll" << false << false << "a" << "X" << SheetRange(1, 1, 3, 4);
        QTest::newRow("SelectAll read-only") << "SelectAll" << true << false << "a" << "X" << SheetRange(1, 1, 3, 4);
        // Clear empties the selection; Undo takes it back (here: the history is
        // empty, so nothing); neither while read-only.
        QTest::newRow("Clear") << "Clear" << false << false << "" << "X" << one;
        QTest::newRow("Clear read-only") << "Clear" << true << false << "a" << "X" << one;
        QTest::newRow("Undo, nothing to undo") << "Undo" << false << false << "a" << "X" << one;
        // Each of these names must do nothing: other command words, lowercase or upper-case
        // spellings of real commands, a leading blank, the empty string and a non-Latin word. So
        // only the exact, case-sensitive names above are acted on.
        for (const char *nothing : {"Delete", "Refresh", "PrintExcel", "PageSetup", "Search",
                                    "Property", "SelectAllCheck", "SelectCheckReverse", "print", "printpreview",
                                    "saveas", "cut", "paste", "PASTE", "selectall", " Copy", "", "随便"})
            QTest::newRow(qPrintable(QStringLiteral("nothing: '%1'").arg(QString::fromUtf8(nothing))))
                << QString::fromUtf8(nothing) << false << false << "a" << "X" << one;
    }

    void spreadExecute()
    {
        QFETCH(QString, command);
        QFETCH(bool, readOnly);
        QFETCH(bool, editing);
        QFETCH(QString, cellAfter);
        QFETCH(QString, clipboardAfter);
        QFETCH(SheetRange, selectionAfter);
        // Records any dialog or file request a command tries to show, so that the last two checks
        // can require that none appeared.
        ScriptedDialogsGuard dialogs;
        Sheet sheet(3, 4);
        sheet.setCellText(1, 1, QStringLiteral("a"));
        GridView grid(&sheet);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setActiveCell(1, 1);
        QGuiApplication::clipboard()->setText(QStringLiteral("X"));
        // Edit mode is entered before the command and left again before the comparisons, so
        // cellText reads the sheet and not an open editor.
        if (editing) {
            grid.setEditMode(true);
            QVERIFY(grid.editMode());
        }
        const bool flagBefore = readOnly;
        // The trailing QVariant(42) is the same for every row and no expected value depends on it.
        mdlSpreadHelper::SpreadExecute(grid, readOnly, command, QVariant(42));
        if (editing)
            grid.setEditMode(false);
        QCOMPARE(sheet.cellText(1, 1), cellAfter);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
        QCOMPARE(grid.selection(), selectionAfter);
        // The flag is handed to SpreadExecute as a variable; this check requires the call to leave
        // it unchanged.
        QCOMPARE(readOnly, flagBefore);
        QVERIFY(dialogs.dialogs.shown.isEmpty());
        QVERIFY(dialogs.dialogs.fileRequests.isEmpty());
    }

    // Undo takes back the last paste, cut or clear; read-only it does nothing.
    void undoTakesBackTheLastCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("cellAfter"); // "a" before the command
        // For each command, undo without the read-only flag restores "a". With the flag set, undo
        // does nothing and the command's own result stays: "X" after Paste, an empty cell after
        // Cut or Clear.
        for (const char *cmd : {"Paste", "Cut", "Clear"}) {
            QTest::addRow("%s", cmd) << QString::fromLatin1(cmd) << false << "a";
            QTest::addRow("%s, read-only undo", cmd) << QString::fromLatin1(cmd) << true
                                                     << (QByteArray(cmd) == "Paste" ? "X" : "");
        }
    }
    void undoTakesBackTheLastCommand()
    {
        QFETCH(QString, command);
        QFETCH(bool, readOnly);
        QFETCH(QString, cellAfter);
        Sheet sheet(3, 4);
        sheet.setCellText(1, 1, QStringLiteral("a"));
        GridView grid(&sheet);
        grid.setActiveCell(1, 1);
        QGuiApplication::clipboard()->setText(QStringLiteral("X"));
        // The two-argument overload runs the command without a read-only flag, so the command
        // itself always takes effect here.
        mdlSpreadHelper::SpreadExecute(grid, command);
        // Guards the premise: if the command had not changed the cell, the undo check below could
        // pass without undoing anything.
        QVERIFY(sheet.cellText(1, 1) != QStringLiteral("a"));
        mdlSpreadHelper::SpreadExecute(grid, readOnly, QStringLiteral("Undo"));
        QCOMPARE(sheet.cellText(1, 1), cellAfter);
    }

    // Without a flag argument, SpreadExecute acts as not read-only: a paste of non-Latin clipboard
    // text lands in cell (1, 1), the active cell of a fresh grid.
    void spreadExecuteWithoutFlagIsNotReadOnly()
    {
        Sheet sheet(2, 2);
        GridView grid(&sheet);
        QGuiApplication::clipboard()->setText(QStringLiteral("粘贴"));
        mdlSpreadHelper::SpreadExecute(grid, QStringLiteral("Paste"));
        QCOMPARE(sheet.cellText(1, 1), QStringLiteral("粘贴"));
    }

    void initSpreadDefaults()
    {
        Sheet sheet(2, 2);
        GridView grid(&sheet);
        mdlSpreadHelper::InitSpreadDefaults(grid);
        const SheetDisplaySettings &ds = sheet.displaySettings();
        // bgrFromColor packs red into the low byte: QColor(0xC0, 0xC0, 0xFF) becomes 0xFFC0C0, as
        // the next check confirms.
        QCOMPARE(Units::bgrFromColor(ds.headerBackColor), 0xFFFFFFu);
        QCOMPARE(Units::bgrFromColor(ds.selectionBackColor), 0xFFC0C0u);
        QCOMPARE(ds.selectionBackColor, QColor(0xC0, 0xC0, 0xFF));
        QCOMPARE(Units::bgrFromColor(ds.selectionForeColor), 0u);
        const SheetPrintSettings &ps = sheet.printSettings();
        // All four print margins get the same value, 432.
        QCOMPARE(ps.printType, 1);
        QCOMPARE(ps.marginLeft, 432);
        QCOMPARE(ps.marginRight, 432);
        QCOMPARE(ps.marginTop, 432);
        QCOMPARE(ps.marginBottom, 432);
    }

    void setColumnCaptions_data()
    {
        QTest::addColumn<ColumnInfo>("field");
        QTest::addColumn<QString>("boundName"); // the column's bound field name
        QTest::addColumn<int>("cellType");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("maxLength");
        // The widths in the rows fit a size capped at 30 letters: size 50 gives 30, sizes 30, 10
        // and 1 give themselves.
        QTest::addColumn<int>("letters"); // expected width in "W" widths, 0 = unchanged
        const int edit = int(CellType::Edit);
        // The header text is taken from the caption if there is one, else from the description,
        // else from the field name itself.
        QTest::newRow("caption before description")
            << ColumnInfo{"ClientName", 10, 50, "客户名称", "往来单位的名称"} << "ClientName" << edit << "客户名称" << 50
            << 30;
        QTest::newRow("description without caption")
            << ColumnInfo{"Note", 10, 10, "", "备注"} << "Note" << edit << "备注" << 10 << 10;
        QTest::newRow("name without either") << ColumnInfo{"BankAccount", 10, 1, "", ""} << "BankAccount" << edit
                                             << "BankAccount" << 1 << 1;
        // The bound name "clientname" still finds the field "ClientName", so names are matched
        // without case.
        QTest::newRow("name compared without case")
            << ColumnInfo{"ClientName", 10, 30, "客户", ""} << "clientname" << edit << "客户" << 30 << 30;
        // A size of 0 leaves both maxLength at 0 and the width unchanged.
        QTest::newRow("no size: no length, no width")
            << ColumnInfo{"Money1", 7, 0, "应收", ""} << "Money1" << int(CellType::Number) << "应收" << 0 << 0;
        // A Number column keeps maxLength 0 and its width even when the field has a size.
        QTest::newRow("double column with a size keeps its width")
            << ColumnInfo{"Money1", 7, 8, "应收", ""} << "Money1" << int(CellType::Number) << "应收" << 0 << 0;
        QTest::newRow("check box keeps its width")
            << ColumnInfo{"selected", 1, 1, "选择", ""} << "selected" << int(CellType::CheckBox) << "选择" << 0 << 0;
        // A column bound to a name that is not in the list keeps the header set in the test. It
        // does not fall back to the field at its position, even though "Other" sits at position 2.
        QTest::newRow("unknown field: header unchanged")
            << ColumnInfo{"Other", 10, 20, "别的", ""} << "Missing" << edit << "旧标题" << 0 << 0;
    }

    void setColumnCaptions()
    {
        QFETCH(ColumnInfo, field);
        QFETCH(QString, boundName);
        QFETCH(int, cellType);
        QFETCH(QString, header);
        QFETCH(int, maxLength);
        QFETCH(int, letters);
        Sheet sheet(2, 3);
        sheet.setColumnFieldName(2, boundName);
        sheet.setColumnHeaderText(2, QStringLiteral("旧标题"));
        // Column {2, -1} stands for the whole of column 2, so every row gets the cell type.
        sheet.setCellType({2, -1}, CellType(cellType));
        GridView grid(&sheet);
        const int widthBefore = sheet.columnWidth(2);
        // "ID" fills position 1, so the tested field is the second entry; column 2 finds it by its
        // bound name.
        mdlSpreadHelper::SetColumnCaptions(Fields{ColumnInfo{"ID", 4, 4, "", ""}, field}, grid);
        QCOMPARE(sheet.columnHeaderText(2), header);
        // Rows 1 and 3 are the first and last of the sheet, so the length is set on the whole
        // column.
        QCOMPARE(sheet.cellStyle(2, 1).maxLength, maxLength);
        QCOMPARE(sheet.cellStyle(2, 3).maxLength, maxLength);
        const double w = mdlSpreadHelper::LetterWidthTwips(grid);
        // LetterWidthTwips returns one letter's width in twips; for a 9-point font it must fall
        // between 60 and 300.
        QVERIFY(w > 60 && w < 300); // a letter of a 9 point font
        // The expected width is the letter width times the count, rounded once. When the count is
        // 0, the width from before the call is expected.
        QCOMPARE(sheet.columnWidth(2), letters ? int(std::lround(w * letters)) : widthBefore);
    }

    void columnsWithoutFieldNamesTakeTheFieldAtTheirPosition()
    {
        Sheet sheet(3, 1);
        GridView grid(&sheet);
        // The columns have no field names, so column 1 takes "ID" and column 2 takes "BankName".
        // With neither caption nor description, "ID" shows its own name; column 3 has no field and
        // keeps an empty header.
        mdlSpreadHelper::SetColumnCaptions(Fields{{"ID", 4, 4, "", ""}, {"BankName", 10, 50, "银行名称", ""}}, grid);
        QCOMPARE(sheet.columnHeaderText(1), QStringLiteral("ID"));
        QCOMPARE(sheet.columnHeaderText(2), QStringLiteral("银行名称"));
        QCOMPARE(sheet.columnHeaderText(3), QString());
        QCOMPARE(sheet.cellStyle(2, 1).maxLength, 50);
    }

    void setColumnMerge()
    {
        Sheet sheet(4, 2);
        GridView grid(&sheet);
        // The range from 2 to 3 is inclusive, and columns outside it stay at None.
        mdlSpreadHelper::SetColumnMerge(grid, true, 2, 3);
        QCOMPARE(sheet.columnMerge(1), ColumnMerge::None);
        QCOMPARE(sheet.columnMerge(2), ColumnMerge::Always);
        QCOMPARE(sheet.columnMerge(3), ColumnMerge::Always);
        QCOMPARE(sheet.columnMerge(4), ColumnMerge::None);
        // Turning merging off on a one-column range resets just that column.
        mdlSpreadHelper::SetColumnMerge(grid, false, 3, 3);
        QCOMPARE(sheet.columnMerge(3), ColumnMerge::None);
    }

    void bannerIsMirroredAfterThePicture()
    {
        // A picture whose columns are told apart by their red value.
        QImage image(40, 6, QImage::Format_RGB32);
        // Column x gets red value x * 5, from 0 to 195, so every column of the picture has its own
        // red value.
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 6; ++y)
                image.setPixelColor(x, y, QColor(x * 5, 100, 50));
        BannerWidget banner;
        banner.setPicture(QPixmap::fromImage(image));
        // At 200 pixels the banner is wider than the picture and its mirrored copy together (at
        // most 80 pixels), so the background shows at 2w + 5.
        banner.resize(200, banner.height());
        const QImage shot = banner.grab().toImage();
        const double dpi = banner.logicalDpiX();
        const int w = 40;
        // 15 twips is one pixel at 96 dpi: the copy covers x = w - 1 .. 2w - 2.
        const int shift = int(std::lround(Units::twipsToPixels(15, dpi)));
        QCOMPARE(shot.pixelColor(0, 2), image.pixelColor(0, 2));
        // This check uses w - 2 and not w - 1: with a one-pixel shift, the mirrored copy starts on
        // column w - 1 and overwrites it.
        QCOMPARE(shot.pixelColor(w - 2, 2), image.pixelColor(w - 2, 2));
        for (int j = 0; j < w; ++j)
            QCOMPARE(shot.pixelColor(w - shift + j, 2).red(), image.pixelColor(w - 1 - j, 2).red());
        QCOMPARE(shot.pixelColor(2 * w + 5, 2), Units::colorFromBgr(BannerWidget::BackColorBgr));
    }

    void bannerTitleIsWrittenTwice()
    {
        BannerWidget banner;
        banner.setTitle(QStringLiteral("往来明细表"));
        QCOMPARE(banner.label1()->text(), QStringLiteral("往来明细表"));
        QCOMPARE(banner.label2()->text(), QStringLiteral("往来明细表"));
        QCOMPARE(banner.label1()->palette().color(QPalette::WindowText), Units::colorFromBgr(0xC0FFFF));
        QCOMPARE(banner.label2()->palette().color(QPalette::WindowText), Units::colorFromBgr(0x008000));
        // Each label position is rounded to pixels on its own, so the expected offset is the
        // difference of two rounded values. For example, at 96 dpi this is 8 - 6 = 2 pixels across
        // and 3 - 2 = 1 down.
        QCOMPARE(banner.label2()->pos() - banner.label1()->pos(),
                 QPoint(int(std::lround(Units::twipsToPixels(120, banner.logicalDpiX())))
                            - int(std::lround(Units::twipsToPixels(90, banner.logicalDpiX()))),
                        int(std::lround(Units::twipsToPixels(45, banner.logicalDpiY())))
                            - int(std::lround(Units::twipsToPixels(30, banner.logicalDpiY())))));
        // The banner holds a picture even though setPicture was never called.
        QVERIFY(!banner.picture().isNull());
    }
};


TAVO_TEST_MAIN(TestSpreadHelper)
#include "tst_spreadhelper.moc"
