// "导出PDF(D)..." of the file menu, as the user meets it on the demo engagement:
// the letters, the envelopes and the templates of the letter windows, the
// printed control sheets of the reply windows and a plain input window, each
// written straight into a PDF file named in the file dialog. The files are
// read back with the poppler tools: pages, paper, text and the rendered ink.

#include "../grid/GridTestSupport.h"
#include "base/BarLayer.h"
#include "base/BarTool.h"
#include "data/Database.h"
#include "data/frmWLInput.h"
#include "grid/GridView.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetPrinter.h"
#include "letters/frmBankPrint.h"
#include "letters/frmWLPrint.h"
#include "letters/PrePrintCheckDialog.h"
#include "replies/frmBankBack.h"
#include "replies/frmWLBack.h"
#include "ScriptedDialogs.h"
#include "shell/Application.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"
#include "TestSupport.h"
#include "DemoProgram.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString ExportCaption = QStringLiteral("导出PDF(&D)...");

// The file menu as the menu bar shows it while an account set is open.
QMenu *fileMenu(frmMain *main)
{
    for (QAction *top : main->menuBar()->actions()) {
        if (top->isVisible() && top->text() == QStringLiteral("文件(&F)") && top->menu())
            return top->menu();
    }
    return nullptr;
}

QAction *fileMenuEntry(frmMain *main, const QString &caption)
{
    if (QMenu *menu = fileMenu(main)) {
        for (QAction *a : menu->actions()) {
            if (a->text() == caption)
                return a;
        }
    }
    return nullptr;
}

// Page 1 rendered in grey at 50 dpi; the count of dark pixels.
int inkOnFirstPage(const QString &pdf, const QString &outBase)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {"-r", "50", "-gray", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, outBase});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    const QImage img = QImage(outBase + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    int ink = 0;
    for (int y = 0; y < img.height(); ++y) {
        const uchar *line = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x)
            ink += line[x] < 128;
    }
    return ink;
}

// The first page's size in points as pdfinfo reads it.
QSizeF pageSizeOf(const QString &pdf)
{
    static const QRegularExpression re(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const auto m = re.match(runTool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// The text of page 1, without the spaces and line ends pdftotext puts in.
QString firstPageText(const QString &pdf)
{
    QString text = runTool(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", "-enc", "UTF-8", pdf, "-"});
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

class TestExportPdf : public QObject
{
    Q_OBJECT

private:
    DemoProgram demo;
    std::unique_ptr<Application> &app = demo.app;
    QTemporaryDir out;

    frmMain *main() { return app->mainWindow(); }

    LetterWindow *letters(const QString &which, int tab)
    {
        LetterWindow *w = nullptr;
        if (which == QLatin1String("bank")) {
            app->BankPrintLetter();
            w = main()->findChildWindow<frmBankPrint>();
        } else {
            app->WLPrintLetter();
            w = main()->findChildWindow<frmWLPrint>();
        }
        if (w)
            w->TabStrip1->setCurrentIndex(tab - 1);
        return w;
    }

    // Opens the window a row names and returns the sheet its export prints.
    Sheet *openWindow(const QString &window, QString *title)
    {
        if (window.startsWith(QLatin1String("letters:"))) {
            const QStringList parts = window.mid(8).split(u'/');
            LetterWindow *w = letters(parts[0], parts[1].toInt());
            if (!w)
                return nullptr;
            *title = w->windowTitle() + u'-' + w->TabStrip1->tabText(parts[1].toInt() - 1);
            return &w->visibleSpread()->sheet();
        }
        if (window == QLatin1String("control:wl") || window == QLatin1String("control:bank")) {
            ReplyControlWindow *w = nullptr;
            if (window.endsWith(QLatin1String("bank"))) {
                main()->dispatchTool(QStringLiteral("toolBankBack"));
                w = main()->findChildWindow<frmBankBack>();
            } else {
                main()->dispatchTool(QStringLiteral("toolWLHBack"));
                w = main()->findChildWindow<frmWLBack>();
            }
            if (!w)
                return nullptr;
            *title = w->windowTitle();
            return &w->reportSheet();
        }
        app->SetCustomerData();
        frmWLInput *w = main()->findChildWindow<frmWLInput>();
        if (!w)
            return nullptr;
        *title = w->windowTitle();
        return &w->spdData->sheet();
    }

    // "导出PDF" from the file menu, with the file dialog answered by path.
    void exportThroughMenu(ScriptedDialogs &dialogs, const QString &path)
    {
        QAction *entry = fileMenuEntry(main(), ExportCaption);
        QVERIFY(entry);
        QVERIFY(entry->isEnabled());
        dialogs.saveAnswers << path;
        entry->trigger();
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

private slots:
    void initTestCase() { QVERIFY(out.isValid()); }
    void init()
    {
        const Result<> started = demo.start();
        QVERIFY2(started, qPrintable(started.errorText()));
    }
    void cleanup() { demo.stop(); }

    void menuEntry()
    {
        QAction *entry = fileMenuEntry(main(), ExportCaption);
        QVERIFY(entry);
        QCOMPARE(entry->toolTip(), QStringLiteral("不经打印对话框，按页面设置直接存成PDF文件"));
        // Right below the preview.
        const QList<QAction *> entries = fileMenu(main())->actions();
        const qsizetype at = entries.indexOf(entry);
        QVERIFY(at > 0);
        QCOMPARE(entries.at(at - 1)->text(), QStringLiteral("打印预览(&V)"));
    }

    // Every kind of window that prints: the file holds the pages the preview
    // shows, on the sheet's paper, with its text and ink on page 1.
    void windows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("landscape"); // turned on the sheet before the export
        QTest::addColumn<QString>("text");   // on page 1
        QTest::newRow("counterparty letters") << "letters:wl/3" << false << QStringLiteral("企业询证函东海精密铸造有限公司");
        QTest::newRow("bank letters, landscape") << "letters:bank/3" << true << QStringLiteral("银行询证函示范银行");
        QTest::newRow("counterparty envelopes") << "letters:wl/4" << false << QStringLiteral("贴邮票处示范市东海区港城路18号");
        QTest::newRow("letter template") << "letters:wl/1" << false << QStringLiteral("企业询证函{客户名称}");
        QTest::newRow("envelope template") << "letters:bank/2" << false << QStringLiteral("贴邮票处{客户地址}");
        QTest::newRow("counterparty control sheet") << "control:wl" << false << QStringLiteral("往来函证回函情况表");
        QTest::newRow("bank control sheet") << "control:bank" << false << QStringLiteral("银行回函情况表");
        QTest::newRow("input window, landscape") << "input" << true << QStringLiteral("东海精密铸造有限公司");
    }
    void windows()
    {
        QFETCH(QString, window);
        QFETCH(bool, landscape);
        QFETCH(QString, text);
        QString title;
        ScriptedDialogsGuard guard;
        Sheet *sheet = openWindow(window, &title);
        QVERIFY(sheet);
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        if (landscape) {
            SheetPrintSettings p = sheet->printSettings();
            QCOMPARE(p.orientation, PrintOrientation::Portrait);
            p.paper = PaperSize::A4;
            p.orientation = PrintOrientation::Landscape;
            sheet->setPrintSettings(p);
        }

        const QString file = out.filePath(QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".pdf"));
        QFile::remove(file);
        exportThroughMenu(guard.dialogs, file);
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));

        // One file dialog, for PDF files, offering the window's name.
        QCOMPARE(guard.dialogs.fileRequests.size(), 1);
        const Dialogs::FileRequest &asked = guard.dialogs.fileRequests[0];
        QCOMPARE(asked.filter, QStringLiteral("PDF文件 (*.pdf)"));
        QCOMPARE(asked.defaultSuffix, QStringLiteral("pdf"));
        QVERIFY2(asked.directory.endsWith(title + QStringLiteral(".pdf")), qPrintable(asked.directory + " / " + title));

        QVERIFY(QFile::exists(file));
        const PageLayout layout(*sheet, SheetPrinter::paperFor(sheet->printSettings()));
        QVERIFY(layout.pageCount() > 0);
        QCOMPARE(pdfPages(file), layout.pageCount());

        QSizeF paper = layout.paper().size(QPageSize::Point);
        if (layout.isLandscape())
            paper.transpose();
        const QSizeF page = pageSizeOf(file);
        QVERIFY2(qAbs(page.width() - paper.width()) < 1 && qAbs(page.height() - paper.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2 pts, expected %3 x %4")
                                .arg(page.width())
                                .arg(page.height())
                                .arg(paper.width())
                                .arg(paper.height())));
        if (landscape)
            QVERIFY(page.width() > 800 && page.height() < 600); // A4 across: 842 x 595

        const int ink = inkOnFirstPage(file, out.filePath(QString::fromUtf8(QTest::currentDataTag())));
        QVERIFY2(ink > 200, qPrintable(QString::number(ink)));
        const QString read = firstPageText(file);
        QVERIFY2(read.contains(text), qPrintable(read.left(400)));
    }

    // The letters are checked before they go out, as for a print: held
    // back, nothing is asked for and nothing written; the findings are listed.
    void lettersAskFirst_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("writes");
        const QString fault = QStringLiteral("UPDATE Client SET Zip = '1000' WHERE ClientID IN (1, 13)");
        QTest::newRow("go back") << fault << int(QMessageBox::No) << true << false;
        QTest::newRow("export anyway") << fault << int(QMessageBox::Yes) << true << true;
        QTest::newRow("nothing found") << QString() << int(QMessageBox::No) << false << true;
    }
    void lettersAskFirst()
    {
        QFETCH(QString, sql);
        QFETCH(int, answer);
        QFETCH(bool, asks);
        QFETCH(bool, writes);
        if (!sql.isEmpty())
            QVERIFY(gDatabase->execute(sql));
        ScriptedDialogsGuard guard;
        LetterWindow *w = letters(QStringLiteral("wl"), 3);
        QVERIFY(w);
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        guard.dialogs.answers << QMessageBox::StandardButton(answer);
        const QString file = out.filePath(QStringLiteral("checked.pdf"));
        QFile::remove(file);
        exportThroughMenu(guard.dialogs, file);

        QCOMPARE(guard.dialogs.shown.size(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::Question);
            QVERIFY(guard.dialogs.shown[0].text.contains(QStringLiteral("的邮政编码“1000”不是6位数字。")));
        }
        QCOMPARE(guard.dialogs.fileRequests.size(), writes ? 1 : 0);
        QCOMPARE(QFile::exists(file), writes);
        if (writes)
            QCOMPARE(pdfPages(file), PageLayout(w->letterSheet(), SheetPrinter::currentPaper()).pageCount());
        const bool listed = asks && !writes;
        QCOMPARE(w->checkDialog() != nullptr, listed);
        if (listed)
            QVERIFY(w->checkDialog()->isVisible());
    }

    // The name typed in the dialog: ".pdf" follows when it is missing, and a
    // file under the name it becomes is not replaced without a question.
    void typedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("existing");  // a file under the written name before
        QTest::addColumn<int>("answer");     // to the question about it
        QTest::addColumn<bool>("replaced");
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;
        QTest::newRow("with .pdf") << "明细表.pdf" << "明细表.pdf" << false << yes << true;
        QTest::newRow("upper case kept") << "明细表.PDF" << "明细表.PDF" << false << yes << true;
        QTest::newRow("none added") << "明细表" << "明细表.pdf" << false << yes << true;
        QTest::newRow("after a dot") << "明细表.2024" << "明细表.2024.pdf" << false << yes << true;
        QTest::newRow("trailing dot") << "明细表." << "明细表.pdf" << false << yes << true;
        // The dialog asked about the name as typed; the one it became is asked about here.
        QTest::newRow("added name exists, keep") << "明细表" << "明细表.pdf" << true << no << false;
        QTest::newRow("added name exists, replace") << "明细表" << "明细表.pdf" << true << yes << true;
        // Typed in full, the dialog's own question was answered: replaced whole.
        QTest::newRow("typed name exists") << "明细表.pdf" << "明细表.pdf" << true << no << true;
    }
    void typedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(bool, existing);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString path = dir.filePath(written);
        // An earlier file larger than the export, so that a file written over
        // it without being cut would keep its tail.
        const QByteArray earlier = QByteArray("earlier file\n").repeated(200000);
        if (existing) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        ScriptedDialogsGuard guard;
        app->SetCustomerData();
        frmWLInput *w = main()->findChildWindow<frmWLInput>();
        QVERIFY(w);
        guard.dialogs.answers << QMessageBox::StandardButton(answer);
        exportThroughMenu(guard.dialogs, dir.filePath(typed));

        const bool asked = existing && typed != written;
        QCOMPARE(guard.dialogs.shown.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::Warning);
            QVERIFY(guard.dialogs.shown[0].text.endsWith(QStringLiteral("”已经存在。\n要替换它吗?")));
        }
        QVERIFY(QFile::exists(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        if (replaced) {
            QVERIFY(now.startsWith("%PDF-"));
            QVERIFY(!now.contains("earlier file"));
            QCOMPARE(pdfPages(path),
                     PageLayout(w->spdData->sheet(), SheetPrinter::paperFor(w->spdData->sheet().printSettings()))
                         .pageCount());
        } else {
            QCOMPARE(now, earlier);
        }
        // Nothing else in the folder: no second file and no leftover of the write.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A folder that cannot take the file (a plain file stands where the
    // folder should be, which stops the administrator too): the reason is
    // shown and nothing is left behind, an earlier PDF of the same name in a
    // folder that can be written stays as it was.
    void unwritableFolder()
    {
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("file.txt"));
        {
            QFile f(notAFolder);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("a plain file");
        }
        ScriptedDialogsGuard guard;
        app->SetCustomerData();
        QVERIFY(main()->findChildWindow<frmWLInput>());
        const QString target = notAFolder + QStringLiteral("/out.pdf");
        exportThroughMenu(guard.dialogs, target);
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::Error);
        QVERIFY2(guard.dialogs.shown[0].text.startsWith(QStringLiteral("无法写入文件 ")), qPrintable(guard.dialogs.lastText()));
        QVERIFY2(guard.dialogs.shown[0].text.contains(QDir::toNativeSeparators(target)), qPrintable(guard.dialogs.lastText()));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("file.txt")});
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("a plain file"));
    }

    // A sheet with nothing to print says so before any file is asked for.
    void nothingToPrint()
    {
        QVERIFY(gDatabase->executeScript("DELETE FROM ARAP; DELETE FROM Client;"));
        ScriptedDialogsGuard guard;
        app->SetCustomerData();
        frmWLInput *w = main()->findChildWindow<frmWLInput>();
        QVERIFY(w);
        QCOMPARE(w->spdData->sheet().rowCount(), 0);
        guard.dialogs.shown.clear();
        exportThroughMenu(guard.dialogs, out.filePath(QStringLiteral("empty.pdf")));
        QCOMPARE(guard.dialogs.fileRequests.size(), 0);
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.shown[0].text, QStringLiteral("工作表中没有可打印的内容。"));
        QCOMPARE(guard.dialogs.shown[0].icon, Dialogs::Icon::Information);
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("empty.pdf"))));
    }

    // A cancelled file dialog: nothing written, nothing shown.
    void cancelled()
    {
        ScriptedDialogsGuard guard;
        LetterWindow *w = letters(QStringLiteral("wl"), 4);
        QVERIFY(w);
        guard.dialogs.shown.clear();
        exportThroughMenu(guard.dialogs, QString());
        QCOMPARE(guard.dialogs.fileRequests.size(), 1);
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
    }
};

TAVO_TEST_MAIN(TestExportPdf)
#include "tst_exportpdf.moc"
