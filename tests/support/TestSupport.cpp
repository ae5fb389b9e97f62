#include "TestSupport.h"

#include "base/AppIdentity.h"
#include "base/AppPaths.h"
#include "base/SoftAssert.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace TestSupport {

namespace {
QTemporaryDir &runDir()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

void prepareEnvironment()
{
    SoftAssert::setStrict(true); // a broken "cannot happen" fails the test
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString base = runDir().path();
    for (const char *sub : {"runtime", "config", "data"})
        QDir(base).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(base + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + "/runtime"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + "/data"));
}

void afterApplication()
{
    AppIdentity::apply();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        AppIdentity::installFontSubstitutions();
    const QString config = runDir().path() + "/config";
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
}

QString makeProgramFolder(const QTemporaryDir &dir)
{
    const QString source = QString::fromUtf8(TAVO_PROGRAM_DIR);
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.nextFileInfo());
        if (fi.isExecutable() && fi.suffix().isEmpty())
            continue; // the executables themselves
        const QString rel = QDir(source).relativeFilePath(fi.filePath());
        const QString target = dir.filePath(rel);
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile::copy(fi.filePath(), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    AppPaths::setProgramFolderForTesting(dir.path());
    return dir.path();
}

QString testData(const QString &relative)
{
    return QString::fromUtf8(TAVO_TEST_DATA_DIR) + "/" + relative;
}

QString sourcePath(const QString &relative)
{
    return QString::fromUtf8(TAVO_SOURCE_DIR) + "/" + relative;
}

namespace {
std::vector<gid_t> g_savedGroups;
}

OrdinaryUser::OrdinaryUser()
{
    constexpr uid_t Nobody = 65534;
    constexpr gid_t NoGroup = 65534;
    if (::geteuid() != 0)
        return;
    // The groups too: root's group would otherwise grant the group's rights.
    const int n = ::getgroups(0, nullptr);
    g_savedGroups.assign(size_t(std::max(n, 0)), 0);
    if (n > 0)
        ::getgroups(n, g_savedGroups.data());
    const gid_t none[1] = {NoGroup};
    if (::setgroups(1, none) != 0 || ::setegid(NoGroup) != 0)
        qFatal("could not take the groups of an ordinary user");
    m_dropped = ::seteuid(Nobody) == 0; // the saved user stays root, to come back
    if (!m_dropped)
        qFatal("could not become an ordinary user");
}

OrdinaryUser::~OrdinaryUser()
{
    if (!m_dropped)
        return;
    if (::seteuid(0) != 0 || ::setegid(0) != 0
        || ::setgroups(g_savedGroups.size(), g_savedGroups.data()) != 0)
        qFatal("could not return to the user the tests run as");
}

} // namespace TestSupport
