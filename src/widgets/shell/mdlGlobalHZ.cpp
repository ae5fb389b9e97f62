#include "shell/mdlGlobalHZ.h"

#include "base/AppIdentity.h"
#include "grid/GridExportCommands.h"
#include "shell/Application.h"
#include "shell/frmMain.h"
#include "shell/GuardedApplication.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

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

namespace {

// Start-up probe, so that the start-up benchmark (bench/bench_startup) can
// time what a user waits for, from exec to a painted window: with
// TAVOHZ_STARTUP_PROBE=1 the program prints "first paint" on stdout once the
// main window has been painted for the first time, and quits.
class StartupProbe : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && qobject_cast<frmMain *>(static_cast<QWidget *>(watched)->window())) {
            qApp->removeEventFilter(this);
            // After this paint pass has finished and reached the screen.
            QTimer::singleShot(0, qApp, [] {
                std::fputs("first paint\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }
};

} // namespace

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
    if (qEnvironmentVariable("TAVOHZ_STARTUP_PROBE") == QLatin1String("1"))
        qApp->installEventFilter(new StartupProbe(qApp));
    mdlGlobalHZ::start(application, commandLine);
    const int rc = QApplication::exec();
    gApplication = nullptr;
    return rc;
}
