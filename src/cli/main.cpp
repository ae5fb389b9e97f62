// tavohz-cli: letters and envelopes of an account set as PDF, without a window.
#include "cli/LettersCli.h"
#include "shell/AppIdentity.h"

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
    return LettersCli::run(app.arguments().mid(1), out, err);
}
