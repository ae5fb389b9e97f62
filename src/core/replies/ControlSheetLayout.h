#pragma once

#include "letters/LetterKind.h"
#include "replies/ControlRow.h"

#include <QList>
#include <QString>

class Sheet;

// How a confirmation control sheet stands in a grid: one row per line, one
// column per value. Column 1 holds the reply's key (empty while nothing is
// stored for the letter) and column 2 the letter's key, both hidden; the
// letter's number, name, state, book amounts and differences are read-only;
// the rest is what the user types. A line of a letter no longer made has the
// row item data CancelledMark and is shown in grey.
//
// The same layout serves the windows (which edit the grid), the save pass
// (which reads it back) and the printed sheet.
namespace ControlSheetLayout {

enum Column : int {
    ColKey = 1,
    ColLetterId,
    ColNo,
    ColName,
    ColStatus,
    ColBook1,
    ColBook2,
    ColForeign, // bank letters: deposits and loans in other currencies; hidden for counterparties
    ColSendDate,
    ColSendMethod,
    ColTrackingNo,
    ColSecondDate, // the second request of a letter not answered
    ColSecondMethod,
    ColSecondTrackingNo,
    ColReplied,
    ColReplyDate,
    ColReplyMethod,
    ColAgreed,
    ColConfirmed1,
    ColConfirmed2,
    ColDiff1,
    ColDiff2,
    ColDiffReason,
    ColAltProcedure,
    ColConclusion,
    ColPreparer,
    ColReviewer,
    ColNote,
    ColumnCount = ColNote
};

inline constexpr int CancelledMark = 1; // row item data of a cancelled letter's line

// Header text of a column for the kind of letters.
QString header(LetterKind kind, int col);
// The reply table's field a column is written to; empty for the columns that
// are not typed (keys, letter, state, book amounts, differences).
QString fieldName(int col);
// The typed columns, left to right.
const QList<int> &typedColumns();
bool isComputed(int col); // state and differences
bool isAmount(int col);   // book, confirmed and difference amounts
bool isDate(int col);
bool isCheck(int col);
int maxLength(int col);   // the field size of a text column; 0 otherwise

// Columns, cell types, formats, widths, locks and headers; no rows.
void setUp(Sheet &sheet, LetterKind kind);
// Replaces the rows with the lines (setUp first). Row headers are "0": no
// line is modified yet.
void fill(Sheet &sheet, const QList<ControlRow> &rows);
// Writes one line into row (which must exist).
void writeRow(Sheet &sheet, int row, const ControlRow &line);
// The line as the row shows it now; typed amounts that are no number read as
// no value.
ControlRow readRow(const Sheet &sheet, int row);
// The lines of every row that is not hidden (deleted rows are left out).
QList<ControlRow> readRows(const Sheet &sheet);
// State and differences of row, from what the row shows now.
void updateComputed(Sheet &sheet, int row);
void updateAllComputed(Sheet &sheet);

// The row's modified mark (its header text "1" / "0").
bool isRowModified(const Sheet &sheet, int row);
void setRowModified(Sheet &sheet, int row, bool modified);

} // namespace ControlSheetLayout
