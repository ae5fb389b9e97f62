#include "base/BarLayer.h"
#include "shell/mdlGlobalHZ.h"
#include "ShellFixtures.h"
#include "TestSupport.h"

#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>

class TestStartUp : public QObject
{
    Q_OBJECT
private slots:
    void init() { clearSettings(); }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << QStringList{"tavohz"} << "";
        QTest::newRow("one path") << QStringList{"tavohz", "/data/甲公司.cfz"} << "/data/甲公司.cfz";
        QTest::newRow("blanks inside one argument") << QStringList{"tavohz", "/data/a b.cfz"} << "/data/a b.cfz";
        QTest::newRow("split path joined by one blank") << QStringList{"tavohz", "/data/a", "b.cfz"}
                                                        << "/data/a b.cfz";
        QTest::newRow("quotes kept") << QStringList{"tavohz", "\"C:\\审计\\a.cfz\""} << "\"C:\\审计\\a.cfz\"";
        QTest::newRow("blanks kept") << QStringList{"tavohz", " x ", ""} << " x  ";
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, text);
        QCOMPARE(mdlGlobalHZ::commandLineText(arguments), text);
    }

    void start_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("empty: closed state") << "" << QStringList();
        QTest::newRow("a path") << "/data/甲公司.cfz" << QStringList{"DoOpenDB:/data/甲公司.cfz"};
        QTest::newRow("quoted path unchanged") << "\"/data/a b.cfz\"" << QStringList{"DoOpenDB:\"/data/a b.cfz\""};
    }
    void start()
    {
        QFETCH(QString, commandLine);
        QFETCH(QStringList, calls);
        RecordingApplication app;
        mdlGlobalHZ::start(app, commandLine);
        QCOMPARE(gApplication, &app);
        QCOMPARE(app.calls, calls);
        frmMain *main = app.mainWindow();
        QVERIFY(main->isVisible());
        QCOMPARE(main->AB()->band("barStatus")->tool("Msg")->caption(), QString("您尚未登录系统."));
    }

    void displayCheck_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<bool>("available");
        QTest::newRow("nothing") << "" << "" << "" << false;
        QTest::newRow("X display") << "" << ":0" << "" << true;
        QTest::newRow("Wayland") << "" << "" << "wayland-0" << true;
        QTest::newRow("platform chosen") << "offscreen" << "" << "" << true;
    }
    void displayCheck()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(bool, available);
        const QByteArray keep[3] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
        qputenv("QT_QPA_PLATFORM", platform.toUtf8());
        qputenv("DISPLAY", display.toUtf8());
        qputenv("WAYLAND_DISPLAY", wayland.toUtf8());
        const bool result = mdlGlobalHZ::displayAvailable();
        qputenv("QT_QPA_PLATFORM", keep[0]);
        qputenv("DISPLAY", keep[1]);
        qputenv("WAYLAND_DISPLAY", keep[2]);
        QCOMPARE(result, available);
    }

    // The program itself, without a display: one clear line and a failing exit code.
    void programWithoutDisplay()
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(env);
        program.start(QString::fromUtf8(TAVO_PROGRAM_DIR) + "/tavohz", {"/data/a.cfz"});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString err = QString::fromUtf8(program.readAllStandardError()).trimmed();
        QCOMPARE(err, mdlGlobalHZ::noDisplayMessage());
        QVERIFY(err.contains("xvfb-run"));
        QVERIFY(program.readAllStandardOutput().isEmpty());
    }

    // The start-up probe the start-up benchmark times the program with: the
    // program, painted once, prints its line and exits 0 on its own.
    void programWithStartupProbe()
    {
        QTemporaryDir config;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("TAVOHZ_STARTUP_PROBE", "1");
        program.setProcessEnvironment(env);
        program.start(QString::fromUtf8(TAVO_PROGRAM_DIR) + "/tavohz", {});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAllStandardOutput(), QByteArray("first paint\n"));
    }

    // Qt's own dialogs speak Chinese.
    void qtTranslation()
    {
        QVERIFY(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"));
        QVERIFY(mdlGlobalHZ::installQtTranslation(*QCoreApplication::instance()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("取消"));
    }
};

TAVO_TEST_MAIN(TestStartUp)
#include "tst_startup.moc"
