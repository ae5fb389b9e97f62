#pragma once

#include "base/Result.h"
#include "letters/LetterKind.h"

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// The headless check before sending: the same check as the letter windows'
// button "发函前检查", on an account set opened read-only, with the letter
// templates of the program folder.
//
//   tavohz-cli check ACCOUNT.cfz [--kind receivable|bank]
//
// Without --kind both kinds of letters are checked. The findings go to
// standard output, one a line, then a summary line; the exit code says
// whether anything was found.
class CheckCli
{
public:
    enum ExitCode { Success = 0, Failure = 1, WrongUsage = 2 };

    struct Options
    {
        QString accountSet;
        std::optional<LetterKind> kind; // none: both kinds
        bool help = false;
    };

    static QString commandName() { return QStringLiteral("check"); }
    // Reads the arguments after the program name (the first being "check");
    // fails with the reason on wrong usage.
    static Result<Options> parse(const QStringList &args);
    static QString usage();

    static int run(const QStringList &args, QTextStream &out, QTextStream &err);
    // Success when nothing was found; Failure when something was, or when the
    // account set could not be read (the reason then on err).
    static int run(const Options &options, QTextStream &out, QTextStream &err);
};
