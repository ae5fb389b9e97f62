#pragma once

#include "letters/LetterKind.h"

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// The headless control-sheet command: the confirmation control sheet of an
// account set (opened read-only), as the windows "往来函证回函情况表" and
// "银行回函情况表" print and export it.
//
//   tavohz-cli control ACCOUNT.cfz --kind receivable|bank --out FILE
//
// The output format follows FILE's extension: .pdf (A3 landscape, so the
// whole table stands on one page width), or the export formats .xlsx, .html,
// .htm, .xml, .txt.
class ControlCli
{
public:
    enum ExitCode { Success = 0, Failure = 1, WrongUsage = 2 };

    struct Options
    {
        QString accountSet;
        LetterKind kind = LetterKind::Counterparty;
        QString out;
        bool help = false;
    };

    static QString commandName() { return QStringLiteral("control"); }
    // Reads the arguments after the program name (the first being "control");
    // fails with the reason on wrong usage.
    static Result<Options> parse(const QStringList &args);
    static QString usage();

    static int run(const QStringList &args, QTextStream &out, QTextStream &err);
    static int run(const Options &options, QTextStream &out, QTextStream &err);
};
