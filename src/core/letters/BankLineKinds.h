#pragma once

#include "letters/RecordFields.h"

#include <QString>

#include <vector>

namespace BankItemTables {
struct Table;
}

// What the marker rows of a bank letter template turn into. A marker row is
// a template row whose first cell, trimmed, reads one of the markers below;
// its other cells hold one line's layout with the line placeholders. The run
// makes one line per deposit, loan or item line of the bank from it.
//
// "存款行" and "贷款行" are the markers of the letter where the bank fills in
// items 3 to 14 itself: without a line they read "无存款" / "无贷款" across
// the row. The standard letter marks its items "第1项" to "第14项" (item 6
// twice: "第6项(1)", "第6项(2)"): without a line every cell of the row that
// had a placeholder reads "/", and item 14 reads "无"; in a line, a cell
// whose value is empty reads "/" too, since banks return a letter with blanks.
struct BankLineKind
{
    enum class Source { Deposits, Loans, Item };

    QString marker;
    Source source = Source::Item;
    const BankItemTables::Table *item = nullptr; // the item table of Source::Item
    // Without a line: a note across the row (noteWhenEmpty) or, when that is
    // empty, fillWhenEmpty in every cell that had a placeholder.
    QString noteWhenEmpty;
    QString fillWhenEmpty;
    // Cells of a line whose value is empty read "/".
    bool strikeEmptyCells = false;
    const std::vector<RecordFields::Rule> *rules = nullptr;

    // The statement of the lines of every bank, in bank order.
    QString allStatement() const;
};

namespace BankLineKinds {

// Every marker the run knows.
const std::vector<BankLineKind> &all();
// The kind whose marker text is markerText (trimmed), or null.
const BankLineKind *ofMarker(const QString &markerText);
// The struck-through cell.
inline QString strike() { return QStringLiteral("/"); }

} // namespace BankLineKinds
