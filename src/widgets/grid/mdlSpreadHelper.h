#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class BannerWidget;
class GridView;
class QPainter;
class QWidget;
class Sheet;

// What SetColumnCaptions needs to know of one field of the record set a grid
// shows (the data layer fills it from its own field metadata).
struct ColumnInfo
{
    QString fieldName;
    int typeCode = 0;    // the field's type code (1 Yes/No, 7 Double, 8 Date, 10 Text, ...)
    int size = 0;        // the field's size (text length); 0 when it has none
    QString caption;     // the field's "Caption", empty if none
    QString description; // the field's "Description", empty if none
};

// The grid commands and set-up routines every grid window shares. Nothing is
// kept between calls.
namespace mdlSpreadHelper {

// Carries out a generic grid command (compared case-sensitively):
//   "Cut"          unless readOnly: the selection to the clipboard, cleared
//   "Copy"         the selection to the clipboard (also when readOnly)
//   "Paste"        unless readOnly, and not while a cell is edited: the
//                  clipboard at the active cell
//   "Undo"         unless readOnly: takes back the grid's last edit (typing,
//                  paste, cut, clear); while a cell is edited, the editor's
//   "Clear"        unless readOnly: empties the selected cells (records and
//                  formats stay); while a cell is edited, the selected text
//   "SelectAll"    selects column 1, row 1 to the last column and row
//   "Save", "SaveAs"  the save-as/export dialog on the grid's sheet
//   "Print"        prints the sheet
//   "PrintPreview" the (modal) print preview of the sheet
//   "ExportPdf"    the sheet's printed pages into a PDF file, no print dialog
//   anything else ("Delete", "Refresh", "PrintExcel", "PageSetup", "Search",
//   "Property", lower-case "print", ...): nothing.
// sPara is not read. Nothing is reported; a failing step is skipped.
void SpreadExecute(GridView &spread, bool &readOnly, const QString &sCmd, const QVariant &sPara = QVariant());
// The same with the read-only flag off, as every window passes it.
void SpreadExecute(GridView &spread, const QString &sCmd, const QVariant &sPara = QVariant());

// Default colours and print settings of every grid: white header cells, the
// enumerated print option 1, selection colour 0xFFC0C0 (light blue) with black
// text, print margins of 432 twips (0.3 inch) on every side.
void InitSpreadDefaults(GridView &spread);
void InitSpreadDefaults(Sheet &sheet);

// Draws the banner picture a second time, mirrored left to right, right after
// the picture the banner shows at its left edge (from w - 15 twips to
// 2w - 15 twips, w the picture's width), so the banner continues symmetrically.
void PaintBanner(BannerWidget &picBanner, QPainter &painter);

// Column headers and edit settings from the fields of the record set the grid
// shows. For each column: the field whose name is the column's bound field
// name (Sheet::columnFieldName, compared without regard to case; a column
// without one takes the field at its position, column c = field c - 1); the
// header becomes the field's caption, else its description, else its name.
// A check-box column (by its cell type in row 1) keeps the check box pictures;
// an edit column of a field with a size gets that size as its maximum input
// length and the width of min(size, 30) letters "W" in the forms' font (宋体 9).
void SetColumnCaptions(const QList<ColumnInfo> &fields, GridView &spread);

// Width in twips of the letter "W" in the forms' font, on the grid's screen.
double LetterWidthTwips(const QWidget &reference);

// Columns first..last merge equal adjacent cells (flag true) or not.
void SetColumnMerge(GridView &spread, bool flag, int first, int last);

} // namespace mdlSpreadHelper
