#pragma once

#include <QString>

#include <functional>

class QWidget;
class Sheet;

// The printing and export side of the grid commands ("Print", "PrintPreview",
// "SaveAs", "ExportPdf"), shared by every grid window. Each works on the sheet a window
// shows; parent owns the dialogs.
namespace GridCommands {

// Prints the sheet through the print dialog (pages 1 to N).
void Print(Sheet &sheet, QWidget *parent);
// Opens the modal print preview of the sheet; returns when it is closed.
void PrintPreview(Sheet &sheet, QWidget *parent);

// Asked before a print goes ahead, with the window asking as the parent of
// any question; false holds the print back.
using PrintGate = std::function<bool(QWidget *parent)>;
// The preview whose print button asks gate first; a print held back closes
// the preview, back to the window that opened it.
void PrintPreview(Sheet &sheet, QWidget *parent, const PrintGate &gate);
// The save-as/export dialog "另存/导出" on the sheet.
void SaveAs(Sheet &sheet, QWidget *parent);
// "导出PDF": the printed pages of the sheet straight into a PDF file, with the
// sheet's own page settings on the paper the preview shows, no print dialog.
// The file name is asked for, starting on title (the window's) with ".pdf";
// a file that cannot be written is reported and an earlier one left as it was.
// True when the file was written.
bool ExportPdf(Sheet &sheet, QWidget *parent, const QString &title = QString());

} // namespace GridCommands
