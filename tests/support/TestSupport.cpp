#include "TestSupport.h"

#include "shell/AppIdentity.h"
#include "shell/AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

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

} // namespace TestSupport
