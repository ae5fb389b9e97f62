#pragma once

#include "base/Result.h"
#include "import/LedgerFields.h"

#include <QString>
#include <QStringList>

class QTextStream;

// Brings a client's ledger into an account set without a window, as the
// import window does:
//
//   tavohz-cli import ACCOUNT.cfz --kind receivable|deposits|loans FILE
//              [--sheet N] [--header-row N] [--map FIELD=COLUMN,...] [--dry-run]
//
// The sheet and header row count from 1. Without --header-row the header
// row (and without --map the columns) are those of the last import of the
// kind into this account set, when they still fit, else proposed from the
// header texts. The report goes to standard output.
class ImportCli
{
public:
    enum ExitCode { Success = 0, Failure = 1, WrongUsage = 2 };

    struct Options
    {
        QString accountSet;
        QString file;
        ImportKind kind = ImportKind::Receivable;
        int sheet = -1;     // 0-based; -1: proposed for the kind
        int headerRow = -1; // 0-based; -1: proposed
        QString map;
        bool dryRun = false;
        bool help = false;
    };

    static QString commandName() { return QStringLiteral("import"); }
    static Result<Options> parse(const QStringList &args);
    static QString usage();

    static int run(const QStringList &args, QTextStream &out, QTextStream &err);
    static int run(const Options &options, QTextStream &out, QTextStream &err);
};
