#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a ledger brings in: the counterparties' balances (往来), the banks'
// deposit lines or their loans.
enum class ImportKind { Receivable, Deposits, Loans };

namespace ImportKinds {
// "receivable", "deposits", "loans": the command line's names.
QString key(ImportKind kind);
std::optional<ImportKind> fromKey(const QString &key);
// "往来余额", "银行存款", "银行借款".
QString caption(ImportKind kind);
} // namespace ImportKinds

// One field an imported column can fill.
struct ImportField
{
    enum class Type {
        Text,      // taken as written, trimmed
        Amount,    // LedgerAmount::parse
        Date,      // stored as yyyy-MM-dd
        Zip,       // text; six digits expected
        Direction, // 借 / 贷 of a balance column
    };
    QString key;           // "name", "address", "receivable" ... (the command line's --map)
    QString caption;       // "名称", "地址" ... (the window's mapping list)
    Type type = Type::Text;
    bool required = false; // a row without it is skipped
    int maxLength = 0;     // of the stored text (0: not text)
    QStringList spellings; // header texts that propose this field, normalised
};

// The fields of each kind, and the proposals made from a sheet's header texts.
namespace LedgerFields {

const std::vector<ImportField> &forKind(ImportKind kind);
// The field with this key or caption; nullptr when the kind has none.
const ImportField *find(ImportKind kind, const QString &keyOrCaption);

// A header text as the proposals compare it: spaces gone, full-width forms
// half-width, units in brackets ("（元）") and a trailing colon dropped.
QString normalisedHeader(const QString &text);

// Which column fills which field: field key -> 0-based column, -1 for none.
struct Mapping
{
    std::vector<std::pair<QString, int>> columns; // in the kind's field order
    // A 余额 without a direction is a credit balance (应付) rather than a
    // debit one: the ledger is a payables list (应付账款明细表, 供应商…).
    bool creditBalance = false;

    int column(const QString &key) const;
    void set(const QString &key, int column); // moves the column from any other field
    // Sets the field's column only; another field may then share it (the
    // window lets the user pass through columns with the arrow keys, and
    // says so until each column fills one field).
    void assign(const QString &key, int column);
    // A field key sharing its column with an earlier field, with that
    // earlier field's key; empty when each column fills one field.
    std::pair<QString, QString> sharedColumn() const;
    bool isMapped(const QString &key) const { return column(key) >= 0; }
};

// Every field of the kind, none with a column.
Mapping emptyMapping(ImportKind kind);

// "A", "AB" or "3" (1-based) or a header text: the 0-based column; failure
// naming the text when no column fits or the column lies beyond the sheet's
// columnCount columns.
Result<int> columnFromText(const QString &text, const QStringList &headers, int columnCount);
// "A" for 0, "AB" for 27.
QString columnLetters(int column);

// "name=B,receivable=应收余额": field keys or captions, columns by letter,
// number or header text, applied over base. Failure names the first wrong
// item: an unknown field, a field given twice, a column not in the sheet.
Result<Mapping> parseMapping(ImportKind kind, const QString &text, const QStringList &headers, int columnCount, Mapping base);

} // namespace LedgerFields
