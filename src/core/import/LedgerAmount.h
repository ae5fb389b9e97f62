#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringView>

#include <optional>

// Amounts as Chinese ledgers and bank lists write them, read by one rule:
//
// - Digits may be half- or full-width; the integer part may be grouped with
//   commas or spaces, and then every group after the first has three digits
//   ("1,234,567.89"; "1,23,4.5" is refused, it is not a grouping anyone means).
// - A negative amount is marked by a minus sign before or after the digits
//   ("-5", "5-", "5,000.00-"), by parentheses ("(5)", "（5）"), or by both
//   ("(-5)"): any mark makes it negative, marks never cancel each other.
// - A currency sign or code may stand before or after the digits (¥, ￥, RMB,
//   CNY, 元, 人民币, $, US$, USD, 美元, HK$, HKD, 港币, 港元, €, EUR, 欧元, £,
//   GBP, 英镑, JPY, 日元); it is reported so that a foreign amount is never taken
//   for yuan.
// - A cell with nothing ("", "-", "—") holds no amount, which is not zero.
// - More than 15 digits, an exponent, or a text longer than any amount is
//   refused: such a number has already lost digits or is no amount.
namespace LedgerAmount {

struct Amount
{
    double value = 0;
    QString currency; // ISO code of a sign or code in the cell ("CNY", "USD"); empty when none
    bool subCent = false; // non-zero digits past the second decimal: no ledger keeps less than a 分
};

// The amount of a cell's text; no value for an empty cell; a failure naming
// the text when it is not an amount.
Result<std::optional<Amount>> read(QStringView text);
// The same, the value only.
Result<std::optional<double>> parse(QStringView text);

// The ISO code of a currency as ledgers name it: "人民币", "RMB", "本位币",
// "综合本位币" -> "CNY"; "美元", "US$" -> "USD"; empty for a name it does not know.
QString currencyCode(QStringView name);

} // namespace LedgerAmount
