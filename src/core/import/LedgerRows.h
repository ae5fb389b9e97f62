#pragma once

#include "import/LedgerFields.h"
#include "import/SmallMap.h"

#include <QString>
#include <QVariant>

#include <vector>

struct LedgerTable;

// One row of a ledger below its header as the import will take it: the
// mapped fields' values (texts cleaned, amounts read, dates as yyyy-MM-dd; a
// receivable's balance already split into 应收 and 应付), what the row is
// (a counterparty's, a total, a parent account) and what is wrong with it.
struct ImportRow
{
    enum class Role {
        Data,   // a counterparty's, or a bank's line
        Total,  // 合计, 小计, 总计, 本页合计, 累计 ...
        Parent, // an account above the counterparties (应收账款, 1122 when 1122.01 follows)
        Footer, // below the ledger: who made and checked it, notes (制表人：…, 注：…)
    };
    struct Problem
    {
        QString field;   // the field's key; empty for the row as a whole
        QString text;    // in the program's words
        bool skips = false; // the row is not imported because of it
    };

    int sourceRow = 0; // 0-based row of the sheet
    Role role = Role::Data;
    bool grandTotal = false; // a total of the whole ledger (合计, 总计), not of a page or group (小计, 本页合计)
    SmallMap<QString, QVariant> values; // field key -> value; absent or null: nothing in the file
    std::vector<Problem> problems;
    // Each mapped amount column's own value in this row, signed as the file
    // means it (a balance with 贷 negative), for checking against the total row.
    SmallMap<int, double> columnAmounts;
    // Rows of the same counterparty (or account) are added up into the first:
    // the first lists the later rows, each later row names the first.
    std::vector<int> mergedRows; // sheet rows added into this one
    int mergedInto = -1;         // the sheet row this one was added into

    bool isSkipped() const;
    bool isMerged() const { return mergedInto >= 0; }
    QString value(const QString &key) const { return values.value(key).toString(); }
    bool has(const QString &key) const;
    // The problems as one text ("金额不是数字；邮编不是六位数字").
    QString problemText() const;
    // Whether the field's cell is marked.
    bool hasProblem(const QString &key) const;
};

namespace LedgerRows {

// The rows below the header. Blank rows are left out. Every other row is
// listed with its problems: a total row, a parent account's row and the
// lines below the last total (制表人、审核、注) are skipped with the reason; so is a row whose required field is empty, whose
// amount or date is not one, whose direction is neither 借, 贷 nor 平, whose
// amount is in another currency than the kind keeps, or whose account number
// has lost digits in a spreadsheet. A postcode that is not six digits is only
// noted. A later row of a counterparty (bank account) already met is added
// up into the first.
//
// The sides of a receivable's balance follow one rule: an amount stands on
// the side its column or its direction names (应收/借方/借 is 应收, 应付/贷方/贷
// is 应付; a 余额 without a direction is 借); a negative amount stands on the
// other side, as a positive one.
std::vector<ImportRow> read(const LedgerTable &table, int headerRow, ImportKind kind, const LedgerFields::Mapping &mapping);

// "2024-03-31" from the ways ledgers write a date: 2024-3-31, 2024/3/31,
// 2024.3.31, 2024年3月31日, 20240331, and a spreadsheet's day number (45382)
// where the cell was not formatted as a date; empty when the text is none of them.
QString dateFrom(const QString &text);

// The key two rows of the kind are the same under: the cleaned, normalised
// name; for deposits bank, account, currency, account type and term; for
// loans bank, account, currency and start date.
QString rowKey(const ImportRow &row, ImportKind kind);

// The 合计 (总计, 共计) row the ledger's columns add up to: the last one that
// is not a page's or a group's; nullptr when there is none.
const ImportRow *grandTotal(const std::vector<ImportRow> &rows);

} // namespace LedgerRows
