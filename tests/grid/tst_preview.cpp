/*
 * Tests the print preview window: its controls and layout, how binding a sheet fills the page and
 * zoom lists, and how zoom entries, typed zooms, the buttons, scrolling and Ctrl+wheel keep the
 * zoom list and the preview widget in step. It also covers the page-setup and print buttons and
 * the modal entry points. Each test builds a fresh sheet from the fixtures below. showPreview is
 * used wherever geometry, focus or scroll values matter, because those only settle once the window
 * is exposed. Dialog tests register an onModal handler before the click that opens the dialog,
 * then check that guard.dialogs.shown stayed empty.
 */
#include "grid/frmPageSetup.h"
#include "grid/frmPreview.h"
#include "grid/GridCommands.h"
#include "grid/PageLayout.h"
#include "grid/PreviewWidget.h"
#include "grid/Sheet.h"
#include "GridTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <functional>

namespace {

// Rows of text, headers off; a page break before each row in breaks.
Sheet pagesSheet(int rows, const QList<int> &breaks)
{
    Sheet s(4, rows);
    for (int r = 1; r <= rows; ++r)
        s.setCellText(1, r, QStringLiteral("第%1行").arg(r));
    // Each row in breaks starts a new page, so {11, 21} splits 30 rows into rows 1–10, 11–20 and
    // 21–30.
    for (int r : breaks)
        s.setRowPageBreak(r, true);
    SheetPrintSettings p = s.printSettings();
    // Row and column headers are off, so the printed pages hold only the cell texts.
    p.printColHeaders = p.printRowHeaders = false;
    s.setPrintSettings(p);
    return s;
}

// Three short letters, one a page: a bold title, a wrapped paragraph in a
// merged cell, a bordered table with a shaded head.
Sheet letters()
{
    Sheet s(8, 60);
    // Eight columns of 1300 twips make 10,400 twips of cells across.
    s.setDefaultColumnWidth(1300);
    for (int k = 0; k < 3; ++k) {
        // Each letter takes 20 rows starting at t + 1 (rows 1, 21 and 41); the breaks before rows
        // 21 and 41 give one letter per page.
        const int t = k * 20;
        s.setCellText(1, t + 1, QStringLiteral("银行询证函"));
        s.addCellSpan(1, t + 1, 8, 1);
        s.setFontSize(SheetRange(1, t + 1), 18);
        s.setFontBold(SheetRange(1, t + 1), true);
        s.setHAlign(SheetRange(1, t + 1), HAlign::Center);
        s.setRowHeight(t + 1, 700);
        s.setCellText(1, t + 3, QStringLiteral("致：中国工商银行第%1支行").arg(k + 1));
        s.setCellText(1, t + 4, QStringLiteral("本公司聘请的会计师事务所正在对本公司财务报表进行审计，"
                                               "按照中国注册会计师审计准则的要求，应当询证本公司与贵行相关的信息。"));
        s.addCellSpan(1, t + 4, 8, 2);
        s.setWordWrap(SheetRange(1, t + 4), true);
        s.setCellText(1, t + 7, QStringLiteral("账户名称"));
        s.setCellText(4, t + 7, QStringLiteral("银行账号"));
        s.setCellText(7, t + 7, QStringLiteral("余额"));
        s.addCellSpan(1, t + 7, 3, 1);
        s.addCellSpan(4, t + 7, 3, 1);
        s.addCellSpan(7, t + 7, 2, 1);
        s.setHAlign(SheetRange(1, t + 7, 8, t + 7), HAlign::Center);
        s.setBackColor(SheetRange(1, t + 7, 8, t + 7), QColor(220, 230, 245));
        s.setCellText(1, t + 8, QStringLiteral("基本存款户"));
        s.setCellText(4, t + 8, QStringLiteral("0200001234567890123"));
        // The balance scales with k, so each page shows its own amount: 1,234,567.8, then
        // 2,469,135.6, then 3,703,703.4.
        s.setCellValue(7, t + 8, 1234567.8 * (k + 1));
        s.setCellType(SheetRange(7, t + 8), CellType::Number);
        s.setHAlign(SheetRange(7, t + 8), HAlign::Right);
        s.addCellSpan(1, t + 8, 3, 1);
        s.addCellSpan(4, t + 8, 3, 1);
        s.addCellSpan(7, t + 8, 2, 1);
        s.setCellBorder(SheetRange(1, t + 7, 8, t + 8), BorderMask::All);
        s.setCellText(6, t + 12, QStringLiteral("（单位盖章）"));
        if (k > 0)
            s.setRowPageBreak(t + 1, true);
    }
    SheetPrintSettings p = s.printSettings();
    // 432 twips on every side is 0.3 inch.
    p.marginLeft = p.marginRight = p.marginTop = p.marginBottom = 432;
    p.printColHeaders = p.printRowHeaders = p.printGrid = p.printBorder = false;
    s.setPrintSettings(p);
    return s;
}

Sheet threePages()
{
    return pagesSheet(30, {11, 21});
}

// The preview of s bound and shown at the given size, as the user sees it.
bool showPreview(frmPreview &w, Sheet &s, QSize size)
{
    // A failed bind returns false before the window is shown. qWaitForWindowExposed waits until
    // the window is on screen, so sizes and scroll values read afterwards belong to the laid-out
    // widget.
    if (!w.bindSheet(s))
        return false;
    w.resize(size);
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

// Types a zoom as the user does: a click into the box, the old text
// selected, the new one typed and Enter, every key to the focused widget.
void typeZoom(frmPreview &w, const QString &text)
{
    if (!w.isVisible()) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    // Key events only reach the focused widget of an active window.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(w.cboPercent->lineEdit(), Qt::LeftButton);
    QWidget *focus = QApplication::focusWidget();
    // The click may leave focus on either the combo box or its line edit; both take the keys.
    QVERIFY(focus == w.cboPercent || focus == w.cboPercent->lineEdit());
    // Ctrl+A selects the old text so that the typed text replaces it.
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) {
        // ASCII characters go as real key clicks. Others, such as 倍 in "333倍", are sent as a
        // Key_unknown press carrying the character as its text.
        if (c.unicode() < 0x80) {
            QTest::keyClick(focus, c.toLatin1());
        } else { // a character no key of the test's keyboard has, as an input method gives it
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus, &press);
        }
    }
    // Return commits the text, which the window then parses with its zoom rule.
    QTest::keyClick(focus, Qt::Key_Return);
}

// The preview setting each zoom entry stands for.
struct Expected
{
    // Ordered as the 13 cboPercent entries. zoom is checked only for Percentage, and across/down
    // only for MultiplePages: "2页" is 2×1, "4页" is 2×2, "6页" is 3×2.
    PreviewWidget::ViewType type;
    double zoom;
    int across;
    int down;
};

const Expected Entries[13] = {
    {PreviewWidget::Percentage, 200, 0, 0},   {PreviewWidget::Percentage, 150, 0, 0},
    {PreviewWidget::Percentage, 100, 0, 0},   {PreviewWidget::Percentage, 75, 0, 0},
    {PreviewWidget::Percentage, 50, 0, 0},    {PreviewWidget::Percentage, 25, 0, 0},
    {PreviewWidget::Percentage, 10, 0, 0},    {PreviewWidget::PageWidth, 0, 0, 0},
    {PreviewWidget::PageHeight, 0, 0, 0},     {PreviewWidget::WholePage, 0, 0, 0},
    {PreviewWidget::MultiplePages, 0, 2, 1},  {PreviewWidget::MultiplePages, 0, 2, 2},
    {PreviewWidget::MultiplePages, 0, 3, 2},
};

void checkEntryApplied(const frmPreview &w, int position)
{
    const Expected &e = Entries[position];
    // Only the fields that matter for the entry's view type are compared.
    QCOMPARE(w.vsPreview->viewType(), e.type);
    if (e.type == PreviewWidget::Percentage)
        QCOMPARE(w.vsPreview->zoom(), e.zoom);
    if (e.type == PreviewWidget::MultiplePages) {
        QCOMPARE(w.vsPreview->pagesAcross(), e.across);
        QCOMPARE(w.vsPreview->pagesDown(), e.down);
    }
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT
private slots:
    void controlsAsDesigned()
    {
        frmPreview w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Tavo打印预览"));
        const QStringList captions{QStringLiteral("打印"), QStringLiteral("放大"), QStringLiteral("缩小"),
                                   QStringLiteral("前页"), QStringLiteral("后页"), QStringLiteral("设置...")};
        // btnPreview[0..5] are print, zoom in, zoom out, previous page, next page and setup.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(w.btnPreview[i]->text(), captions[i]);
        QCOMPARE(w.cmdClose->text(), QStringLiteral("关闭"));
        // Design positions in twips at 96 dpi (15 twips a pixel).
        QCOMPARE(w.btnPreview[0]->geometry(), QRect(6, 4, 57, 21));
        QCOMPARE(w.btnPreview[5]->geometry(), QRect(63, 4, 57, 21));
        QCOMPARE(w.cboPercent->geometry(), QRect(243, 4, 77, 20));
        QCOMPARE(w.cboPage->geometry(), QRect(438, 4, 64, 20));
        QCOMPARE(w.cmdClose->geometry(), QRect(554, 4, 57, 21));
        QStringList entries;
        for (int i = 0; i < w.cboPercent->count(); ++i)
            entries << w.cboPercent->itemText(i);
        QCOMPARE(entries, (QStringList{"200%", "150%", "100%", "75%", "50%", "25%", "10%", "页面宽度", "页面高度",
                                       "整页", "2页", "4页", "6页"}));
        // The zoom box accepts typed percentages; the page list only offers choices.
        QVERIFY(w.cboPercent->isEditable());
        QVERIFY(!w.cboPage->isEditable());
        QCOMPARE(w.font().family(), QStringLiteral("宋体"));
    }

    void bindingOpensInPageWidth()
    {
        Sheet s = threePages();
        frmPreview w;
        QVERIFY(w.bindSheet(s));
        // The preview starts in whole-page view, which the zoom rule turns into page width.
        QCOMPARE(w.cboPercent->currentIndex(), int(frmPreview::ZoomPageWidth));
        QCOMPARE(w.cboPercent->currentText(), QStringLiteral("页面宽度"));
        QCOMPARE(w.vsPreview->viewType(), PreviewWidget::PageWidth);
        QCOMPARE(w.lblPage->text(), QStringLiteral("之3页"));
        QStringList pages;
        for (int i = 0; i < w.cboPage->count(); ++i)
            pages << w.cboPage->itemText(i);
        QCOMPARE(pages, (QStringList{"第1页", "第2页", "第3页"}));
        QCOMPARE(w.cboPage->currentIndex(), 0);
        // An empty Tag means no busy guard is left set once binding ends.
        QCOMPARE(w.cboPage->property("Tag").toString(), QString());
        QCOMPARE(w.vsPreview->currentPage(), 1);
        QCOMPARE(w.vsPreview->pageCount(), 3);
    }

    void zoomEntries_data()
    {
        QTest::addColumn<int>("position");
        // One data row per zoom entry, named by its index.
        for (int i = 0; i < 13; ++i)
            QTest::addRow("%d", i) << i;
    }

    void zoomEntries()
    {
        QFETCH(int, position);
        Sheet s = threePages();
        frmPreview w;
        QVERIFY(w.bindSheet(s));
        // A change of index made by the program goes through the same handling as a user's choice.
        w.cboPercent->setCurrentIndex(position);
        checkEntryApplied(w, position);
        // Chosen by the program, "整页" stays whole page: no zoom-changed echo.
        QCOMPARE(w.cboPercent->currentIndex(), position);
    }

    void typedZoom_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("zoom");

        // "0.75" is read as a fraction and matches entry 3. "1000" is capped at 800, which no
        // entry has, so the index is -1. "12.5" keeps its decimal. Text after a number, as in
        // "333倍", is ignored. "abc" parses to 0 and ends on 10%, entry 6, the smallest in the
        // list.
        QTest::newRow("0.75") << "0.75" << "75%" << 3 << 75.0;
        QTest::newRow("1000") << "1000" << "800%" << -1 << 800.0;
        QTest::newRow("150%") << "150%" << "150%" << 1 << 150.0;
        QTest::newRow("0.5") << "0.5" << "50%" << 4 << 50.0;
        QTest::newRow("12.5") << "12.5" << "12.5%" << -1 << 12.5;
        QTest::newRow("333 with text after") << "333倍" << "333%" << -1 << 333.0;
        QTest::newRow("no number") << "abc" << "10%" << 6 << 10.0;
    }

    void typedZoom()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, position);
        QFETCH(double, zoom);
        Sheet s = threePages();
        frmPreview w;
        QVERIFY(w.bindSheet(s));
        typeZoom(w, typed);
        QCOMPARE(w.cboPercent->currentText(), shown);
        QCOMPARE(w.cboPercent->currentIndex(), position);
        QCOMPARE(w.vsPreview->viewType(), PreviewWidget::Percentage);
        QCOMPARE(w.vsPreview->zoom(), zoom);
    }

    void typedZoomValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("fraction") << "0.75" << 75.0;
        QTest::newRow("capped") << "1000" << 800.0;
        QTest::newRow("percent sign") << "150%" << 150.0;
        QTest::newRow("leading blanks") << "  50%" << 50.0;
        QTest::newRow("not a number") << "abc" << 0.0;
        // "0" and "abc" both give 0, while "1" stays 1.0, so only values strictly between 0 and 1
        // are scaled up as fractions.
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("exactly one") << "1" << 1.0;
    }

    void typedZoomValue()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(frmPreview::typedZoom(text), value);
    }

    // 放大 and 缩小 step from the scale the page is shown at, however it was
    // set: to the next percentage of the list beyond it.
    void zoomButtons_data()
    {
        QTest::addColumn<int>("start");  // -1: a typed zoom of 123%
        QTest::addColumn<int>("button"); // 1 放大, 2 缩小
        QTest::addColumn<int>("expected"); // -2: the list's next percentage beyond the scale shown

        QTest::newRow("in from 150%") << 1 << 1 << 0;
        QTest::newRow("in stops at 200%") << 0 << 1 << 0;
        QTest::newRow("out from 25%") << 5 << 2 << 6;
        QTest::newRow("out stops at 10%") << 6 << 2 << 6;
        QTest::newRow("in from page width") << 7 << 1 << -2;
        QTest::newRow("out from page width") << 7 << 2 << -2;
        QTest::newRow("in from whole page") << 9 << 1 << -2;
        QTest::newRow("out from 6 pages") << 12 << 2 << -2;
        QTest::newRow("typed 123%: in to 150%") << -1 << 1 << 1;
        QTest::newRow("typed 123%: out to 100%") << -1 << 2 << 2;
    }

    void zoomButtons()
    {
        QFETCH(int, start);
        QFETCH(int, button);
        QFETCH(int, expected);
        Sheet s = threePages();
        frmPreview w;
        QVERIFY(showPreview(w, s, QSize(900, 650)));
        // A start of 0 or more picks a list entry; -1 types 123 so the scale lies between entries.
        if (start >= 0)
            w.cboPercent->setCurrentIndex(start);
        else
            typeZoom(w, QStringLiteral("123"));
        const double shown = w.vsPreview->effectiveZoom();
        QTest::mouseClick(w.btnPreview[button], Qt::LeftButton);
        // Fitted views give a scale that depends on the window size, so the expected entry is
        // worked out from effectiveZoom. Zoom in takes the smallest list value above shown + 0.5,
        // and zoom out the largest below shown − 0.5. For a shown scale of 123 that gives 150 in
        // and 100 out. The 0.5 margin keeps a scale lying exactly on an entry from counting as
        // beyond itself.
        if (expected == -2) {
            const QList<double> list{200, 150, 100, 75, 50, 25, 10};
            double next = -1;
            for (double z : list)
                if (button == 1 ? z > shown + 0.5 : (z < shown - 0.5 && next < 0))
                    next = z;
            QVERIFY2(next > 0, "the fitted scale lies within the list");
            expected = int(list.indexOf(next));
        }
        QCOMPARE(w.cboPercent->currentIndex(), expected);
        checkEntryApplied(w, expected);
        const double now = w.vsPreview->effectiveZoom();
        // At the ends (200% in, 10% out) the entry stays put, so the scale is only required to
        // move when the index changed.
        if (start != expected)
            QVERIFY(button == 1 ? now > shown : now < shown);
    }

    void pageButtons()
    {
        Sheet s = threePages();
        frmPreview w;
        QVERIFY(w.bindSheet(s));
        // Three clicks on next page give indices 1, 2, 2: the last page holds. cboPage indices are
        // 0-based, while currentPage is 1-based.
        const QList<int> forward{1, 2, 2};
        for (int expected : forward) {
            QTest::mouseClick(w.btnPreview[4], Qt::LeftButton);
            QCOMPARE(w.cboPage->currentIndex(), expected);
            QCOMPARE(w.vsPreview->currentPage(), expected + 1);
        }
        const QList<int> back{1, 0, 0};
        for (int expected : back) {
            QTest::mouseClick(w.btnPreview[3], Qt::LeftButton);
            QCOMPARE(w.cboPage->currentIndex(), expected);
            QCOMPARE(w.vsPreview->currentPage(), expected + 1);
        }
    }

    void busyGuard()
    {
        Sheet s = threePages();
        frmPreview w;
        QVERIFY(w.bindSheet(s));
        // While Tag is "Busy", a cboPage change does not move the preview. Once Tag is cleared,
        // the next change goes through.
        w.cboPage->setProperty("Tag", QStringLiteral("Busy"));
        w.cboPage->setCurrentIndex(2);
        QCOMPARE(w.vsPreview->currentPage(), 1);
        w.cboPage->setProperty("Tag", QString());
        w.cboPage->setCurrentIndex(1);
        QCOMPARE(w.vsPreview->currentPage(), 2);
    }

    void scrollingThepreviewUpdatesThePageList()
    {
        Sheet s = threePages();
        frmPreview w;
        QVERIFY(showPreview(w, s, QSize(900, 700)));
        w.cboPercent->setCurrentIndex(frmPreview::Zoom100);
        QScrollBar *bar = w.vsPreview->verticalScrollBar();
        // Into the middle of page 3: the list follows, and does not send the page
        // back (which would snap the view to the top of page 3).
        const int pageStep = w.vsPreview->pageRect(2).top() - w.vsPreview->pageRect(1).top();
        const int target = 2 * pageStep + 100;
        bar->setValue(target);
        QCOMPARE(w.vsPreview->currentPage(), 3);
        QCOMPARE(w.cboPage->currentIndex(), 2);
        QCOMPARE(w.cboPage->property("Tag").toString(), QString());
        // The unchanged value shows that the list update did not send the page back, which would
        // jump the view to page 3's top.
        QCOMPARE(bar->value(), target);
        bar->setValue(0);
        QCOMPARE(w.cboPage->currentIndex(), 0);
    }

    void userZoomInThePreview()
    {
        Sheet s = threePages();
        frmPreview w;
        QVERIFY(showPreview(w, s, QSize(900, 700)));
        w.cboPercent->setCurrentIndex(frmPreview::Zoom100);
        // Ctrl+wheel zooms by 10%: the list shows the new zoom and no entry.
        QWheelEvent wheel(QPointF(100, 100), w.vsPreview->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.vsPreview->viewport(), &wheel);
        QCOMPARE(w.vsPreview->viewType(), PreviewWidget::Percentage);
        QCOMPARE(w.cboPercent->currentText(), QStringLiteral("110%"));
        QCOMPARE(w.cboPercent->currentIndex(), -1);
    }

    void zoomChangedInWholePageTurnsToPageWidth()
    {
        Sheet s = threePages();
        frmPreview w;
        QVERIFY(w.bindSheet(s));
        w.cboPercent->setCurrentIndex(frmPreview::ZoomWholePage);
        QCOMPARE(w.vsPreview->viewType(), PreviewWidget::WholePage);
        w.syncZoomList(); // the zoom-changed event
        QCOMPARE(w.cboPercent->currentIndex(), int(frmPreview::ZoomPageWidth));
        QCOMPARE(w.vsPreview->viewType(), PreviewWidget::PageWidth);
        // In any other view the list shows the effective zoom.
        w.cboPercent->setCurrentIndex(frmPreview::Zoom50);
        w.syncZoomList();
        QCOMPARE(w.cboPercent->currentText(), QStringLiteral("50%"));
        QCOMPARE(w.cboPercent->currentIndex(), int(frmPreview::Zoom50));
    }

    void layoutClampsTheHeight()
    {
        Sheet s = threePages();
        frmPreview w;
        QVERIFY(showPreview(w, s, QSize(800, 600)));
        // Tool strip 495 twips (33 px), then 10 twips (1 px).
        QCOMPARE(w.picToolbar->geometry(), QRect(0, 0, 800, 33));
        // The preview starts below the 33 px tool strip and a 1 px gap (y = 34) and fills the
        // rest: 600 − 34 = 566.
        QCOMPARE(w.vsPreview->geometry(), QRect(0, 34, 800, 566));
        w.resize(800, 20);
        // Too short a window clamps the preview height to 0 rather than letting it go negative;
        // its top stays at 34.
        QCOMPARE(w.vsPreview->height(), 0);
        QCOMPARE(w.vsPreview->y(), 34);
    }

    void pageSetupConfirmedRebuildsPages()
    {
        ScriptedDialogsGuard guard;
        Sheet s = pagesSheet(120, {}); // portrait: 3 pages, landscape: 4
        frmPreview w;
        QVERIFY(w.bindSheet(s));
        QCOMPARE(w.lblPage->text(), QStringLiteral("之3页"));
        QTest::mouseClick(w.btnPreview[4], Qt::LeftButton);
        // The view is moved to page 2 first, so the later steps show whether the current page is
        // kept or reset.
        QCOMPARE(w.vsPreview->currentPage(), 2);

        // Cancelled: nothing changes.
        onModal<frmPageSetup>([](frmPageSetup *d) {
            // porientation[1] selects landscape and Command2[1] cancels, so the landscape choice
            // must not reach the sheet.
            d->porientation[1]->setChecked(true);
            QTest::mouseClick(d->Command2[1], Qt::LeftButton);
        });
        QTest::mouseClick(w.btnPreview[5], Qt::LeftButton);
        QCOMPARE(s.printSettings().orientation, PrintOrientation::Portrait);
        QCOMPARE(w.cboPage->count(), 3);
        QCOMPARE(w.vsPreview->currentPage(), 2);

        // Confirmed in landscape: four pages, back on page 1.
        onModal<frmPageSetup>([](frmPageSetup *d) {
            QCOMPARE(d->pagemargin[0]->text(), QStringLiteral("0.50"));
            d->porientation[1]->setChecked(true);
            // Command2[0] confirms. The new orientation is written back to the sheet's print
            // settings and the page list is rebuilt.
            QTest::mouseClick(d->Command2[0], Qt::LeftButton);
        });
        QTest::mouseClick(w.btnPreview[5], Qt::LeftButton);
        QCOMPARE(s.printSettings().orientation, PrintOrientation::Landscape);
        QCOMPARE(w.lblPage->text(), QStringLiteral("之4页"));
        QCOMPARE(w.cboPage->count(), 4);
        QCOMPARE(w.cboPage->itemText(3), QStringLiteral("第4页"));
        QCOMPARE(w.cboPage->currentIndex(), 0);
        QCOMPARE(w.vsPreview->currentPage(), 1);
        QVERIFY(w.vsPreview->pageLayout()->isLandscape());
        // No message box appeared along the way.
        QVERIFY(guard.dialogs.shown.isEmpty());
    }

    void printButtonPrintsThroughTheDialog()
    {
        ScriptedDialogsGuard guard;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("预览打印.pdf"));
        Sheet s = threePages();
        frmPreview w;
        QVERIFY(w.bindSheet(s));
        // The print dialog is scripted to print to a file: its "filename" edit is set to a path in
        // the temporary folder, so the output can be checked as a 3-page PDF.
        onModal<QPrintDialog>([file](QPrintDialog *d) {
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("filename"));
            QVERIFY(name);
            name->setText(file);
            d->accept();
        });
        QTest::mouseClick(w.btnPreview[0], Qt::LeftButton);
        QVERIFY(QFile::exists(file));
        QCOMPARE(pdfPages(file), 3);
        QVERIFY(guard.dialogs.shown.isEmpty());
    }

    void showPreviewIsModalAndMaximized()
    {
        ScriptedDialogsGuard guard;
        Sheet s = threePages();
        bool seen = false;
        // PrintPreview opens the window modally, so the checks run inside the handler. Clicking
        // cmdClose ends the modal loop and lets the call return.
        onModal<frmPreview>([&seen](frmPreview *w) {
            seen = true;
            QVERIFY(w->windowState() & Qt::WindowMaximized);
            QCOMPARE(w->cboPage->count(), 3);
            QCOMPARE(w->cboPercent->currentText(), QStringLiteral("页面宽度"));
            const QString keep = qEnvironmentVariable("TAVO_PRINT_KEEP");
            // Only with TAVO_PRINT_KEEP set is a picture of the window saved; the test checks
            // nothing else there.
            if (!keep.isEmpty()) {
                w->resize(1000, 700);
                QTest::qWait(50);
                w->grab().save(keep + "/preview.png");
            }
            QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        });
        GridCommands::PrintPreview(s, nullptr);
        QVERIFY(seen);
        QVERIFY(guard.dialogs.shown.isEmpty());
    }

    void screenshots()
    {
        // Pictures of the window for looking at (only with TAVO_PRINT_KEEP set).
        const QString keep = qEnvironmentVariable("TAVO_PRINT_KEEP");
        if (keep.isEmpty())
            QSKIP("TAVO_PRINT_KEEP not set");
        Sheet s = letters();
        frmPreview w;
        QVERIFY(showPreview(w, s, QSize(1000, 700)));
        // One picture per view, named by its entry index.
        for (int position : {int(frmPreview::ZoomPageWidth), int(frmPreview::Zoom100), int(frmPreview::ZoomWholePage),
                             int(frmPreview::ZoomTwoPages), int(frmPreview::ZoomSixPages), int(frmPreview::Zoom200)}) {
            w.cboPercent->setCurrentIndex(position);
            // The short wait lets the view repaint at the new zoom before it is grabbed.
            QTest::qWait(20);
            w.grab().save(keep + QStringLiteral("/preview-%1.png").arg(position));
        }
    }

    void nothingToPreview()
    {
        ScriptedDialogsGuard guard;
        Sheet s(3, 3); // no text: no printed page
        // With nothing to print, ShowPreview returns false and shows an information message
        // instead of opening an empty window.
        QVERIFY(!frmPreview::ShowPreview(s, nullptr));
        QCOMPARE(guard.dialogs.lastText(), QStringLiteral("工作表中没有可打印的内容。"));
        QCOMPARE(guard.dialogs.shown.constLast().icon, Dialogs::Icon::Information);
    }
};

TAVO_TEST_MAIN(TestPreview)
#include "tst_preview.moc"
