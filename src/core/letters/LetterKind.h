#pragma once

#include "base/Result.h"

#include <QString>

// The two kinds of confirmation: letters to the counterparties of the
// receivable/payable balances, and letters to the banks.
enum class LetterKind {
    Counterparty, // 往来函证: one letter per ticked balance
    Bank,         // 银行函证: one letter per bank with deposits or loans
};

// Outcome of a letter or envelope run: the number of letters or envelopes
// made, or the failure that stopped it (the database's or the sheet's own
// words, for the window to show). What a stopped run made stays in the sheet.
using RunResult = Result<int>;

// A run that ran out of memory stops with this, instead of ending the program.
inline Failure outOfMemoryFailure()
{
    return {QStringLiteral("内存不足，无法生成全部信件或信封：请减少模版中的文字，或少选一些记录。")};
}
