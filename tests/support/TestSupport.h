#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// Shared set-up of every test: settings, runtime and program folder in
// temporary places, so no test touches the user's own settings or files.
namespace TestSupport {

// Before the QApplication exists: offscreen platform unless told otherwise,
// XDG folders in a temporary folder that lives for the whole run.
void prepareEnvironment();
// After the QApplication exists: application identity and font substitutions.
void afterApplication();

// Copies the program folder of the build (resources, blank account set,
// templates; not executables) into dir and makes it the program folder.
QString makeProgramFolder(const QTemporaryDir &dir);

// Path of a file below tests/ in the source tree.
QString testData(const QString &relative);
// Path of a file below the source tree's root.
QString sourcePath(const QString &relative);

#ifdef QT_WIDGETS_LIB
// Saves a picture of a window as name.png when TAVO_SHOT_DIR names a
// folder, so that the windows can be looked at after a run.
inline void keepPicture(QWidget *w, const QString &name)
{
    QCoreApplication::sendPostedEvents(); // pending layouts first
    QCoreApplication::processEvents();
    const QPixmap shot = w->grab();
    QVERIFY(!shot.isNull());
    const QString dir = qEnvironmentVariable("TAVO_SHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(shot.save(dir + "/" + name + ".png"));
}
#endif

// While it lives, the process checks file permissions as an ordinary user
// would: run as root (as CI runs), the effective user becomes "nobody", so
// that a file or folder without write permission really cannot be written;
// otherwise it changes nothing. Files and folders the check must reach have
// to be readable (and folders searchable) by others.
class OrdinaryUser
{
public:
    OrdinaryUser();
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

private:
    bool m_dropped = false;
};

} // namespace TestSupport

// The application object of a test: QApplication where the test links the
// widgets; QGuiApplication for a test of the core that paints or measures
// text; QCoreApplication for a test of the core built GUILESS, which proves
// that what it tests needs no GUI at all.
#if defined(QT_WIDGETS_LIB)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(TAVO_TEST_GUILESS)
using TestApplication = QCoreApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#define TAVO_TEST_MAIN(TestObject)                                                                 \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TestSupport::prepareEnvironment();                                                         \
        TestApplication app(argc, argv);                                                           \
        TestSupport::afterApplication();                                                           \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
