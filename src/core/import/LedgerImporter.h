#pragma once

#include "base/Result.h"
#include "import/LedgerRows.h"

#include <QString>
#include <QStringList>

#include <vector>

class Database;

// What an import did, row by row of the ledger.
struct ImportReport
{
    enum class Action { Added, Updated, Skipped, Merged };
    struct Line
    {
        int sourceRow = 0; // 0-based row of the sheet
        Action action = Action::Skipped;
        QString name;      // the counterparty, or bank and account
        QString reason;    // why skipped; what to look at when imported
    };

    // One amount column of the ledger checked against the ledger's own total
    // row (合计): what the file says the column adds up to, and what the
    // rows taken add up to.
    struct ColumnTotal
    {
        int column = -1;        // 0-based column of the sheet
        QString caption;        // "G 列  期末余额·借方"
        double fileTotal = 0;   // the total row's cell
        double importedTotal = 0;
        bool matches() const;   // equal to the cent
        // "G 列  期末余额·借方：表内合计 1,234.00，导入合计 1,200.00，相差 34.00"
        QString text() const;
    };

    int added = 0;          // balance, deposit or loan rows added
    int updated = 0;        // rows of the account set changed
    int skipped = 0;
    int newParties = 0;     // counterparties or banks added
    int merged = 0;         // ledger rows added up into an earlier row of the same counterparty or account
    int totalRow = -1;      // 0-based sheet row of the ledger's total (合计) row; -1: none
    std::vector<ColumnTotal> totals; // per amount column, when there is a total row
    QStringList notes;      // about the mapping (a remembered mapping not used ...)
    bool dryRun = false;
    std::vector<Line> lines;

    // "新增 12 行（新往来户 10 个），更新 3 行，合并 1 行，跳过 2 行。"
    QString summary(ImportKind kind) const;
    // The summary, then a line for every row skipped or imported with a note.
    QString text(ImportKind kind) const;
    // "导入合计与表内合计相符。", a line per column that differs, or "表内没有合计行，未核对合计。"
    QString reconciliationText() const;
    bool totalsMatch() const; // also true when there is no total row to check against
};

// Brings the rows of a ledger into the open account set, all in one
// transaction: either every row below is taken or, on any failure, the
// account set stays exactly as it was.
//
// Counterparties (banks for deposits and loans) are found by name (see
// NameMatcher). A found one gets the ledger's address, postcode and contact
// where the ledger has them and the user chose so; a name not found is added
// with them. Then its balance (or deposit or loan line, found by bank,
// account and currency, for loans also the start date) is updated where it
// exists and the user chose so, otherwise added. Nothing is deleted. Rows the
// preview marks as skipped are skipped with their reason.
class LedgerImporter
{
public:
    struct Options
    {
        bool updateAddresses = true; // found counterparties get the ledger's address
        bool updateBalances = true;  // found balances get the ledger's amounts
        bool dryRun = false;         // everything is done and then undone
    };

    LedgerImporter(Database &db, ImportKind kind);

    // Also keeps the mapping (headers, header row) in the account set, unless
    // it is a dry run.
    Result<ImportReport> run(const std::vector<ImportRow> &rows, const LedgerFields::Mapping &mapping, const Options &options,
                             int headerRow = -1, const QStringList &headers = {});

    // What must hold before an import: the name (bank) field and an amount
    // mapped, each column filling one field, a balance column not mixed with
    // 应收/应付 columns; failure saying what to change otherwise.
    static Result<> checkMapping(ImportKind kind, const LedgerFields::Mapping &mapping);

    // Test hook: the run fails after this many rows were written (0: never).
    static void setFailureAfterRowsForTesting(int rows);

private:
    Database &m_db;
    ImportKind m_kind;
};
