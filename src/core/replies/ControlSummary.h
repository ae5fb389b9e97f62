#pragma once

#include "letters/LetterKind.h"
#include "replies/ControlRow.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The figures of a confirmation control sheet. Only letters that are still
// made count; lines kept for cancelled letters are counted apart.
struct ControlSummary
{
    int letters = 0;            // 发函: letters of the current run
    int replies = 0;            // 回函: of those, replies received
    double lettersAmount = 0.0; // the amounts the letters ask to confirm
    double repliesAmount = 0.0; // of which the replies received cover
    double difference1 = 0.0;   // total difference of the first amount (receivable / deposits)
    double difference2 = 0.0;   // of the second (payable / loans)
    int withDifference = 0;     // replies that disagree
    int secondRequests = 0;     // letters sent a second time (第二次询证)
    int secondReplies = 0;      // of those, replies received
    QStringList unanswered;     // numbers of letters without reply and without alternative procedure
    int cancelled = 0;          // lines kept for letters no longer made

    // The amounts above are in the base currency (人民币). Amounts in other
    // currencies are never added to them: each currency has its own totals
    // and its own rate.
    struct CurrencyTotal
    {
        double lettersAmount = 0.0;
        double repliesAmount = 0.0;
        std::optional<double> rateByAmount() const;
    };
    QMap<QString, CurrencyTotal> foreign;

    // Replies / letters; none without letters.
    std::optional<double> rateByCount() const;
    // Amount of the answered letters / amount of all letters; none when the
    // letters ask for no amount.
    std::optional<double> rateByAmount() const;

    static ControlSummary of(const QList<ControlRow> &rows);

    // The summary in words, one line per figure, for the window and the
    // printed sheet.
    QStringList lines(LetterKind kind) const;
    // A rate as the sheet shows it ("70.00%"), "—" for none.
    static QString rateText(std::optional<double> rate);
    static QString amountText(double amount); // "#,##0.00"
};
