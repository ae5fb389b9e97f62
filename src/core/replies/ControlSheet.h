#pragma once

#include "data/DbError.h"
#include "letters/LetterKind.h"
#include "replies/ControlRow.h"

#include <QList>
#include <QString>

class Database;

// The confirmation control sheet of one kind of letters, read from an account
// set: one line per letter, in the order and with the numbers of the letters
// themselves, followed by the lines of letters that are no longer made but
// whose reply data is kept.
//
// Counterparty letters: the ticked balances in letter-number order (the
// letter run's own query), with the receivable and payable as book amounts.
// Bank letters: the banks of the bank letter query in its order, numbered
// 0001, 0002, ... as the letters are, with the totals of the deposit and the
// loan lines the letters list (lines with an account number) as book amounts.
//
// Reply data comes from the reply table; an account set without it (an older
// one opened read-only) gives the letters without replies.
class ControlSheet
{
public:
    static Result<QList<ControlRow>> load(Database &db, LetterKind kind);

    // The engagement line of the printed sheet: company and cut-off date.
    struct Engagement
    {
        QString clientName;
        QString cutOffDate;
    };
    static Result<Engagement> loadEngagement(Database &db);

    // The titles of the two sheets, which are also the menu captions.
    static QString title(LetterKind kind);
};
