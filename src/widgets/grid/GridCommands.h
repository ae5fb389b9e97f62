#pragma once

class QWidget;
class Sheet;

// The printing and export side of the grid commands ("Print", "PrintPreview",
// "SaveAs"), shared by every grid window. Each works on the sheet a window
// shows; parent owns the dialogs.
namespace GridCommands {

// Prints the sheet through the print dialog (pages 1 to N).
void Print(Sheet &sheet, QWidget *parent);
// Opens the modal print preview of the sheet; returns when it is closed.
void PrintPreview(Sheet &sheet, QWidget *parent);
// The save-as/export dialog "另存/导出" on the sheet.
void SaveAs(Sheet &sheet, QWidget *parent);

} // namespace GridCommands
