// The settings readers: the window placement (section "Windows") and the
// recent-file list (section "MRU") from a settings file of arbitrary bytes.
// The first byte is the list's MaxFileCount; the rest is the file.
//
// Every value read must be usable as read: placement values finite and small
// enough to turn into pixels at any screen resolution, list entries in range.
#include "base/Units.h"
#include "shell/cMRUFileList.h"
#include "shell/WindowPlacement.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

QString g_settingsFile;
qint64 g_iteration = 0;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void checkPixels(const std::optional<double> &twips)
{
    if (!twips)
        return;
    if (!std::isfinite(*twips))
        fail("placement value not finite");
    for (double dpi : {72.0, 96.0, 144.0, 600.0}) {
        const double px = Units::twipsToPixels(*twips, dpi);
        if (!(std::fabs(px) < 1e9))
            fail("placement value does not fit a screen position");
        (void)qRound(px);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Settings of this run only: a private configuration folder.
    const QByteArray base = qgetenv("TMPDIR").isEmpty() ? QByteArray("/tmp") : qgetenv("TMPDIR");
    QByteArray dir = base + "/tavo-fuzz-settings-XXXXXX";
    if (!mkdtemp(dir.data()))
        fail("no temporary folder");
    qputenv("XDG_CONFIG_HOME", dir);
    QCoreApplication::setOrganizationName(QStringLiteral("Tavo"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo函证系统"));
    // The settings are read as the program reads them: with its GUI
    // application running, where a stored picture or colour (an "@Variant"
    // value of a GUI type) can be made. Without one Qt aborts on such a value,
    // which says nothing about the program.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    const QString folder = QFile::decodeName(dir) + QStringLiteral("/Tavo");
    QDir().mkpath(folder);
    g_settingsFile = folder + QStringLiteral("/Tavo函证系统.conf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int maxCount = data[0] % 40;
    {
        QFile f(g_settingsFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write the settings file");
        f.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
        f.close();
        // A new time each round, so that the settings cache reads the file again.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::fromSecsSinceEpoch(1'000'000'000 + ++g_iteration),
                      QFileDevice::FileModificationTime);
    }

    QSettings settings(g_settingsFile, QSettings::IniFormat);
    const WindowPlacement p = WindowPlacement::load(settings);
    checkPixels(p.left);
    checkPixels(p.top);
    checkPixels(p.width);
    checkPixels(p.height);

    cMRUFileList list;
    list.setMaxFileCount(maxCount);
    if (list.Load()) {
        if (list.FileCount() < 0 || list.FileCount() > list.MaxFileCount())
            fail("recent-file count out of range");
        for (int i = 0; i <= list.MaxFileCount() + 1; ++i) {
            (void)list.FileExists(i);
            (void)list.MenuCaption(i);
        }
        list.AddFile(QStringLiteral("/tmp/新帐套.cfz"));
        if (list.MaxFileCount() > 0 && list.file(1) != QStringLiteral("/tmp/新帐套.cfz"))
            fail("added file is not first");
    }
    return 0;
}
