#pragma once

#include "base/Result.h"
#include "import/LedgerFields.h"
#include "import/LedgerFile.h"
#include "import/LedgerHeader.h"

#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The mapping an import used, kept in the account set (table ImportMapping,
// made by the first import) so that next time the same ledger layout maps by
// itself. Columns are remembered by their header text, so a ledger whose
// columns moved still maps; a column without a header by its position.
namespace LedgerMappingStore {

struct Stored
{
    int headerRow = -1;
    struct Column
    {
        QString field;
        QString header;
        int column = -1;
    };
    std::vector<Column> columns;
};

// What the account set keeps for the kind; nothing when no import of the
// kind was made (or the account set predates imports).
Result<std::optional<Stored>> load(Database &db, ImportKind kind);
// Replaces what is kept for the kind. Part of the caller's transaction.
Result<> save(Database &db, ImportKind kind, int headerRow, const QStringList &headers, const LedgerFields::Mapping &mapping);

// The kept mapping applied to a sheet's headers: each field to the column
// with its header text, else to its old position when that column has no
// header. It fits only when every kept column is found: a ledger that shares
// a header text or two with the last one is not the same layout.
struct Applied
{
    LedgerFields::Mapping mapping;
    QStringList missing; // kept header texts the sheet does not have
    bool fits = false;
};
Applied apply(const Stored &stored, ImportKind kind, const QStringList &headers);

} // namespace LedgerMappingStore

namespace LedgerMappingStore {

// Where an import of the sheet starts: the header row and mapping kept from
// the last import of the kind when they still fit the sheet (remembered),
// else the rows and columns proposed from the header texts (with a note
// naming what the kept mapping did not find).
struct Proposal : LedgerHeader::Proposal
{
    bool remembered = false;
};
Proposal propose(Database &db, ImportKind kind, const LedgerTable &table);
// The same for a header row the user chose.
Proposal propose(Database &db, ImportKind kind, const LedgerTable &table, int headerRow);

} // namespace LedgerMappingStore
