#pragma once

#include "base/Result.h"

#include <QStringView>

#include <optional>

// Amounts as Chinese ledgers and bank lists write them: grouped with commas or
// spaces, in full-width or half-width characters, negative with a minus sign
// or in parentheses (half- or full-width), with a leading ¥/￥ or a trailing
// 元. A cell with nothing ("", "-", "—") holds no amount, which is not zero.
namespace LedgerAmount {

// The amount of a cell's text; no value for an empty cell; a failure naming
// the text when it is not an amount.
Result<std::optional<double>> parse(QStringView text);

} // namespace LedgerAmount
