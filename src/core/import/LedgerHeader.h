#pragma once

#include "import/LedgerFields.h"

#include <QString>
#include <QStringList>

#include <vector>

struct LedgerTable;
struct LedgerWorkbook;

// A ledger's header read as an auditor reads it.
//
// Headers of client ledgers often take two rows: a group caption over the
// columns it covers (期初余额, 本期发生额, 期末余额, merged across or written
// once to the left) and the columns' own captions below (借方, 贷方). Each
// column gets one caption combining both ("期末余额·借方"), so that the lists
// and the report tell 期初, 本期 and 期末 apart.
//
// The proposal then reads each caption for what it holds: which period
// (opening, turnover of the period, closing) and which side (借/贷). An
// amount field is only ever proposed from a closing balance: an opening
// balance or a turnover column never fills a balance. A balance with a
// direction column (余额 + 方向) wins over 借方/贷方 columns. Where two
// columns are equally good for one field, nothing is guessed: the field
// stays unmapped and the proposal lists the candidates, so that the window
// asks and the command line stops naming them.
namespace LedgerHeader {

// A field two or more columns could fill equally well.
struct Choice
{
    QString field;          // the field's key
    std::vector<int> columns; // 0-based, in sheet order
};

struct Proposal
{
    int headerRow = 0;       // the header's last row (0-based); data starts below it
    int firstHeaderRow = 0;  // its first row (== headerRow for a one-row header)
    QStringList captions;    // each column's combined caption
    LedgerFields::Mapping mapping;
    std::vector<Choice> choices; // left to the user
    QStringList notes;           // what the proposal decided that the user should know
};

// The caption of each column when the header ends at headerRow: the row's own
// text, joined with the group caption above it ("期末余额·借方") where the row
// above groups columns (merged cells, or a caption standing over empty cells
// of its group). An empty cell inside a merged block takes the block's text.
QStringList captions(const LedgerTable &table, int headerRow, int *firstHeaderRow = nullptr);

// The header row and mapping proposed for a sheet: among the first rows, the
// one whose captions propose most fields (the lower one of a two-row header).
Proposal propose(const LedgerTable &table, ImportKind kind);
// The same for a header row the user chose.
Proposal proposeAt(const LedgerTable &table, ImportKind kind, int headerRow);

// Which side a 余额 without a direction stands on: 应付 in a payables list
// (the sheet's name, the title above the header or the name's caption says
// 应付, 预收 or 供应商, and nothing says 应收, 预付 or 客户), else 应收. Sets
// p.mapping.creditBalance and notes the side taken; nothing when the balance
// has a direction column or is not mapped.
void sideOfBalance(const LedgerTable &table, Proposal &p);

// The mapping proposed from captions alone (the rules above).
Proposal proposeFromCaptions(ImportKind kind, const QStringList &captions);

// "期末余额·借方" of column 6 as the lists show it: "G 列  期末余额·借方".
QString columnLabel(const QStringList &captions, int column);

// The sheet to propose for a kind: the first sheet named for it (银行存款 /
// 存款 for deposits, 借款 / 贷款 for loans, 往来 / 应收 / 应付 / 余额 for
// receivables), else the first sheet whose header proposes the kind's name
// field and an amount, else the first sheet with rows. 0-based; 0 for an
// empty book.
int proposeSheet(const LedgerWorkbook &book, ImportKind kind);
// The first sheet named for the kind, by the sheets' names alone (so that
// only that sheet need be read); -1 when none is.
int sheetNamedFor(const QStringList &sheetNames, ImportKind kind);

} // namespace LedgerHeader
