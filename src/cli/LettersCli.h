#pragma once

#include "letters/LetterKind.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;
class Sheet;

// The headless letters command: the same letter and envelope runs as the
// letter windows' tabs "信件内容" and "信封内容", on an account set opened
// read-only, written as PDF with the sheet's print settings.
//
//   tavohz-cli letters   ACCOUNT.cfz --kind receivable|bank --out FILE.pdf [--template FILE.ss6]
//   tavohz-cli letters   ACCOUNT.cfz --kind receivable|bank --split-to FOLDER [--with-envelopes] [--template FILE.ss6]
//   tavohz-cli letters   ACCOUNT.cfz --kind … (--out FILE | --split-to FOLDER) --second-requests
//                        [--record DATE [--send-method TEXT]]
//   tavohz-cli envelopes ACCOUNT.cfz --kind receivable|bank --out FILE.pdf [--template FILE.ss6]
class LettersCli
{
public:
    enum ExitCode { Success = 0, Failure = 1, WrongUsage = 2 };
    enum class Command { Letters, Envelopes };

    struct Options
    {
        Command command = Command::Letters;
        QString accountSet;
        LetterKind kind = LetterKind::Counterparty;
        QString out;
        QString splitTo; // letters only: one PDF per letter into this folder instead of out
        bool withEnvelopes = false; // with splitTo: each letter's envelope beside it
        QString templatePath; // empty: the program folder's template
        // letters only: the second requests of the letters sent and not answered
        bool secondRequests = false;
        QDate recordDate;     // with secondRequests: the second sending to record (valid: record it)
        QString sendMethod;   // and how it went out
        bool help = false;
    };

    // Reads the arguments after the program name; fails with the reason on wrong usage.
    static Result<Options> parse(const QStringList &args);
    static QString usage();

    // Runs the command; messages go to out (success) and err (failure).
    static int run(const QStringList &args, QTextStream &out, QTextStream &err);
    static int run(const Options &options, QTextStream &out, QTextStream &err);
};
