// The grid's keys as a user presses them on the widget that has the focus:
// Enter commits and moves down, the clipboard and undo keys go to the grid's
// owner first (so keys and menus run one path), Undo takes back typing,
// paste, cut and clear, and a text too long for its cell ends with an
// ellipsis and shows whole in its tool tip.
#include "grid/GridClipboard.h"
#include "grid/GridView.h"
#include "grid/GridViewTextEditor.h"
#include "grid/mdlSpreadHelper.h"
#include "grid/Sheet.h"
#include "grid/SheetModel.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QToolTip>

namespace {

// A shown grid over a sheet of 4 columns and 6 rows, "r<row>c<col>" in every cell.
struct ShownGrid
{
    Sheet sheet{4, 6};
    GridView view{&sheet};

    ShownGrid()
    {
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 4; ++c)
                sheet.setCellText(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
        view.resize(600, 300);
        view.show();
    }

    // Types text into the active cell: the first key opens the editor.
    QWidget *typeInto(int col, int row, const QString &text)
    {
        view.setActiveCell(col, row);
        view.setFocus();
        QTest::keyClicks(QApplication::focusWidget(), text.left(1));
        if (!view.editMode())
            return nullptr;
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        return QApplication::focusWidget();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
};

} // namespace

class TestGridKeys : public QObject
{
    Q_OBJECT
private slots:
    // ---- Enter -------------------------------------------------------------------------

    // Enter in an editor commits the text and moves down one row; without an
    // editor Enter moves down and Shift+Enter up; hidden rows are passed over;
    // the last row stays where it is.
    void enterMovesDown_data()
    {
        QTest::addColumn<QString>("kind"); // the cell's kind, or "no editor"
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("hiddenRow");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("rowAfter");
        QTest::newRow("text") << "text" << 2 << 0 << 0 << "x" << "x" << 3;
        QTest::newRow("number") << "number" << 2 << 0 << 0 << "1,234.5" << "1234.5" << 3;
        QTest::newRow("date") << "date" << 2 << 0 << 0 << "2025-01-15" << "2025-01-15" << 3;
        QTest::newRow("wrapping text") << "wrap" << 2 << 0 << 0 << "y" << "y" << 3;
        QTest::newRow("past a hidden row") << "text" << 2 << 0 << 3 << "z" << "z" << 4;
        QTest::newRow("last row") << "text" << 6 << 0 << 0 << "w" << "w" << 6;
        QTest::newRow("no editor") << "no editor" << 2 << 0 << 0 << "" << "r2c2" << 3;
        QTest::newRow("no editor, Shift") << "no editor" << 2 << int(Qt::ShiftModifier) << 0 << "" << "r2c2" << 1;
    }
    void enterMovesDown()
    {
        QFETCH(QString, kind);
        QFETCH(int, row);
        QFETCH(int, modifiers);
        QFETCH(int, hiddenRow);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(int, rowAfter);
        ShownGrid g;
        QVERIFY(QTest::qWaitForWindowExposed(&g.view));
        if (kind == "number")
            g.sheet.setCellType({2, -1}, CellType::Number);
        else if (kind == "date")
            g.sheet.setCellType({2, -1}, CellType::Date);
        else if (kind == "wrap")
            g.sheet.setWordWrap({2, -1}, true);
        if (hiddenRow)
            g.sheet.setRowHidden(hiddenRow, true);
        QSignalSpy changed(&g.view, &GridView::cellChanged);
        if (kind == "no editor") {
            g.view.setActiveCell(2, row);
            g.view.setFocus();
        } else {
            g.view.setActiveCell(2, row);
            g.view.setFocus();
            g.key(Qt::Key_F2);
            QVERIFY(g.view.editMode());
            QWidget *editor = QApplication::focusWidget();
            if (auto *line = qobject_cast<QLineEdit *>(editor))
                line->selectAll();
            else if (auto *text = qobject_cast<GridViewTextEditor *>(editor))
                text->selectAll();
            else
                QFAIL("no editor has the focus");
            QTest::keyClicks(editor, typed);
        }
        g.key(Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!g.view.editMode());
        QCOMPARE(g.sheet.cellText(2, row), stored);
        QCOMPARE(changed.count(), kind == "no editor" ? 0 : 1);
        QCOMPARE(g.view.activeRow(), rowAfter);
        QCOMPARE(g.view.activeColumn(), 2);
    }

    // A window that refuses to let the cursor leave keeps it where it is.
    void enterRespectsARefusedMove()
    {
        ShownGrid g;
        QVERIFY(QTest::qWaitForWindowExposed(&g.view));
        QWidget *editor = g.typeInto(1, 2, QStringLiteral("x"));
        QVERIFY(editor);
        connect(&g.view, &GridView::leaveCell, &g.view, [](int, int, int, int, bool &cancel) { cancel = true; });
        g.key(Qt::Key_Return);
        QTRY_VERIFY(!g.view.editMode());
        QCOMPARE(g.sheet.cellText(1, 2), QStringLiteral("x"));
        QCOMPARE(g.view.activeRow(), 2);
    }

    // ---- the clipboard and undo keys go to the owner first -------------------------

    void keysAskTheOwner_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("cellWhenNotHandled"); // (2,2), "r2c2" before, clipboard "贴"
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << "Paste" << "贴";
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "Paste" << "贴";
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "Copy" << "r2c2";
        QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier) << "Copy" << "r2c2";
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << "Cut" << "";
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << "Undo" << "r2c2";
    }
    void keysAskTheOwner()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, command);
        QFETCH(QString, cellWhenNotHandled);
        for (const bool handledByOwner : {true, false}) {
            ShownGrid g;
            QVERIFY(QTest::qWaitForWindowExposed(&g.view));
            QStringList asked;
            connect(&g.view, &GridView::commandRequested, &g.view, [&](const QString &c, bool &handled) {
                asked << c;
                handled = handledByOwner;
            });
            GridClipboard::setSystemText(QStringLiteral("贴"));
            g.view.setActiveCell(2, 2);
            g.view.setFocus();
            g.key(key, Qt::KeyboardModifiers(modifiers));
            QCOMPARE(asked, QStringList{command});
            QCOMPARE(g.sheet.cellText(2, 2), handledByOwner ? QStringLiteral("r2c2") : cellWhenNotHandled);
            if (command == "Copy" || command == "Cut")
                QCOMPARE(GridClipboard::systemText(),
                         handledByOwner ? QStringLiteral("贴") : QStringLiteral("r2c2\r\n"));
        }
    }

    // While a cell is edited the keys belong to the editor: nothing is asked.
    void keysInAnEditorStayThere()
    {
        ShownGrid g;
        QVERIFY(QTest::qWaitForWindowExposed(&g.view));
        int asked = 0;
        connect(&g.view, &GridView::commandRequested, &g.view, [&](const QString &, bool &) { ++asked; });
        GridClipboard::setSystemText(QStringLiteral("贴"));
        QWidget *editor = g.typeInto(2, 2, QStringLiteral("ab"));
        QVERIFY(editor);
        g.key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(qobject_cast<QLineEdit *>(editor)->text(), QStringLiteral("ab贴"));
        g.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(qobject_cast<QLineEdit *>(editor)->text(), QStringLiteral("ab"));
        QCOMPARE(asked, 0);
        g.key(Qt::Key_Escape);
        QCOMPARE(g.sheet.cellText(2, 2), QStringLiteral("r2c2"));
    }

    // ---- undo ------------------------------------------------------------------------------

    // Ctrl+Z takes back the last edit, whatever it was; each undo one step,
    // the cells reported changed, the cursor on the first cell put back.
    void undoTakesBackTheLastEdit_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("typing") << "typing";
        QTest::newRow("check box") << "check box";
        QTest::newRow("paste") << "paste";
        QTest::newRow("cut") << "cut";
        QTest::newRow("clear") << "clear";
    }
    void undoTakesBackTheLastEdit()
    {
        QFETCH(QString, edit);
        ShownGrid g;
        QVERIFY(QTest::qWaitForWindowExposed(&g.view));
        QAbstractItemModelTester tester(g.view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        g.sheet.setCellType({4, -1}, CellType::CheckBox);
        g.sheet.setCellText(4, 3, QStringLiteral("0"));
        // An earlier edit stays when the later one is taken back.
        QVERIFY(g.typeInto(1, 1, QStringLiteral("e")));
        g.key(Qt::Key_Return);
        QTRY_VERIFY(!g.view.editMode());
        const Sheet before = g.sheet;

        if (edit == "typing") {
            QVERIFY(g.typeInto(2, 3, QStringLiteral("n")));
            g.key(Qt::Key_Return);
        } else if (edit == "check box") {
            g.view.setActiveCell(4, 3);
            g.key(Qt::Key_Space);
        } else {
            g.view.setActiveCell(2, 3);
            g.view.setSelection(SheetRange(2, 3, 3, 4));
            GridClipboard::setSystemText(QStringLiteral("一\t二\r\n三\t四\r\n"));
            if (edit == "paste")
                mdlSpreadHelper::SpreadExecute(g.view, QStringLiteral("Paste"));
            else
                mdlSpreadHelper::SpreadExecute(g.view, edit == "cut" ? QStringLiteral("Cut") : QStringLiteral("Clear"));
        }
        QTRY_VERIFY(!g.view.editMode());
        QVERIFY(g.view.canUndo());
        QVERIFY(g.sheet.cellText(2, 3) != before.cellText(2, 3) || g.sheet.cellText(4, 3) != before.cellText(4, 3));

        QSignalSpy changed(&g.view, &GridView::cellChanged);
        g.view.setActiveCell(1, 6);
        g.view.setFocus();
        g.key(Qt::Key_Z, Qt::ControlModifier);
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 4; ++c)
                QCOMPARE(g.sheet.cellText(c, r), before.cellText(c, r));
        QVERIFY(changed.count() >= 1);
        QCOMPARE(g.view.activeRow(), 3);
        // The next undo takes back the earlier typing.
        g.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(g.sheet.cellText(1, 1), QStringLiteral("r1c1"));
        QVERIFY(!g.view.canUndo());
        g.key(Qt::Key_Z, Qt::ControlModifier); // nothing left: nothing happens
        QCOMPARE(g.sheet.cellText(1, 1), QStringLiteral("r1c1"));
    }

    // A change the grid did not make ends the history: an undo never writes
    // an old text over a later change, nor into rows that moved.
    void historyEndsWhereTheSheetChangesElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a text written") << "text";
        QTest::newRow("a row hidden") << "hidden";
        QTest::newRow("rows inserted") << "insert";
        QTest::newRow("a refill") << "refill";
    }
    void historyEndsWhereTheSheetChangesElsewhere()
    {
        QFETCH(QString, change);
        ShownGrid g;
        QVERIFY(QTest::qWaitForWindowExposed(&g.view));
        QVERIFY(g.typeInto(2, 2, QStringLiteral("n")));
        g.key(Qt::Key_Return);
        QTRY_VERIFY(!g.view.editMode());
        QVERIFY(g.view.canUndo());
        if (change == "text")
            g.sheet.setCellText(2, 2, QStringLiteral("窗口写的"));
        else if (change == "hidden")
            g.sheet.setRowHidden(4, true);
        else if (change == "insert")
            g.sheet.insertRows(1, 1);
        else
            g.view.refresh();
        QVERIFY(!g.view.canUndo());
        const Sheet before = g.sheet;
        g.view.setFocus();
        g.key(Qt::Key_Z, Qt::ControlModifier);
        for (int r = 1; r <= 6; ++r)
            QCOMPARE(g.sheet.cellText(2, r), before.cellText(2, r));
    }

    // Rows added at the end for an edit (a window growing its grid) go again
    // with the undo, when nothing was put into them since.
    void undoDropsRowsAddedForTheEdit()
    {
        ShownGrid g;
        QVERIFY(QTest::qWaitForWindowExposed(&g.view));
        GridClipboard::setSystemText(QStringLiteral("a\r\nb\r\nc\r\n"));
        g.view.setActiveCell(1, 6);
        {
            GridView::EditGroup group(g.view);
            g.sheet.setRowCount(9);
            QCOMPARE(g.view.paste(), 3);
        }
        QCOMPARE(g.sheet.cellText(1, 8), QStringLiteral("c"));
        QVERIFY(g.view.undo());
        QCOMPARE(g.sheet.rowCount(), 6);
        QCOMPARE(g.sheet.cellText(1, 6), QStringLiteral("r6c1"));
    }

    // ---- texts too long for their cells --------------------------------------------------

    void longTextsShowWholeInTheirToolTip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("tip");
        QTest::newRow("fits") << "短" << false << false;
        QTest::newRow("too long") << "一个很长很长很长很长很长很长的往来单位名称有限公司" << false << true;
        QTest::newRow("too long, wrapping") << "一个很长很长很长很长很长很长的往来单位名称有限公司" << true << false;
    }
    void longTextsShowWholeInTheirToolTip()
    {
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        QFETCH(bool, tip);
        ShownGrid g;
        QVERIFY(QTest::qWaitForWindowExposed(&g.view));
        g.sheet.setColumnWidth(2, 1000);
        g.sheet.setCellText(2, 2, text);
        g.sheet.setWordWrap({2, 2}, wrap);
        const QModelIndex index = g.view.model()->cellIndex(2, 2);
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), tip ? text : QString());
        if (!tip)
            return;
        // Resting the mouse on the cell shows the whole text.
        QTableView *t = g.view.tableView();
        const QPoint at = t->visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, t->viewport()->mapToGlobal(at));
        QApplication::sendEvent(t->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), text);
        QToolTip::hideText();
        // Wide enough, the tip goes.
        g.sheet.setColumnWidth(2, 12000);
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), QString());
    }
};

TAVO_TEST_MAIN(TestGridKeys)
#include "tst_gridkeys.moc"
