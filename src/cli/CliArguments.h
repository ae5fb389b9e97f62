#pragma once

#include "letters/LetterKind.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>


// What the tavohz-cli commands share: after the command word, one account set
// and options given as "--name value" or "--name=value", each at most once and
// never empty; "--kind" is receivable or bank; "--kind" and "--out" must be
// given unless a command says otherwise. The messages are the program's own,
// for standard error.
struct CliArguments
{
    QString accountSet;
    LetterKind kind = LetterKind::Counterparty;
    QHash<QString, QString> options; // "--out" -> its value, for every option given

    // "--help" or "-h" anywhere.
    static bool asksForHelp(const QStringList &args);
    // Reads args[1..]; allowed: the option names the command takes; required:
    // those of "--kind" and "--out" that must be given. Fails with the reason
    // on wrong usage.
    static Result<CliArguments> parse(const QStringList &args, const QStringList &allowed,
                                      const QStringList &required = {QStringLiteral("--kind"),
                                                                     QStringLiteral("--out")});
    // Why out cannot be written (a folder, one of the inputs itself); "" when it can.
    static QString outputProblem(const QString &out, const QStringList &inputs);
};

// Runs a command class with parse(args), usage(), run(options, out,
// err) and the exit codes Success and WrongUsage: wrong usage prints the reason
// and the usage, help prints the usage, else the command runs.
template<class Command>
int runCommandLine(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const auto options = Command::parse(args);
    if (!options) {
        err << options.errorText() << "\n\n" << Command::usage();
        err.flush();
        return Command::WrongUsage;
    }
    if (options->help) {
        out << Command::usage();
        out.flush();
        return Command::Success;
    }
    return Command::run(*options, out, err);
}
