// tavohz-cli: letters, envelopes, control sheets, the check before sending, the
// import of a ledger and next year's account set, without a window.
#include "base/AppIdentity.h"
#include "base/ProcessMemory.h"
#include "cli/CarryForwardCli.h"
#include "cli/CheckCli.h"
#include "cli/ControlCli.h"
#include "cli/ImportCli.h"
#include "cli/LettersCli.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Standard error carries the command's own messages only; Qt's notes about the
// environment (runtime folder, fonts) would read like errors.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    // Before Qt starts threads: writing PDF pages reuses the engine's buffers.
    ProcessMemory::keepLargeBlocks();
    if (qEnvironmentVariableIsEmpty("TAVOHZ_DEBUG"))
        qInstallMessageHandler(quietMessages);
    // No display needed: PDF pages are drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    AppIdentity::apply();
    AppIdentity::installFontSubstitutions();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == ControlCli::commandName())
        return ControlCli::run(args, out, err);
    if (!args.isEmpty() && args.first() == CheckCli::commandName())
        return CheckCli::run(args, out, err);
    if (!args.isEmpty() && args.first() == ImportCli::commandName())
        return ImportCli::run(args, out, err);
    if (!args.isEmpty() && args.first() == CarryForwardCli::commandName())
        return CarryForwardCli::run(args, out, err);
    return LettersCli::run(args, out, err);
}
