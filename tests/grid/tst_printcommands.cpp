/*
 * Tests the sheet print commands by scripting the modal dialogs they open. onModal handlers fill
 * in and accept or reject the print dialog, while ScriptedDialogsGuard records message boxes and
 * file requests and supplies save-file answers. Each test builds a sheet that prints one page per
 * row, calls GridCommands::Print or SheetPrinter::print, then checks the PDF page count, which
 * files exist and which messages were shown. A handler must be registered before the print call,
 * because the call blocks while the modal dialog is open.
 */
#include "grid/GridCommands.h"
#include "grid/Sheet.h"
#include "grid/SheetPrinter.h"
#include "GridTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>

#include <functional>

namespace {

// Accepts the next print dialog with the given output file (empty: as it is).
void acceptPrintDialog(const QString &file, int *pagesOffered = nullptr)
{
    // The handler runs later, when the dialog opens, so it captures by value; the pagesOffered
    // target must outlive the print call.
    onModal<QPrintDialog>([file, pagesOffered](QPrintDialog *d) {
        if (pagesOffered)
            *pagesOffered = d->maxPage();
        // A null string leaves the dialog's output name as it is, but an empty non-null string
        // would still be written into the field.
        if (!file.isNull()) {
            // The output file field is found by its object name.
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("filename"));
            QVERIFY(name);
            name->setText(file);
        }
        d->accept();
    });
}

// One page per row.
Sheet pagesSheet(int pages)
{
    // Row r gets a text in cell (1, r), and each row after the first starts a new page, so
    // pagesSheet(4) gives four pages; row 1 needs no break because it begins the first page.
    Sheet s(2, pages);
    for (int r = 1; r <= pages; ++r) {
        s.setCellText(1, r, QStringLiteral("第%1页").arg(r));
        if (r > 1)
            s.setRowPageBreak(r, true);
    }
    return s;
}

} // namespace

class TestPrintCommands : public QObject
{
    Q_OBJECT
private slots:
    void printsIntoThePdfFileOfTheDialog()
    {
        ScriptedDialogsGuard guard;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("函证.pdf"));
        Sheet s = pagesSheet(4);
        int offered = 0;
        acceptPrintDialog(file, &offered);
        GridCommands::Print(s, nullptr);
        // maxPage is read inside the handler, so it is the page range the command offered before
        // printing.
        QCOMPARE(offered, 4); // pages 1 to N
        QCOMPARE(pdfPages(file), 4);
        QVERIFY(guard.dialogs.shown.isEmpty());
        // Printing is no page setup: the sheet's settings stay.
        QCOMPARE(s.printSettings(), pagesSheet(4).printSettings());
    }

    void asksForTheFileWhenTheDialogNamesNone()
    {
        ScriptedDialogsGuard guard;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("letters.pdf"));
        guard.dialogs.saveAnswers << file;
        Sheet s = pagesSheet(2);
        // A path ending in '/' names only a folder, so Print asks for a file name, and the answer
        // comes from saveAnswers.
        acceptPrintDialog(dir.path() + QLatin1Char('/')); // a folder, no file name
        GridCommands::Print(s, nullptr);
        QCOMPARE(guard.dialogs.fileRequests.size(), 1);
        QCOMPARE(guard.dialogs.fileRequests.constFirst().defaultSuffix, QStringLiteral("pdf"));
        QCOMPARE(pdfPages(file), 2);

        // Cancelling the file dialog writes nothing.
        guard.dialogs.saveAnswers << QString();
        // Removing the first output makes the existence check after the cancelled run meaningful.
        QFile::remove(file);
        acceptPrintDialog(dir.path() + QLatin1Char('/'));
        GridCommands::Print(s, nullptr);
        QVERIFY(!QFile::exists(file));
        // Neither run showed a message, so a cancelled file request is not reported.
        QVERIFY(guard.dialogs.shown.isEmpty());
    }

    void cancelledPrintDialogPrintsNothing()
    {
        ScriptedDialogsGuard guard;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.pdf"));
        Sheet s = pagesSheet(2);
        onModal<QPrintDialog>([file](QPrintDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(file);
            d->reject();
        });
        GridCommands::Print(s, nullptr);
        QVERIFY(!QFile::exists(file));
        QVERIFY(guard.dialogs.shown.isEmpty());
    }

    void nothingToPrint()
    {
        ScriptedDialogsGuard guard;
        Sheet s(3, 3);
        // A sheet with no cell text has nothing to print; print returns false, and the last
        // message is the notice checked below.
        QVERIFY(!SheetPrinter::print(s, nullptr));
        QCOMPARE(guard.dialogs.lastText(), QStringLiteral("工作表中没有可打印的内容。"));
    }

    void unwritableFileIsReported()
    {
        ScriptedDialogsGuard guard;
        QTemporaryDir dir;
        // An ordinary file named "file" prevents a folder of that name, so the path below it
        // cannot be written; the error must name the file and use the Error icon.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString file = dir.filePath(QStringLiteral("file/below.pdf")); // below a file
        Sheet s = pagesSheet(2);
        acceptPrintDialog(file);
        QVERIFY(!SheetPrinter::print(s, nullptr));
        QVERIFY(guard.dialogs.lastText().contains(QStringLiteral("below.pdf")));
        QCOMPARE(guard.dialogs.shown.constLast().icon, Dialogs::Icon::Error);
    }

    void manyPagesShowAProgressThatCancels()
    {
        ScriptedDialogsGuard guard;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("many.pdf"));
        // Fifty pages past ProgressThreshold make the progress dialog appear, and its maximum is
        // the page count.
        Sheet s = pagesSheet(SheetPrinter::ProgressThreshold + 50);
        bool progressSeen = false;
        // Once the print dialog is accepted, cancel the progress dialog as soon as it shows.
        auto *canceller = new QTimer;
        canceller->setInterval(0);
        QObject::connect(canceller, &QTimer::timeout, [canceller, &progressSeen] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *p = qobject_cast<QProgressDialog *>(w);
                if (p && p->isVisible()) {
                    progressSeen = true;
                    QCOMPARE(p->maximum(), SheetPrinter::ProgressThreshold + 50);
                    p->cancel();
                    canceller->stop();
                    canceller->deleteLater();
                }
            }
        });
        onModal<QPrintDialog>([file, canceller](QPrintDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(file);
            // Starting the timer here makes it poll only once printing has begun, not before the
            // print dialog is shown.
            canceller->start();
            d->accept();
        });
        QVERIFY(!SheetPrinter::print(s, nullptr));
        QVERIFY(progressSeen);
        QVERIFY(!QFile::exists(file));
        QVERIFY(guard.dialogs.shown.isEmpty()); // a cancel is no error

        // Not cancelled: all pages.
        acceptPrintDialog(file);
        // The same sheet, printed again with no canceller (it has already deleted itself), writes
        // every page.
        QVERIFY(SheetPrinter::print(s, nullptr));
        QCOMPARE(pdfPages(file), SheetPrinter::ProgressThreshold + 50);
    }

    void currentPrinterIsShared()
    {
        // currentPrinter returns one shared QPrinter, so two calls give the same address.
        QPrinter &a = SheetPrinter::currentPrinter();
        QCOMPARE(&SheetPrinter::currentPrinter(), &a);
        QVERIFY(SheetPrinter::currentPaper().isValid());
        // A4 is only required for PDF output, because a real printer may report a different paper
        // size.
        if (a.outputFormat() == QPrinter::PdfFormat)
            QCOMPARE(SheetPrinter::currentPaper().id(), QPageSize::A4);
        QVERIFY(!SheetPrinter::currentPrinterName().isEmpty());
    }
};

TAVO_TEST_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
