#pragma once

#include "letters/LetterKind.h"
#include "replies/ControlRow.h"
#include "replies/ControlSheet.h"

#include <QList>

class Sheet;

// The control sheet as it goes into the working papers: a sheet of its own
// for printing, the preview and the exports, built from the lines the grid
// shows. A title and the engagement, then one table row per line with every
// column a user sees (ticks as "是"), then the summary. Long texts wrap and
// rows grow to hold them; the sheet prints landscape without the grid's own
// headers, so the table's header row is part of the sheet and an export gets
// it once.
namespace ControlReport {

// Replaces sheet's contents (its print settings are kept, so a page set-up
// made in the preview stays for the next print). The lines are taken as
// they come, cancelled ones included.
void build(Sheet &sheet, LetterKind kind, const QList<ControlRow> &rows, const ControlSheet::Engagement &engagement);

// Where the parts stand in a built sheet.
inline constexpr int TitleRow = 1;
inline constexpr int EngagementRow = 2;
inline constexpr int HeaderRow = 3;
inline constexpr int FirstLineRow = 4;
// The row of the summary's first line for that many table lines.
inline int summaryRow(int lines)
{
    return FirstLineRow + lines + 1;
}

// The grid columns the report shows for the kind, left to right (the keys
// left out, and the foreign-currency amounts for counterparties).
const QList<int> &reportColumns(LetterKind kind);

} // namespace ControlReport
