// Start-up: from the steps of Main after Qt is set up (the Application, the
// main window with its whole bar layout, RefreshUI) to the window shown and
// painted. Target: under 300 ms offscreen.

#include "base/AppIdentity.h"
#include "shell/Application.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void startAndShow(benchmark::State &state)
{
    auto app = std::make_unique<Application>();
    mdlGlobalHZ::start(*app, QString());
    QCoreApplication::processEvents(); // expose and first paint
    if (!app->mainWindow()->isVisible())
        state.SkipWithError("the main window did not show");
    state.PauseTiming();
    app.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

// The first start in a fresh process: fonts, style and icons are new.
void BM_FirstStartUp(benchmark::State &state)
{
    for (auto _ : state)
        startAndShow(state);
}
BENCHMARK(BM_FirstStartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every later start (what remains once Qt's caches are warm).
void BM_StartUp(benchmark::State &state)
{
    for (auto _ : state)
        startAndShow(state);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never the user's own settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication qtApp(argc, argv);
    AppIdentity::apply();
    AppIdentity::installFontSubstitutions();
    mdlGlobalHZ::installQtTranslation(qtApp);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
