#pragma once

#include "base/Result.h"
#include "grid/SheetSettings.h"

#include <QPageSize>
#include <QString>

class QPrinter;
class QWidget;
class Sheet;

// Printing a sheet on paper or into a PDF file through the print dialog, and
// the application's current printer that the print dialog and the page setup
// dialog change for the whole program (its paper is the paper every page
// layout and the preview use).
class SheetPrinter
{
public:
    // More pages than this show a progress dialog that can cancel.
    static constexpr int ProgressThreshold = 200;

    // The application's current printer. On a machine without printers it is
    // Qt's PDF file printer.
    static QPrinter &currentPrinter();
    // Its name for the user: the printer's name, or a text saying that
    // printing goes into PDF files.
    static QString currentPrinterName();
    // The paper of the current printer (A4 unless a dialog changed it).
    static QPageSize currentPaper();
    // The paper a sheet with these settings prints on: the envelope they
    // name, or else the current printer's paper (A4 unless a dialog changed
    // it). What the preview, the page setup and printing lay pages out on.
    static QPageSize paperFor(const SheetPrintSettings &settings);

    // "Print": the print dialog with pages 1 to N, then the pages chosen on the
    // printer, or into a PDF file when the PDF printer is chosen (its file is
    // asked for through Dialogs when the dialog did not name one). Messages
    // (nothing to print, a file that could not be written) are shown to parent.
    // True when something was printed or written.
    static bool print(Sheet &sheet, QWidget *parent);

    // Prints pages from..to (from 1) of the sheet on printer, laid out on its
    // paper and orientation, without a dialog; a progress dialog for many pages.
    // A cancel fails with Failure::Cancelled.
    static Result<> printPages(const Sheet &sheet, const SheetPrintSettings &settings, QPrinter &printer, int from,
                               int to, QWidget *parent);

    // Writes pages from..to (from 1; 0 = the last) of the sheet into a PDF
    // file on paper, with a progress dialog that can cancel for many pages.
    // The file is replaced only when it is written whole. The pages written,
    // or why not (a cancel fails with Failure::Cancelled); nothing is shown.
    static Result<int> writePdf(const Sheet &sheet, const SheetPrintSettings &settings, const QPageSize &paper,
                                int from, int to, const QString &fileName, const QString &title, QWidget *parent);
};
