#pragma once

#include "import/LedgerRows.h"

#include <QString>
#include <QStringList>

#include <vector>

// What a ledger row is besides a counterparty's: a total, a parent account
// or a line under the ledger. Each rule here marks rows skipped with the
// reason an auditor reads in the report.
namespace LedgerRowRoles {

struct TotalWord
{
    bool total = false; // the row is a total of some kind
    bool grand = false; // of the whole ledger (合计, 总计), not of a page or group
};

// Whether one of the row's text cells names it a total.
TotalWord totalWord(const QStringList &cells);

// The column holding account codes (科目编码), -1 when there is none.
int codeColumn(const QStringList &captions);

// Marks parent-account rows: a name that is only an account's, or a code
// the next row's code extends (codes[i] is row i's code, empty for none).
void markParents(std::vector<ImportRow> &rows, const std::vector<QString> &codes, ImportKind kind);

// Marks the lines under the ledger (firstTexts[i]: row i's first text;
// amountTexts[i]: whether it has text in an amount column).
void markFooter(std::vector<ImportRow> &rows, const std::vector<QString> &firstTexts, const std::vector<bool> &amountTexts);

// The first text of a row, for the footer's words.
QString firstText(const QStringList &cells);

} // namespace LedgerRowRoles
