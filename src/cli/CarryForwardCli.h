#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringList>

class QTextStream;

// Next year's account set without a window:
//
//   tavohz-cli carry-forward OLD.cfz NEW.cfz
//
// OLD.cfz is only read; NEW.cfz is made from the blank template beside the
// program with last year's engagement (the cut-off date one year on) and all
// counterparties and banks, each marked with how its letter fared last year.
// The report goes to standard output.
class CarryForwardCli
{
public:
    enum ExitCode { Success = 0, Failure = 1, WrongUsage = 2 };

    struct Options
    {
        QString oldAccountSet;
        QString newAccountSet;
        bool help = false;
    };

    static QString commandName() { return QStringLiteral("carry-forward"); }
    // Reads the arguments after the program name (the first being
    // "carry-forward"); fails with the reason on wrong usage.
    static Result<Options> parse(const QStringList &args);
    static QString usage();

    static int run(const QStringList &args, QTextStream &out, QTextStream &err);
    static int run(const Options &options, QTextStream &out, QTextStream &err);
};
