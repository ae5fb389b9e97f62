#pragma once

#include "grid/SheetTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class Sheet;

// Clipboard text of the grid in the form spreadsheets exchange it (Excel, WPS,
// LibreOffice): cells separated by tabs, each row ended by CR LF; a cell
// holding a tab, a line break or a leading double quote is written in double
// quotes with inner quotes doubled. Also the rules for writing a user's entry
// into a cell, which typing and pasting share.
namespace GridClipboard {

using CellList = std::vector<std::pair<int, int>>; // (col, row)

// Text of the block (sheet coordinates, -1 allowed): the stored texts of the
// visible rows and columns (numbers as plain values, check boxes 1 or 0).
QString blockText(const Sheet &sheet, const SheetRange &block);

// Rows of cells read from clipboard text. Rows end at CR LF, LF or CR; one
// line break at the very end ends the last row rather than starting an empty
// one. Quoted cells may hold tabs and line breaks. Empty text gives no rows.
QList<QStringList> parseText(const QString &text);

// Whether a user may write the cell: inside the sheet, not locked, not static
// text, not covered by a span anchored elsewhere.
bool isCellWritable(const Sheet &sheet, int col, int row);
// The text a user's entry stores in the cell, or nullopt when the entry is
// refused: number cells keep the plain value ("1,234.50" -> "1234.5"; text
// that is no number is refused), check boxes "1" or "0", edit cells are cut to
// their maximum length; other cells take the text as it is.
std::optional<QString> cellEntry(const Sheet &sheet, int col, int row, const QString &text);

// Pastes text with its top-left cell at (col, row). Hidden rows and columns
// are passed over (the next visible one takes the value); cells that are not
// writable keep their text; what lies beyond the last row or column is
// dropped. A number cell given text that is no number keeps the text as
// typed (nothing of the clipboard is lost). Returns the cells whose text changed.
CellList pasteText(Sheet &sheet, int col, int row, const QString &text);

// The last sheet row a paste of text at row writes into, passing over hidden
// rows as pasteText does; it may lie beyond the row count (rows added there
// would be visible). 0 when text holds no rows.
int pasteLastRow(const Sheet &sheet, int row, const QString &text);

// Clears the writable cells of the block (texts only; check boxes become 0).
// Returns the cells whose text changed.
CellList clearBlock(Sheet &sheet, const SheetRange &block);

// The system clipboard's text, and putting text on it.
QString systemText();
void setSystemText(const QString &text);

} // namespace GridClipboard
