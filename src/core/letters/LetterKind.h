#pragma once

#include <QString>

// The two kinds of confirmation: letters to the counterparties of the
// receivable/payable balances, and letters to the banks.
enum class LetterKind {
    Counterparty, // 往来函证: one letter per ticked balance
    Bank,         // 银行函证: one letter per bank with deposits or loans
};

// Outcome of a letter or envelope run: success, or the text of the error that
// stopped it (the database's or the sheet's own words), for the window to show.
struct RunResult
{
    bool ok = true;
    QString errorText;
    int records = 0; // letters or envelopes made (also those made before an error)

    explicit operator bool() const { return ok; }
    static RunResult failure(const QString &text, int records)
    {
        RunResult r;
        r.ok = false;
        r.errorText = text;
        r.records = records;
        return r;
    }
    // A run that ran out of memory stops with this, instead of ending the program.
    static RunResult outOfMemory()
    {
        return failure(QStringLiteral("内存不足，无法生成全部信件或信封：请减少模版中的文字，或少选一些记录。"), 0);
    }
};
