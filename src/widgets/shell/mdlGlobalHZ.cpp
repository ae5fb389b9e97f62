#include "shell/mdlGlobalHZ.h"

#include "base/AppIdentity.h"
#include "grid/GridExportCommands.h"
#include "shell/Application.h"
#include "shell/GuardedApplication.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

Application *gApplication = nullptr;

namespace mdlGlobalHZ {

bool displayAvailable()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true; // the user chose a platform (offscreen, vnc, ...): Qt's to judge
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString noDisplayMessage()
{
    return QStringLiteral("tavohz: no display found; run it under a display, e.g. xvfb-run -a tavohz");
}

bool installQtTranslation(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

QString commandLineText(const QStringList &arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

void start(Application &application, const QString &commandLine)
{
    gApplication = &application;
    // Grid commands report success through the wait window.
    GridCommands::setWaitWindowHook([](const QString &message, int pauseMs) {
        if (gApplication)
            gApplication->WaitWindow(message, pauseMs);
    });
    application.StartUp();
    if (!commandLine.isEmpty())
        application.DoOpenDB(commandLine);
}

} // namespace mdlGlobalHZ

int Main(int argc, char **argv)
{
    if (!mdlGlobalHZ::displayAvailable()) {
        std::fprintf(stderr, "%s\n", qPrintable(mdlGlobalHZ::noDisplayMessage()));
        return 2;
    }

    GuardedApplication qtApp(argc, argv);
    AppIdentity::apply();
    AppIdentity::installFontSubstitutions();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    mdlGlobalHZ::installQtTranslation(qtApp);
    const QString commandLine = mdlGlobalHZ::commandLineText(QCoreApplication::arguments());

    Application application;
    mdlGlobalHZ::start(application, commandLine);
    const int rc = QApplication::exec();
    gApplication = nullptr;
    return rc;
}
