#pragma once

#include "data/FieldInfo.h"
#include "grid/SheetTypes.h"

#include <QList>
#include <QVariantList>

#include <vector>

class DataControl;
class Sheet;

// Puts the result of an input window's record source into its grid (a Sheet),
// one row per record and one column per field (column c shows field c - 1),
// as one batch of changes. Columns get their field's name as bound field and
// the cell type of its field type: a check box for Yes/No, number cells for
// numbers (whole numbers without decimals), date cells for dates, edit cells
// limited to the field size for text. Values become the texts the grid keeps
// (Yes/No "1"/"0", numbers in plain form, dates yyyy-MM-dd, null empty).
namespace RecordGridFill {

CellType cellTypeFor(const FieldInfo &field);

// Replaces the sheet's rows with their marks (hidden rows, row header texts,
// item data); the sheet then has rows.size() + extraRows rows (the master
// editor's entry row is one extra). The columns are set to the fields; the
// attributes a window gave them (hidden, width, item data) and the sheet's
// settings stay.
void fill(Sheet &sheet, const QList<FieldInfo> &columns, const std::vector<QVariantList> &rows, int extraRows = 0);
void fill(Sheet &sheet, const DataControl &data, int extraRows = 0);

// fill in two steps, so that the columns can be given more of their style
// while the sheet has no rows (a column style set over many rows visits each
// of them): the columns, with no rows left; then the rows.
void fillColumns(Sheet &sheet, const QList<FieldInfo> &columns);
void fillRows(Sheet &sheet, const std::vector<QVariantList> &rows, int extraRows = 0);

} // namespace RecordGridFill
