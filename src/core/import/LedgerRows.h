#pragma once

#include "import/LedgerFields.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

struct LedgerTable;

// One data row of a ledger as the import will take it: the mapped fields'
// values (texts trimmed, amounts parsed, dates as yyyy-MM-dd; a balance with
// its direction already split into 应收 and 应付), and what is wrong with it.
struct ImportRow
{
    struct Problem
    {
        QString field;   // the field's key; empty for the row as a whole
        QString text;    // in the program's words
        bool skips = false; // the row is not imported because of it
    };

    int sourceRow = 0; // 0-based row of the sheet
    QHash<QString, QVariant> values; // field key -> value; absent or null: nothing in the file
    std::vector<Problem> problems;

    bool isSkipped() const;
    QString value(const QString &key) const { return values.value(key).toString(); }
    bool has(const QString &key) const;
    // The problems as one text ("金额不是数字；邮编不是六位数字").
    QString problemText() const;
    // Whether the field's cell is marked.
    bool hasProblem(const QString &key) const;
};

namespace LedgerRows {

// The data rows below the header row: blank rows and total rows (合计,
// 小计, 总计 in the name) are left out without a word; every other row is
// listed, with its problems: a required field empty, an amount or date that
// is not one, a direction that is neither 借 nor 贷, a postcode that is not
// six digits (imported all the same), a text too long for its field, and a
// name (or for banks, bank and account) already met in an earlier row.
std::vector<ImportRow> read(const LedgerTable &table, int headerRow, ImportKind kind, const LedgerFields::Mapping &mapping);

// "2024-03-31" from the ways ledgers write a date: 2024-3-31, 2024/3/31,
// 2024.3.31, 2024年3月31日, 20240331; empty when the text is none of them.
QString dateFrom(const QString &text);

// The key two rows of the kind are the same under: the normalised name, or
// bank, account and currency for deposits; bank, account, currency and start
// date for loans.
QString rowKey(const ImportRow &row, ImportKind kind);

} // namespace LedgerRows
