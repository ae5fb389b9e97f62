#include "grid/frmPageSetup.h"
#include "grid/Sheet.h"
#include "grid/SheetNotifier.h"
#include "grid/SheetPrinter.h"
#include "GridTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <functional>

using OptionMember = bool SheetPrintSettings::*;
Q_DECLARE_METATYPE(OptionMember)

namespace {

Sheet sheetWithMargins(int left, int right, int top, int bottom)
{
    Sheet s(3, 3);
    s.setCellText(1, 1, QStringLiteral("内容"));
    SheetPrintSettings p = s.printSettings();
    p.marginLeft = left;
    p.marginRight = right;
    p.marginTop = top;
    p.marginBottom = bottom;
    s.setPrintSettings(p);
    return s;
}

// The seven options in the order of the check boxes.
const OptionMember Options[7] = {&SheetPrintSettings::printColHeaders,   &SheetPrintSettings::printRowHeaders,
                                 &SheetPrintSettings::printGrid,         &SheetPrintSettings::printBorder,
                                 &SheetPrintSettings::printUsedAreaOnly, &SheetPrintSettings::printColor,
                                 &SheetPrintSettings::printShadows};

} // namespace

class TestPageSetup : public QObject
{
    Q_OBJECT
private slots:
    void controlsAsDesigned()
    {
        frmPageSetup d;
        QCOMPARE(d.windowTitle(), QStringLiteral("页面设置"));
        QCOMPARE(d.porientation[0]->text(), QStringLiteral("纵向(&O)"));
        QCOMPARE(d.porientation[1]->text(), QStringLiteral("横向(&A)"));
        QVERIFY(!d.porientation[0]->icon().isNull());
        QStringList checks;
        for (QCheckBox *c : d.Check1)
            checks << c->text();
        QCOMPARE(checks, (QStringList{"列标题", "行标题", "网格线", "边框", "只打印有数据的单元格", "彩色打印", "阴影"}));
        QStringList labels;
        for (QLineEdit *e : d.pagemargin) {
            QCOMPARE(e->maxLength(), 4);
            QVERIFY(e->alignment() & Qt::AlignRight);
        }
        for (QLabel *l : d.findChildren<QLabel *>()) {
            if (l->buddy())
                labels << l->text();
        }
        QCOMPARE(labels, (QStringList{"纸张(&Z):", "左(F):", "右(&H):", "上(&T):", "下(&B):"}));
        QStringList groups;
        for (QGroupBox *g : d.findChildren<QGroupBox *>())
            groups << g->title();
        QCOMPARE(groups, (QStringList{"方向", "页边距(inch)", "打印内容", "高级设置", "当前打印机"}));
        QCOMPARE(d.cmdPageSetup->text(), QStringLiteral("更多页面设置"));
        QCOMPARE(d.cmdPrinterSetup->text(), QStringLiteral("设置(P)..."));
        QCOMPARE(d.Command2[0]->text(), QStringLiteral("确定"));
        QCOMPARE(d.Command2[1]->text(), QStringLiteral("取消"));
        QVERIFY(d.Command2[0]->isDefault());
        // At least its designed 7290 x 3405 twips, and not resizable.
        QVERIFY(d.width() >= 486 && d.height() >= 227);
        QCOMPARE(d.minimumSize(), d.maximumSize());
        QCOMPARE(d.lblPrinter->text(), SheetPrinter::currentPrinterName());
        QVERIFY(!d.lblPrinter->text().isEmpty());
        const QString keep = qEnvironmentVariable("TAVO_PRINT_KEEP");
        if (!keep.isEmpty()) {
            Sheet s = sheetWithMargins(432, 500, 432, 432);
            d.setSpread(s);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            d.grab().save(keep + "/pagesetup.png");
        }
    }

    void marginsShownInInches_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<QString>("shown");
        QTest::newRow("432") << 432 << "0.30";
        QTest::newRow("500") << 500 << "0.35";
        QTest::newRow("720") << 720 << "0.50";
        QTest::newRow("0") << 0 << "0.00";
        QTest::newRow("1440") << 1440 << "1.00";
        QTest::newRow("180, a half rounded up") << 180 << "0.13";
    }

    void marginsShownInInches()
    {
        QFETCH(int, twips);
        QFETCH(QString, shown);
        // Each side in its own box: left, right, top, bottom.
        for (int side = 0; side < 4; ++side) {
            int m[4] = {720, 720, 720, 720};
            m[side] = twips;
            Sheet s = sheetWithMargins(m[0], m[1], m[2], m[3]);
            frmPageSetup d;
            d.setSpread(s);
            QCOMPARE(d.pagemargin[side]->text(), shown);
            QCOMPARE(d.pagemargin[(side + 1) % 4]->text(), QStringLiteral("0.50"));
            QVERIFY(!d.OK);
        }
    }

    void confirmWritesTwips_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("twips");
        QTest::newRow("0.35 -> 504") << "0.35" << 504;
        QTest::newRow("0.30 -> 432") << "0.30" << 432;
        QTest::newRow("1") << "1" << 1440;
        QTest::newRow(".5") << ".5" << 720;
        QTest::newRow("number then text") << "0.3x" << 432;
        QTest::newRow("no number counts as 0") << "abc" << 0;
        QTest::newRow("empty counts as 0") << "" << 0;
    }

    void confirmWritesTwips()
    {
        QFETCH(QString, typed);
        QFETCH(int, twips);
        for (int side = 0; side < 4; ++side) {
            Sheet s = sheetWithMargins(432, 432, 432, 432);
            frmPageSetup d;
            d.setSpread(s);
            d.pagemargin[side]->setText(typed);
            QTest::mouseClick(d.Command2[0], Qt::LeftButton);
            QVERIFY(d.OK);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            const SheetPrintSettings &p = s.printSettings();
            const int written[4] = {p.marginLeft, p.marginRight, p.marginTop, p.marginBottom};
            for (int k = 0; k < 4; ++k)
                QCOMPARE(written[k], k == side ? twips : 432);
        }
    }

    void unchangedRoundTrip()
    {
        // Default margins come back as they were; 500 comes back as 504.
        Sheet s = sheetWithMargins(432, 500, 432, 432);
        frmPageSetup d;
        d.setSpread(s);
        QTest::mouseClick(d.Command2[0], Qt::LeftButton);
        QVERIFY(d.OK);
        QCOMPARE(s.printSettings().marginLeft, 432);
        QCOMPARE(s.printSettings().marginRight, 504);
        QCOMPARE(s.printSettings().marginTop, 432);
    }

    void optionsLoadedAndWritten_data()
    {
        QTest::addColumn<int>("box");
        for (int i = 0; i < 7; ++i)
            QTest::addRow("%d", i) << i;
    }

    void optionsLoadedAndWritten()
    {
        QFETCH(int, box);
        // One option off: its box alone is unchecked, and confirming writes all
        // seven back; turning the box on again turns the option on.
        Sheet s = sheetWithMargins(432, 432, 432, 432);
        SheetPrintSettings p = s.printSettings();
        p.*Options[box] = false;
        s.setPrintSettings(p);
        {
            frmPageSetup d;
            d.setSpread(s);
            for (int i = 0; i < 7; ++i)
                QCOMPARE(d.Check1[i]->isChecked(), i != box);
            QTest::mouseClick(d.Command2[0], Qt::LeftButton);
            QCOMPARE(s.printSettings(), p);
        }
        frmPageSetup d;
        d.setSpread(s);
        d.Check1[box]->setChecked(true);
        d.Check1[(box + 1) % 7]->setChecked(false);
        QTest::mouseClick(d.Command2[0], Qt::LeftButton);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(s.printSettings().*Options[i], i != (box + 1) % 7);
    }

    void orientation()
    {
        Sheet s = sheetWithMargins(432, 432, 432, 432);
        SheetPrintSettings p = s.printSettings();
        p.orientation = PrintOrientation::Landscape;
        s.setPrintSettings(p);
        frmPageSetup d;
        d.setSpread(s);
        QVERIFY(d.porientation[1]->isChecked());
        d.porientation[0]->setChecked(true);
        QTest::mouseClick(d.Command2[0], Qt::LeftButton);
        QCOMPARE(s.printSettings().orientation, PrintOrientation::Portrait);
    }

    void confirmWithoutChangeWritesEverything()
    {
        Sheet s = sheetWithMargins(432, 432, 432, 432);
        const SheetPrintSettings before = s.printSettings();
        QSignalSpy spy(s.notifier(), &SheetNotifier::settingsChanged);
        frmPageSetup d;
        d.setSpread(s);
        QTest::mouseClick(d.Command2[0], Qt::LeftButton);
        QVERIFY(d.OK);
        QCOMPARE(s.printSettings(), before);
    }

    void cancelWritesNothing()
    {
        Sheet s = sheetWithMargins(500, 432, 432, 432);
        const SheetPrintSettings before = s.printSettings();
        QSignalSpy spy(s.notifier(), &SheetNotifier::settingsChanged);
        frmPageSetup d;
        d.setSpread(s);
        d.pagemargin[0]->setText(QStringLiteral("1.00"));
        d.porientation[1]->setChecked(true);
        for (QCheckBox *c : d.Check1)
            c->setChecked(false);
        QTest::mouseClick(d.Command2[1], Qt::LeftButton);
        QVERIFY(!d.OK);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(s.printSettings(), before);
        QCOMPARE(spy.count(), 0);
    }

    void impossibleMarginsAreRefused_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative") << 2 << "-0.5" << "页边距不能小于0。";
        QTest::newRow("wider than the paper") << 0 << "9" << "页边距太大，纸上没有可以打印的地方。";
    }

    void impossibleMarginsAreRefused()
    {
        QFETCH(int, side);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ScriptedDialogsGuard guard;
        Sheet s = sheetWithMargins(432, 432, 432, 432);
        const SheetPrintSettings before = s.printSettings();
        frmPageSetup d;
        d.setSpread(s);
        d.pagemargin[side]->setText(typed);
        QTest::mouseClick(d.Command2[0], Qt::LeftButton);
        QCOMPARE(guard.dialogs.lastText(), message);
        QVERIFY(!d.OK);
        QCOMPARE(d.result(), 0); // still open
        QCOMPARE(s.printSettings(), before);
        QCOMPARE(d.pagemargin[side]->text(), typed); // nothing typed is lost
    }

    void morePageSetupKeepsTheMargins()
    {
        Sheet s = sheetWithMargins(432, 500, 720, 360);
        const SheetPrintSettings before = s.printSettings();
        frmPageSetup d;
        d.setSpread(s);
        QMap<QString, double> seen;
        onModal<QPageSetupDialog>([&seen](QPageSetupDialog *dlg) {
            for (QDoubleSpinBox *b : dlg->findChildren<QDoubleSpinBox *>())
                seen.insert(b->objectName(), b->value());
            dlg->findChild<QDoubleSpinBox *>(QStringLiteral("leftMargin"))->setValue(0.8);
            dlg->findChild<QRadioButton *>(QStringLiteral("landscape"))->click();
            dlg->accept();
        });
        QTest::mouseClick(d.cmdPageSetup, Qt::LeftButton);
        // The system dialog saw the exact margins in inches (0.30 is not cut to 0).
        QCOMPARE(seen.value(QStringLiteral("leftMargin")), 0.30);
        QCOMPARE(seen.value(QStringLiteral("rightMargin")), 0.35);
        QCOMPARE(seen.value(QStringLiteral("topMargin")), 0.50);
        QCOMPARE(seen.value(QStringLiteral("bottomMargin")), 0.25);
        QCOMPARE(d.pagemargin[0]->text(), QStringLiteral("0.80"));
        QCOMPARE(d.pagemargin[1]->text(), QStringLiteral("0.35"));
        QCOMPARE(d.pagemargin[2]->text(), QStringLiteral("0.50"));
        QCOMPARE(d.pagemargin[3]->text(), QStringLiteral("0.25"));
        QVERIFY(d.porientation[1]->isChecked());
        QCOMPARE(s.printSettings(), before); // nothing before "确定"

        // Cancelled: the boxes stay.
        onModal<QPageSetupDialog>([](QPageSetupDialog *dlg) {
            dlg->findChild<QDoubleSpinBox *>(QStringLiteral("leftMargin"))->setValue(1.5);
            dlg->reject();
        });
        QTest::mouseClick(d.cmdPageSetup, Qt::LeftButton);
        QCOMPARE(d.pagemargin[0]->text(), QStringLiteral("0.80"));

        QTest::mouseClick(d.Command2[0], Qt::LeftButton);
        QCOMPARE(s.printSettings().marginLeft, 1152);
        QCOMPARE(s.printSettings().orientation, PrintOrientation::Landscape);
    }

    void printerSetupWithoutPrinters()
    {
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this machine has printers");
        ScriptedDialogsGuard guard;
        Sheet s = sheetWithMargins(432, 432, 432, 432);
        frmPageSetup d;
        d.setSpread(s);
        QVERIFY(d.lblPrinter->text().contains(QStringLiteral("PDF")));
        QTest::mouseClick(d.cmdPrinterSetup, Qt::LeftButton);
        QCOMPARE(guard.dialogs.lastText(), QStringLiteral("本机没有安装打印机，打印的内容将保存为PDF文件。"));
        QVERIFY(!d.OK);
    }

    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "0.35" << 0.35;
        QTest::newRow("blanks first") << "  1.5" << 1.5;
        QTest::newRow("unit after") << "2in" << 2.0;
        QTest::newRow("sign") << "-0.5" << -0.5;
        QTest::newRow("dot first") << ".25" << 0.25;
        QTest::newRow("nothing") << "" << 0.0;
        QTest::newRow("letters") << "x1" << 0.0;
        QTest::newRow("comma is no decimal point") << "0,5" << 0.0;
    }

    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(frmPageSetup::leadingNumber(text), value);
    }
};

TAVO_TEST_MAIN(TestPageSetup)
#include "tst_pagesetup.moc"
